/*
 * A date field that drops down a calendar with weeks starting on Monday, Sundays in red and a
 * label under the days showing today's date, refreshed each time the calendar is shown.
 * calendarChange is emitted once for each SetDate, even when the date stays the same, and for
 * every other date change made outside SetDate.
 */
#include "date_edit.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QEvent>
#include <QLabel>
#include <QTextCharFormat>

#include "platform/core/wall_clock.h"

namespace platform {

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Dates are handled as UTC.
    setTimeSpec(Qt::UTC);
    QCalendarWidget* calendar = calendarWidget();
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    // Sundays are marked; Saturday looks like the working days.
    calendar->setWeekdayTextFormat(Qt::Saturday, calendar->weekdayTextFormat(Qt::Monday));
    QTextCharFormat sunday = calendar->weekdayTextFormat(Qt::Monday);
    sunday.setForeground(Qt::red);
    calendar->setWeekdayTextFormat(Qt::Sunday, sunday);

    today_ = new QLabel(calendar);
    today_->setObjectName(QStringLiteral("TodayLine"));
    today_->setContentsMargins(4, 2, 4, 2);
    // The label joins the calendar's layout only when that layout is a box layout; otherwise it
    // stays an unplaced child of the calendar.
    if (auto* box = qobject_cast<QBoxLayout*>(calendar->layout())) {
        box->addWidget(today_);
    }
    ShowToday();
    // The program may run past midnight: the line is brought up to date each
    // time the calendar drops down.
    calendar->installEventFilter(this);

    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!assigning_) {
            emit calendarChange();
        }
    });
}

void DateEdit::SetDate(const QDate& date) {
    // The flag suppresses the dateChanged emission during setDate, so calendarChange is emitted
    // exactly once, below, whether the date changed or not.
    assigning_ = true;
    setDate(date);
    assigning_ = false;
    emit calendarChange();
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == calendarWidget() && event->type() == QEvent::Show) {
        ShowToday();
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateEdit::ShowToday() {
    today_->setText(QStringLiteral("Сегодня: ") +
                    WallClockNow().date().toString(QStringLiteral("dd.MM.yyyy")));
}

}  // namespace platform
