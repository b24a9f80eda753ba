/*
 * Converts stored metering and plan values to numbers, describes rejected values, names where a
 * value stands in a day, and computes a row's deviation from its plan with its corridor.
 * UsableOrNull ties these together. It accepts a value through ToNumber and
 * platform::IsUsableNumber. Only on rejection does it call the caller's place builder, such as
 * HourKeyText, HourPlace or IntervalPlace, and ValueProblemText to add a report line.
 * DeviationFromPlan rounds the percentage and both corridor bounds to hundredths, with halves to
 * even.
 */
#include "row_values.h"

#include <QDate>
#include <QLocale>
#include <cmath>

#include "clock_slots.h"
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

namespace {

QString NumberText(double x) {
    if (std::isnan(x)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(x)) {
        return x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    }
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

// Floating types appear in their shortest exact form, integer types as their digits, and any other
// type as its text in guillemets.
QString StoredValueText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return NumberText(value.toDouble());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toString();
        default:
            return QStringLiteral("«%1»").arg(value.toString());
    }
}

}  // namespace

QString ValueProblemText(const QVariant& value) {
    double number = 0;
    // The reason depends on whether the value reads as a finite number. If it does, it was
    // rejected for its size. Otherwise it is not a number, and a stored infinity falls here too,
    // because ToNumber rejects it.
    const QString reason =
        ToNumber(value, number)
            ? QStringLiteral("по модулю оно не меньше %1").arg(NumberText(kLargestMeteringValue))
            : QStringLiteral("это не число");
    return QStringLiteral("значение %1 не учтено, так как %2.").arg(StoredValueText(value), reason);
}

namespace {

// Minutes since midnight as zero-padded HH:MM; for example, 591 gives "09:51".
QString ClockText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString DayText(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// Only passes 1 and 2 add a note. Any other value adds nothing.
QString PassText(int pass) {
    switch (pass) {
        case 1:
            return QStringLiteral(" (первый раз)");
        case 2:
            return QStringLiteral(" (второй раз)");
        default:
            return QString();
    }
}

}  // namespace

// The day's slot count is its real minutes divided by the slot length, using integer division. A
// day of 1380 minutes with 30-minute slots gives 46.
QString NoSuchSlotPlace(const QDate& day, int number, int slotMinutes) {
    const ClockChangeKind kind = ClockChangeKindOf(day);
    return QStringLiteral("%1, %2 № %3 (в этих сутках № 1–%4)")
        .arg(DayText(day),
             slotMinutes == 30 ? QStringLiteral("получас") : QStringLiteral("интервал"))
        .arg(number)
        .arg(RealMinutesOf(kind) / slotMinutes);
}

QString HourPlace(const QDate& day, int hour, int pass) {
    return DayText(day) + QStringLiteral(", ") + HourLabel(hour) + PassText(pass);
}

QString IntervalPlace(const QDate& day, int number, int minutes) {
    const ClockSlot slot = ClockSlotOf(number, minutes, ClockChangeKindOf(day));
    // A number that falls outside the day's slots is named by its number and the day's range
    // instead of a clock span.
    if (!slot.inDay) {
        return NoSuchSlotPlace(day, number, minutes);
    }
    return QStringLiteral("%1, %2-%3%4")
        .arg(DayText(day), ClockText(slot.from), ClockText(slot.to), PassText(slot.pass));
}

QString HourKeyText(const QDateTime& key) {
    return DayText(key.date()) + QStringLiteral(", ") + HourKeyLabel(key);
}

QString ProblemAt(const QString& where, const QString& problem) {
    return where + QStringLiteral(": ") + problem;
}

Variant UsableOrNull(const QVariant& value, const std::function<QString()>& where,
                     QStringList& problems) {
    // A Null value stays Null without a report.
    if (value.isNull()) {
        return Variant();
    }
    double x = 0;
    // This is the only place `where` is called, so the place text is built only for a bad value.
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
        // The difference is taken relative to the plan: a fact of 110 on a plan of 100 gives 10. A
        // fact of 1100 gives 1000, which fails the test and leaves dev Null, as does a NaN.
        const double dev = (*fact - ppp) / ppp * 100;
        if (std::fabs(dev) < 1000) {
            d.dev = RoundToHundredths(dev);
        }
    }
    // The plan rounded half to even gives s, so a plan of 0.5 gives s = 0 and both bounds on the
    // plan. For a plan of -100 with 10 % allowed, s = -1, so the upper bound is -100 × 0.9 = -90
    // and the lower bound is -100 × 1.1 = -110.
    const int s = Sign(RoundHalfEven(ppp));
    // The percentage is divided in long double and the factor cast back to double.
    const double upperFactor =
        static_cast<double>(1 + s * static_cast<long double>(allowPercent) / 100);
    const double lowerFactor =
        static_cast<double>(1 - s * static_cast<long double>(allowPercent) / 100);
    d.upper = CorridorBound(ppp, upperFactor);
    d.lower = CorridorBound(ppp, lowerFactor);
    return d;
}

}  // namespace monitor
