#include "row_values.h"

#include <QDate>
#include <cmath>

#include "common/core/hour_key.h"

using namespace common;

namespace monitor {

bool ToNumber(const QVariant& value, double& out) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            out = value.toDouble();
            return std::isfinite(out);
        default: {
            bool ok = false;
            out = value.toString().trimmed().toDouble(&ok);
            return ok && std::isfinite(out);
        }
    }
}

QString NotANumberText(const QVariant& value) {
    return QStringLiteral("Could not convert variant of type (%1) into type (Double): '%2'")
        .arg(QString::fromLatin1(value.typeName()), value.toString());
}

QString OutOfRangeText(double value) {
    return QStringLiteral("Значение вне допустимого диапазона: %1").arg(value);
}

QString ValueProblemText(const QVariant& value) {
    double number = 0;
    return ToNumber(value, number) ? OutOfRangeText(number) : NotANumberText(value);
}

namespace {

QString ClockText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString SpanText(const QDate& day, int fromMinute, int toMinute) {
    return QStringLiteral("%1, %2-%3")
        .arg(day.toString(QStringLiteral("dd.MM.yyyy")), ClockText(fromMinute),
             ClockText(toMinute));
}

}  // namespace

QString HourText(const QDate& day, int hour) {
    if (hour < 1 || hour > 24) {
        return SpanText(day, (hour - 1) * 60, hour * 60);
    }
    return day.toString(QStringLiteral("dd.MM.yyyy, ")) + HourLabel(hour);
}

QString HourKeyText(const QDateTime& key) {
    return key.date().toString(QStringLiteral("dd.MM.yyyy, ")) + HourKeyLabel(key);
}

QString IntervalText(const QDate& day, int number, int minutes) {
    return SpanText(day, (number - 1) * minutes, number * minutes);
}

QString ProblemAt(const QString& where, const QString& problem) {
    return where + QStringLiteral(": ") + problem;
}

Variant UsableOrNull(const QVariant& value, const std::function<QString()>& where,
                     QStringList& problems) {
    if (value.isNull()) {
        return Variant();
    }
    double x = 0;
    if (!ToNumber(value, x) || !platform::IsUsableNumber(x)) {
        problems << ProblemAt(where(), ValueProblemText(value));
        return Variant();
    }
    return x;
}

namespace {

int Sign(double x) {
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

// Round(x * 100) / 100 with halves to even.
double RoundToHundredths(double x) {
    return RoundHalfEven(x * 100) / 100;
}

// A corridor bound plan × factor. An allowed percentage so large that the
// bound is beyond every number gives the corridor the largest bound of its
// side instead: nothing lies outside it.
double CorridorBound(double ppp, double factor) {
    const double bound = RoundToHundredths(ppp * factor);
    if (std::isfinite(bound)) {
        return bound;
    }
    return std::copysign(kWidestCorridor, ppp * factor);
}

}  // namespace

Deviation DeviationFromPlan(const Variant& fact, double ppp, double allowPercent) {
    Deviation d;
    if (fact) {
        const double dev = (*fact - ppp) / ppp * 100;
        if (std::fabs(dev) < 1000) {
            d.dev = RoundToHundredths(dev);
        }
    }
    const int s = Sign(RoundHalfEven(ppp));
    const double upperFactor =
        static_cast<double>(1 + s * static_cast<long double>(allowPercent) / 100);
    const double lowerFactor =
        static_cast<double>(1 - s * static_cast<long double>(allowPercent) / 100);
    d.upper = CorridorBound(ppp, upperFactor);
    d.lower = CorridorBound(ppp, lowerFactor);
    return d;
}

}  // namespace monitor
