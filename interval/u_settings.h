#pragma once

#include <QString>
#include <vector>

#include "dialogs/settings_dialog_base.h"
#include "interval/core/u_config.h"

class QRadioButton;

namespace interval {

// Set by the settings dialog: true once its OK took the controls over.
extern bool SettingsChanged;

// One indicator of the list as the settings dialog copies it when it opens.
struct TArrItem {
    int id = 0;
    QString idname;
    double allow_percent = 0.0;
    int show_default = 0;
};
using TArr = std::vector<TArrItem>;
// The workstation's indicators while the settings dialog is open; empty
// otherwise.
extern TArr IndicatorArray;

// General settings of the interval edition and the workstation's indicators:
// the hourly monitor's dialog with the average-power line, the sound, the
// interval type and the decimal places; the refresh period counts seconds, and
// deleting an indicator asks first.
class Tf_settings : public dialogs::SettingsDialogBase {
    Q_OBJECT
  public:
    // `store`: the edition's settings (another only in tests).
    explicit Tf_settings(QWidget* parent = nullptr, const settings::Store& store = SettingsStore());

    // Copies the indicator list into IndicatorArray; the list's last row is
    // current afterwards.
    void FillIndicatorArray();

    QCheckBox* cb_marks_avg = nullptr;
    QCheckBox* cb_stairs_avg = nullptr;
    QCheckBox* cb_use_sound = nullptr;
    QGroupBox* GroupBox3 = nullptr;        // "Тип интервала"
    QRadioButton* RadioButton1 = nullptr;  // "1-минутный интервал"
    QRadioButton* RadioButton2 = nullptr;  // "3-минутный интервал"
    QGroupBox* GroupBox4 = nullptr;  // "Размерность, знаков после запятой"
    QLabel* Label4 = nullptr;        // "Факт:"
    platform::SpinEdit* SpinEdit3 = nullptr;
    QLabel* Label10 = nullptr;  // "Прогноз:"
    platform::SpinEdit* SpinEdit4 = nullptr;
    QLabel* Label8 = nullptr;  // "Средняя мощность:"
    platform::SpinEdit* SpinEdit5 = nullptr;

  protected:
    void ShowOwnSettings() override;
    void StoreOwnSettings() override;
    // Not without an interval type ("Выберите тип интервала").
    bool CanApply() override;
    // "Удалить суммарный показатель?"
    bool ConfirmRemove() override;
    void done(int result) override;

  private:
    void CreateIntervalTypeBox();
    void CreateDecimalsBox();
};

extern Tf_settings* f_settings;

}  // namespace interval
