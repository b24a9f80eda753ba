/*
 * Turns an hour row into what the indicator window shows, without widgets. ClassifyFact decides
 * whether the consumption is shown and which kind of point it becomes, and FactPointColor maps
 * that kind to a colour setting. PlanRowIndex places a plan key on a row, and AxisLabel and
 * CornerText format the labels.
 */
#include "HourlyDisplay.h"

#include "hourly/core/u_config.h"
#include "monitor_shared/core/window_logic.h"
#include "platform/core/colors.h"

namespace hourly {

FactDisplay ClassifyFact(const TVal& r, int n, bool drawFullHour, bool isLast) {
    FactDisplay display;
    // With n = 3 feeders, a plain hour is complete at 3 values in each half, a doubled hour at 6.
    // Without drawFullHour, a row is shown once either half reaches its full count.
    const bool doubledComplete = r.doubled && (r.count1 == 2 * n || r.count2 == 2 * n);
    display.shown = r.fact && (drawFullHour || r.count1 == n || r.count2 == n || doubledComplete);
    if (!display.shown) {
        return display;
    }
    const bool complete = (r.count1 == n && r.count2 == n && !r.doubled) ||
                          (r.count1 == 2 * n && r.count2 == 2 * n && r.doubled);
    if (complete) {
        display.point = FactPoint::Complete;
        display.value = *r.fact;
    } else if (!drawFullHour) {
        display.point = FactPoint::Null;
    } else if ((r.count1 == n || (r.count1 == 2 * n && r.doubled)) && isLast && r.prognoz) {
        display.point = FactPoint::Projected;
        display.value = *r.prognoz;
    } else {
        display.point = FactPoint::Incomplete;
        display.value = *r.fact;
    }
    return display;
}

QColor FactPointColor(FactPoint point) {
    switch (point) {
        case FactPoint::Complete:
            return platform::ColorFromWin(ColorFact);
        case FactPoint::Projected:
            return platform::ColorFromWin(ColorHalfHour);
        case FactPoint::Incomplete:
            return platform::ColorFromWin(ColorIncomplete);
        case FactPoint::Null:
            break;
    }
    return QColor();
}

std::optional<int> PlanRowIndex(const QDateTime& periodBegin, const QDateTime& key, int rowCount) {
    if (!key.isValid()) {
        return std::nullopt;
    }
    // Rows end at whole hours after the period's start: row i at i + 1 hours.
    const qint64 secs = periodBegin.secsTo(key);
    // Period begins 00:00 and key is 03:00: 10800 s gives index 2, the 02-03 row. A key of 00:00
    // gives -1 and is rejected.
    if (secs % 3600 != 0) {
        return std::nullopt;
    }
    const qint64 index = secs / 3600 - 1;
    if (index < 0 || index >= rowCount) {
        return std::nullopt;
    }
    return static_cast<int>(index);
}

QString AxisLabel(const QString& rowLabel, bool dayView) {
    return dayView ? rowLabel.left(2) + rowLabel.mid(5, 3) : rowLabel;
}

QString CornerText(const Period& period) {
    // End is 00:00 of the day after the selected day, so one minute earlier falls on the selected
    // day.
    const QDate selected = period.end.addSecs(-60).date();
    return period.dayView ? selected.toString(QStringLiteral("dd.MM.yyyy"))
                          : monitor::MonthYearText(selected);
}

}  // namespace hourly
