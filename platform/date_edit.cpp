#include "date_edit.h"

#include <QCalendarWidget>

namespace platform {

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setTimeSpec(Qt::UTC);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    calendarWidget()->setGridVisible(true);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!assigning_) {
            emit calendarChange();
        }
    });
}

void DateEdit::SetDate(const QDate& date) {
    assigning_ = true;
    setDate(date);
    assigning_ = false;
    emit calendarChange();
}

}  // namespace platform
