/*
 * Turns driver values into finite doubles and derives a row's deviation from plan with its
 * tolerance corridor. ToNumber takes numeric types directly and anything else through its trimmed
 * text. NumberOrNull builds on it, turning failures into Null plus a problem message.
 * DeviationFromPlan rounds every result to hundredths through RoundHalfEven.
 */
#include "row_values.h"

#include <cmath>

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
            // A numeric NaN or infinity is rejected just like unreadable text.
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

Variant NumberOrNull(const QVariant& value, QStringList& problems) {
    // Null is not a problem and adds no message.
    if (value.isNull()) {
        return Variant();
    }
    double x = 0;
    if (!ToNumber(value, x)) {
        problems << NotANumberText(value);
        return Variant();
    }
    return x;
}

QString OutOfRangeText(double value) {
    return QStringLiteral("Значение вне допустимого диапазона: %1").arg(value);
}

namespace {

int Sign(double x) {
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

// Round(x * 100) / 100 with halves to even.
double RoundToHundredths(double x) {
    return RoundHalfEven(x * 100) / 100;
}

}  // namespace

Deviation DeviationFromPlan(const Variant& fact, double ppp, double allowPercent) {
    Deviation d;
    if (fact) {
        const double dev = (*fact - ppp) / ppp * 100;
        // E.g. fact 25 against plan 2 gives (25 − 2) / 2 × 100 = 1150, so dev stays Null.
        if (std::fabs(dev) < 1000) {
            d.dev = RoundToHundredths(dev);
        }
    }
    // E.g. with 10 % allowed: plan −50 gives s = −1, upper −50 × 0.9 = −45 and lower −50 × 1.1 =
    // −55; plan 0.4 gives s = 0, both bounds 0.4.
    const int s = Sign(RoundHalfEven(ppp));
    const double upperFactor =
        static_cast<double>(1 + s * static_cast<long double>(allowPercent) / 100);
    const double lowerFactor =
        static_cast<double>(1 - s * static_cast<long double>(allowPercent) / 100);
    d.upper = RoundToHundredths(ppp * upperFactor);
    d.lower = RoundToHundredths(ppp * lowerFactor);
    return d;
}

}  // namespace monitor
