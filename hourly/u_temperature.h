#pragma once

#include <QDateTime>
#include <QVariant>

#include "common/core/u_excel.h"
#include "hourly/core/temperature_day.h"
#include "platform/modal_form.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
namespace dialogs {
class TzvkDBGrid;
}

namespace platform {
class DateEdit;
class DirectoryEdit;
}  // namespace platform

namespace hourly {

// Working copies of the import's first cell: set from the settings at every
// showing and kept up to date by the coordinate fields while the dialog is
// open; the import reads them.
extern int TempColumn;
extern int TempRow;

// Input of the hourly temperatures of one day: typed into the grid, filled
// with one value or imported from a workbook; a second page holds the
// temperature display setting and the import settings. Created once and shown
// modally; it has no close box and is left through its buttons.
class Tf_temperature : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_temperature(QWidget* parent = nullptr);

    // Key of hour h (1..24) of the day shown in DP.
    QDateTime HourKey(int h) const;
    // Re-reads the grid for the day; an error leaves the grid as the failed
    // read left it, without a message.
    void ReopenTemperature();
    // Writes `value` into every hour of the day; the grid is not re-read.
    void FillTemperature(double value);
    // Lets the user choose a workbook and imports its 24 values; tells the
    // user when the import stops early, when its cells hold no number (and
    // it writes nothing) and of formulas without results.
    void ImportFromFile();

    void FormShow() override;
    void DPChange();
    void DBGrid1KeyPress(int key);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void e_columnChange();
    void e_rowChange();
    void BitBtn1Click();
    void BitBtn2Click();

    // The locale passed to every workbook call that takes one.
    int ExcelLcid = 0;
    common::TExcelApplication EA;
    TTemperatureDay Temperatures;  // q_temperature (the grid)
    QFileDialog* OD = nullptr;

    QTabWidget* PageControl1 = nullptr;
    platform::DateEdit* DP = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // "Загрузить из файла"
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;  // "Заполнить значениями"
    dialogs::TzvkDBGrid* DBGrid1 = nullptr;
    QToolButton* BitBtn1 = nullptr;  // "Применить"
    QToolButton* BitBtn2 = nullptr;  // "Отмена"

    QCheckBox* cbTemperature = nullptr;
    platform::DirectoryEdit* DirectoryEdit1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;  // "Координаты области загрузки"
    QLineEdit* e_column = nullptr;
    QLineEdit* e_row = nullptr;

  private:
    QWidget* CreateInputPage();
    QWidget* CreateSettingsPage();
    void ConnectHandlers();
};

extern Tf_temperature* f_temperature;

}  // namespace hourly
