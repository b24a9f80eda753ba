#pragma once

#include <initializer_list>
#include <vector>

#include "platform/modal_form.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TzvkDBGrid;

namespace platform {
class SpinEdit;
}

namespace hourly {

// Set by the settings dialog: true once its OK took the controls over.
extern bool SettingsChanged;

// General settings of the monitor and the workstation's indicators. Created
// once and shown modally; it has no close box and is left through its buttons.
class Tf_settings : public platform::ModalForm {
    Q_OBJECT
  public:
    explicit Tf_settings(QWidget* parent = nullptr);

    void FormShow() override;
    void ReloadIndicators();
    void cbAutoRefreshClick();
    void cb_show_corridorClick();
    void btn_okClick();
    void btn_cancelClick();
    void btn_add_spClick();
    void btn_remove_spClick();
    void btn_editClick();

    // Item chosen in rg_dimention: 0 "МВт", 1 "КВт", -1 none.
    int DimentionIndex() const;
    void SetDimentionIndex(int index);

    QGroupBox* GroupBox1 = nullptr;  // "Общие настройки"
    QCheckBox* cbAutoRefresh = nullptr;
    QLabel* Label1 = nullptr;
    platform::SpinEdit* SpinEdit1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* cbMarks = nullptr;
    QCheckBox* cbStairs = nullptr;
    QCheckBox* cbFullHour = nullptr;
    QCheckBox* cbTitle = nullptr;
    QLabel* Label3 = nullptr;  // "Автоматическая смена активного окна"
    QLabel* Label4 = nullptr;  // "каждые"
    platform::SpinEdit* SpinEdit2 = nullptr;
    QLabel* Label5 = nullptr;  // "сек"
    QCheckBox* cb_legend_name = nullptr;
    QGroupBox* rg_dimention = nullptr;
    QButtonGroup* rg_dimention_items = nullptr;
    QCheckBox* cb_show_corridor = nullptr;
    QCheckBox* cb_show_corridor_in_legend = nullptr;
    QCheckBox* cb_show_rd = nullptr;
    QCheckBox* cb_last_hour = nullptr;

    QGroupBox* GroupBox2 = nullptr;  // "Контролируемые объекты"
    TzvkDBGrid* zvkDBGrid1 = nullptr;
    QToolButton* btn_add_sp = nullptr;
    QToolButton* btn_remove_sp = nullptr;
    QToolButton* btn_edit = nullptr;

    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;

  private:
    // A check box and the setting it shows, in the order FormShow sets them.
    struct BoxSetting {
        QCheckBox* box;
        bool* setting;
    };
    std::vector<BoxSetting> BoxSettings() const;

    // A control made with its object name and text.
    template <class Widget>
    struct ControlText {
        Widget* Tf_settings::*member;
        const char* name;
        const char* text;
    };
    template <class Widget>
    void CreateControls(QWidget* parent, std::initializer_list<ControlText<Widget>> controls);
    platform::SpinEdit* SpinEdit(QWidget* parent, const QString& name);
    void CreateGeneralBox();
    void CreateDimentionGroup();
    void CreateIndicatorBox();
    void CreateLayout();
    void ConnectHandlers();
    void OnClicked(QAbstractButton* button, void (Tf_settings::*handler)());
    void OnToggled(QAbstractButton* button, void (Tf_settings::*handler)());
    void StoreControls();
    void EditIndicator(bool addMode);
};

extern Tf_settings* f_settings;

}  // namespace hourly
