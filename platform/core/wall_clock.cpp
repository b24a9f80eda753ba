#include "wall_clock.h"

namespace platform {

namespace {
const QString kDbDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QDateTime WallClock(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

QDateTime WallClockNow() {
    const QDateTime local = QDateTime::currentDateTime();
    return WallClock(local.date(), local.time());
}

QString DbDateTimeText(const QDateTime& wallClock) {
    return wallClock.toString(kDbDateTimeFormat);
}

QDateTime ParseDbDateTime(const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        return QDateTime();
    }
    switch (value.typeId()) {
        case QMetaType::QDate:
            return WallClock(value.toDate());
        case QMetaType::QDateTime: {
            // Drivers hand out local date-times; keep the clock reading only.
            const QDateTime dt = value.toDateTime();
            return WallClock(dt.date(), dt.time());
        }
        default:
            break;
    }
    // Read digit by digit in the one text form "yyyy-MM-dd[ HH:mm:ss]" (a "T"
    // may stand for the blank): a format parser would cost more than the rest
    // of a refresh, and QDateTime::fromString would go through the local zone
    // and lose the hour that does not exist on the spring clock change.
    const QString text = value.toString().trimmed();
    auto number = [&text](qsizetype from, qsizetype digits, int& out) {
        out = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') {
                return false;
            }
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') ||
        !number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) {
        return QDateTime();
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return QDateTime();
    }
    if (text.size() == 10) {
        return WallClock(date);
    }
    int hour = 0, minute = 0, second = 0;
    if (text.size() < 19 || (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) ||
        text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':') || !number(11, 2, hour) ||
        !number(14, 2, minute) || !number(17, 2, second)) {
        return QDateTime();
    }
    const QTime time(hour, minute, second);
    return time.isValid() ? WallClock(date, time) : QDateTime();
}

QVariant DbDateTimeParam(const QDateTime& wallClock) {
    return DbDateTimeText(wallClock);
}

}  // namespace platform
