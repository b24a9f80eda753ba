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
    // Parsed field by field: QDateTime::fromString would go through the local
    // zone and lose the hour that does not exist on the spring clock change.
    const QString text = value.toString().trimmed();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        return QDateTime();
    }
    if (text.size() == 10) {
        return WallClock(date);
    }
    const QChar separator = text.size() > 10 ? text[10] : QChar();
    if (separator != QLatin1Char(' ') && separator != QLatin1Char('T')) {
        return QDateTime();
    }
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? WallClock(date, time) : QDateTime();
}

QVariant DbDateTimeParam(const QDateTime& wallClock) {
    return DbDateTimeText(wallClock);
}

}  // namespace platform
