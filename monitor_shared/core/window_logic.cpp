/*
 * Widget-free helpers for the indicator windows: unit and number texts, the month heading,
 * classing a shown deviation against the allowed percentage to colour its cell, the first column
 * to scroll to, and a chart value axis's manual range.
 */
#include "window_logic.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/core/chart_model.h"

namespace monitor {

QString UnitText(int dimention) {
    return dimention == 0 ? QStringLiteral("МВт") : QStringLiteral("КВт");
}

QString FloatText(double value) {
    // Fifteen significant digits, after which the '.' is swapped for the locale's separator. For
    // example, 2.5 becomes "2,5" where the separator is a comma.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QString MonthYearText(const QDate& day) {
    // The standalone month name has its first letter raised, since locales may give it in lower
    // case.
    QString month = QLocale().standaloneMonthName(day.month(), QLocale::LongFormat);
    if (!month.isEmpty()) {
        month[0] = month[0].toUpper();
    }
    return month + QLatin1Char(' ') + QString::number(day.year());
}

DeviationLevel DeviationLevelOf(const QString& text, double allowPercent) {
    if (text.isEmpty()) {
        return DeviationLevel::Normal;
    }
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(v) || !std::isfinite(allowPercent)) {
        return DeviationLevel::Normal;
    }
    // Compared in hundredths of a percent, the precision of the shown
    // deviation: in doubles 29 / 100 * 100 is below 29, which would paint a
    // deviation of exactly the allowed percentage as beyond it.
    const long long deviation = std::llround(std::fabs(v) * 100);
    // The sign is ignored. With 10 allowed (1000), "5" gives 500, and 2 × 500 is not above 1000,
    // so the level is Normal. "5,01" is Half and "10,01" is Beyond in a comma locale.
    const long long allowed = std::llround(allowPercent * 100);
    if (deviation > allowed) {
        return DeviationLevel::Beyond;
    }
    if (2 * deviation > allowed) {
        return DeviationLevel::Half;
    }
    return DeviationLevel::Normal;
}

CellColors DeviationCellColors(int col, int row, const QString& text, double allowPercent,
                               const CellColors& normal, const QColor& perebor,
                               const QColor& halfPerebor) {
    // Only row 3, past column 0, holds deviations.
    if (row != 3 || col <= 0) {
        return normal;
    }
    switch (DeviationLevelOf(text, allowPercent)) {
        case DeviationLevel::Beyond:
            return {perebor, Qt::white};
        case DeviationLevel::Half:
            return {halfPerebor, Qt::white};
        case DeviationLevel::Normal:
            break;
    }
    return normal;
}

int LeftColumnForLastData(int lastColumn, int visible) {
    if (lastColumn > visible) {
        // With lastColumn 20 and 8 visible, the result is 13, so columns 13–20 are shown. A
        // visible count of 0 or less is held to lastColumn itself.
        return std::max(1, std::min(lastColumn, lastColumn - visible + 1));
    }
    return 1;
}

void ApplyValueAxisRange(platform::ValueAxis& axis, double maxValue, double minValue) {
    // The sentinels are compared exactly, so only the untouched starting extremes count as no
    // data.
    if (maxValue == -1e10) {
        maxValue = 0;
    }
    if (minValue == 1e10) {
        minValue = 0;
    }
    try {
        axis.SetAutomatic(false);
        if (axis.Maximum() >= 0) {
            axis.SetMinimum(0);
            axis.SetMaximum(0);
        } else {
            axis.SetMaximum(0);
            axis.SetMinimum(0);
        }
        // Starting from 0..0 with minValue ≤ maxValue, a non-negative maximum is raised first and
        // a negative one is reached by lowering the minimum first. For example, -5 and -20 go
        // 0..0, then -20..0, then -20..-5.
        if (maxValue >= 0) {
            axis.SetMaximum(maxValue);
            axis.SetMinimum(minValue);
        } else {
            axis.SetMinimum(minValue);
            axis.SetMaximum(maxValue);
        }
        axis.SetMaximumOffset(5);
        axis.SetMinimumOffset(5);
    } catch (const std::exception&) {
        // Any std::exception from a setter leaves the axis on automatic scaling, whatever range it
        // reached.
        axis.SetAutomatic(true);
    }
}

}  // namespace monitor
