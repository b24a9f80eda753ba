#pragma once

#include <QDate>
#include <QDateTime>

namespace hourly {

// The period every indicator window shows, as the main window hands it over
// with each refresh.
struct Period {
    QDateTime begin;      // first day of the period, 00:00
    QDateTime end;        // the day after the selected day, 00:00 (exclusive)
    int hourCount = 0;    // 24 per day of the period
    bool dayView = true;  // the day button is down (else the month view)
    QDate selectedDay;    // the calendar's date
};

// The period of the selected day, or of its month up to that day.
Period ComputePeriod(const QDate& selected, bool monthView);

}  // namespace hourly
