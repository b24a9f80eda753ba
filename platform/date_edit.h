#pragma once

#include <QDateEdit>

namespace platform {

// Calendar date field of the main windows: a date with a drop-down calendar
// (weeks start on Monday). Its calendarChange signal fires on every assignment
// of a date from code, also when the date stays the same, and on every change
// the user makes.
class DateEdit : public QDateEdit {
    Q_OBJECT
  public:
    explicit DateEdit(QWidget* parent = nullptr);

    void SetDate(const QDate& date);
    QDate Date() const { return date(); }

  signals:
    void calendarChange();

  private:
    bool assigning_ = false;
};

}  // namespace platform
