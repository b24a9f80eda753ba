#pragma once

#include <QDateEdit>

class QLabel;

namespace platform {

// Calendar date field of the main windows: a date with a drop-down calendar
// (weeks start on Monday, Sundays marked, a today line "Сегодня: " with the
// date of the wall clock under the days). Its calendarChange signal fires on
// every assignment of a date from code, also when the date stays the same,
// and on every change the user makes.
class DateEdit : public QDateEdit {
    Q_OBJECT
  public:
    explicit DateEdit(QWidget* parent = nullptr);

    void SetDate(const QDate& date);
    QDate Date() const { return date(); }

    // The today line of the drop-down calendar.
    QLabel* TodayLine() const { return today_; }

  signals:
    void calendarChange();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowToday();

    bool assigning_ = false;
    QLabel* today_ = nullptr;
};

}  // namespace platform
