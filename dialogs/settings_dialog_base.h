#pragma once

#include <initializer_list>
#include <vector>

#include "common/core/settings_table.h"
#include "platform/modal_form.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace platform {
class SpinEdit;
}

namespace dialogs {

class TzvkDBGrid;

// The values the dialogs of `store` edit with a check box, a spin edit or the
// unit choice whose control `dialog` lacks, each as "name (control)".
QStringList MissingControls(const QWidget& dialog, const settings::Store& store);

// What the general settings dialogs of both monitors share: the display
// settings in the group "Общие настройки" (check boxes, the refresh and
// slide-show periods, the unit), the workstation's indicators in the group
// "Контролируемые объекты" with their add, delete and edit buttons, and the
// buttons "Применить" and "Отмена". Each edition gives the settings the
// controls show and adds its own controls. The dialog has no close box and is
// left through its buttons.
class SettingsDialogBase : public platform::ModalForm {
    Q_OBJECT
  public:
    // The controls edit the variables of the edition's settings `store`:
    // every value it edits with a check box, a spin edit or the unit choice
    // binds the control of its name (an edition's own controls too), which
    // the dialog must have: without it the dialog refuses to show. The check
    // boxes are set in the order of the store. `settingsChanged` is set by OK
    // once the controls were taken over and cleared on every show.
    SettingsDialogBase(QWidget* parent, const settings::Store& store, bool& settingsChanged);

    void FormShow() override;
    // Re-reads the indicator list and makes CurrentSpId its current row.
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
    QLabel* Label1 = nullptr;  // "Обновлять каждые "
    platform::SpinEdit* SpinEdit1 = nullptr;
    QLabel* Label2 = nullptr;  // the unit of the refresh period
    QCheckBox* cbMarks = nullptr;
    QCheckBox* cbStairs = nullptr;
    QCheckBox* cbFullHour = nullptr;
    QCheckBox* cbTitle = nullptr;
    QLabel* Label3 = nullptr;  // "Автоматическая смена активного окна"
    QLabel* Label5 = nullptr;  // "каждые"
    platform::SpinEdit* SpinEdit2 = nullptr;
    QLabel* Label6 = nullptr;  // "сек"
    QCheckBox* cb_legend_name = nullptr;
    QGroupBox* rg_dimention = nullptr;
    QButtonGroup* rg_dimention_items = nullptr;
    QCheckBox* cb_show_corridor = nullptr;
    QCheckBox* cb_show_corridor_in_legend = nullptr;
    QCheckBox* cb_show_rd = nullptr;

    QGroupBox* GroupBox2 = nullptr;  // "Контролируемые объекты"
    TzvkDBGrid* zvkDBGrid1 = nullptr;
    QToolButton* btn_add_sp = nullptr;
    QToolButton* btn_remove_sp = nullptr;
    QToolButton* btn_edit = nullptr;

    QToolButton* btn_ok = nullptr;
    QToolButton* btn_cancel = nullptr;

  protected:
    // The edition's own controls that no settings row binds: shown at the
    // end of FormShow, taken over at the end of OK.
    virtual void ShowOwnSettings() {}
    virtual void StoreOwnSettings() {}
    // Whether OK may take the controls over; the edition tells the user why
    // not.
    virtual bool CanApply() { return true; }
    // Whether the current indicator is to be deleted.
    virtual bool ConfirmRemove() { return true; }

    // A check box of the group "Общие настройки", placed by the edition.
    QCheckBox* NewCheckBox(const QString& name, const QString& text);
    static platform::SpinEdit* NewSpinEdit(QWidget* parent, const QString& name, int minimum,
                                           int maximum);
    // Places `widget` in the group "Общие настройки" right below `above`,
    // and after it in the tab order.
    void InsertBelow(QWidget* above, QWidget* widget);
    // The column right of the group "Общие настройки", the indicator group at
    // its top; an edition adds its own groups below it.
    QVBoxLayout* RightColumn() const { return rightColumn_; }

  private:
    void CreateGeneralBox();
    void CreateDimentionGroup();
    void CreateIndicatorBox();
    void CreateLayout();
    void ConnectHandlers();
    void OnClicked(QAbstractButton* button, void (SettingsDialogBase::*handler)());
    void OnToggled(QAbstractButton* button, void (SettingsDialogBase::*handler)());
    void StoreControls();
    void EditIndicator(bool addMode);

    // A check box and the setting it shows.
    struct BoxSetting {
        QCheckBox* box;
        bool* setting;
    };
    // Every check box with its setting, in the order FormShow sets them (the
    // click handlers run on each change of state). Each of these throws
    // platform::Error when a control is missing.
    std::vector<BoxSetting> BoxSettings() const;
    // A spin edit and the setting it shows.
    struct SpinSetting {
        platform::SpinEdit* spin;
        int* setting;
    };
    std::vector<SpinSetting> SpinSettings() const;
    // The setting of the unit group.
    int* DimentionSetting() const;

    const settings::Store& store_;
    bool& settingsChanged_;
    QVBoxLayout* generalLayout_ = nullptr;
    QVBoxLayout* rightColumn_ = nullptr;
};

}  // namespace dialogs
