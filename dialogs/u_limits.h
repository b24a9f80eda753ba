#pragma once

#include <QDateTime>
#include <QVariant>
#include <optional>

#include "common/core/u_excel.h"
#include "dialogs/core/limits_day.h"
#include "platform/modal_form.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace platform {
class DateEdit;
class DirectoryEdit;
}  // namespace platform

namespace dialogs {

class TzvkDBGrid;

// Working copies of the import's first cells (column and row of the ППП and
// of the РД block): set from the settings at every showing and kept up to date
// by the coordinate fields while the dialog is open; the import reads them.
extern int ColumnPPP;
extern int RowPPP;
extern int ColumnRD;
extern int RowRD;

// Input of the hourly plan (ППП) and contract volume (РД) of one indicator and
// one day: typed into the grid, filled with one value, copied from the day or
// the week before, or imported from a workbook; a second page holds the
// import settings. Shared by both monitors: it takes the day and the settings
// from program::Current() and edits the current row of DM->q_sp. Created once
// and shown modally; it has no close box and is left through its buttons.
class Tf_limits : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_limits(QWidget* parent = nullptr);

    // Key of hour h (1..24) of the day shown in DP.
    QDateTime HourKey(int h) const;
    // Re-reads the grid for the current indicator and day.
    void ReopenLimits();
    // Writes one value (a number or Null) into one column ("limit" or
    // "limit_rd") of every hour of the day; the grid is not re-read.
    void FillColumn(const QString& column, const QVariant& value);
    // Copies both columns hour by hour from `source` and re-reads the grid.
    void CopyFromDay(const QDate& source);
    // Lets the user choose a workbook and opens it; true when ExcelSheet is
    // ready.
    bool OpenExcelFile();
    // Imports the 24 values of the block with first cell (firstColumn,
    // firstRow) of ExcelSheet into `column` of the day; gives what the user
    // is to be told of it (where it stopped, cells without numbers, formulas
    // without results), empty when nothing.
    QString LoadColumnFromExcel(const QString& column, int firstColumn, int firstRow);

    // The indicator edited: the current row of DM->q_sp. The day's operations
    // need one; without one they are disabled.
    bool HasIndicator() const;
    int IndicatorId() const;

    void FormShow() override;
    void DPChange();
    void DBLookupComboBox1Click();
    void DBGrid1KeyPress(int key);
    void btn_load_yeasterdayClick();
    void btn_load_week_agoClick();
    void btn_fill_pppClick();
    void btn_fill_rdClick();
    void btn_load_pppClick();
    void btn_load_rdClick();
    void e_column_pppChange();
    void e_row_pppChange();
    void e_column_rdChange();
    void e_row_rdChange();
    void btn_okClick();
    void btn_cancelClick();

    // The locale passed to every workbook call that takes one.
    int ExcelLcid = 0;
    common::TExcelApplication EA;
    TLimitsDay Limits;  // q_limits (the grid) and q_limits_prev
    QFileDialog* OD = nullptr;

    QTabWidget* PageControl1 = nullptr;
    platform::DateEdit* DP = nullptr;
    QToolButton* btn_load_yeasterday = nullptr;
    QToolButton* btn_load_week_ago = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QToolButton* btn_load_ppp = nullptr;
    QToolButton* btn_load_rd = nullptr;
    QLineEdit* e_val_ppp = nullptr;
    QLineEdit* e_val_rd = nullptr;
    QToolButton* btn_fill_ppp = nullptr;
    QToolButton* btn_fill_rd = nullptr;
    TzvkDBGrid* DBGrid1 = nullptr;
    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;

    platform::DirectoryEdit* DirectoryEdit1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;  // "Координаты области загрузки"
    QLineEdit* e_column_ppp = nullptr;
    QLineEdit* e_row_ppp = nullptr;
    QLineEdit* e_column_rd = nullptr;
    QLineEdit* e_row_rd = nullptr;
    QCheckBox* cb_one_file_limit = nullptr;

  private:
    QWidget* CreatePlanPage();
    QWidget* CreateSettingsPage();
    void ConnectHandlers();
    // Rebuilds the combo's list from DM->q_sp.
    void ListIndicators();
    void EnableDayOperations();
    void RequireIndicator() const;
    // Both blocks of a plan button: `first` always, `second` with the
    // one-file box ticked; the instance is quit afterwards.
    void ImportFromFile(bool pppFirst);

    std::optional<int> chosenId_;  // the indicator chosen in the combo
};

extern Tf_limits* f_limits;

}  // namespace dialogs
