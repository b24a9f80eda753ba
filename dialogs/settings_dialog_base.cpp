/*
 * Builds the shared general-settings dialog. On the left is a group of display check boxes, two
 * period spin edits and a two-item unit choice. On the right is a column with the indicator grid
 * over DM->q_sp and its add, remove and edit buttons, with an Apply/Cancel row below. Settings are
 * bound to controls by name at the time of use: the store lists each setting with its editor name
 * and control kind, and Bound finds the control with findChild, so the bindings are rebuilt on
 * every show and every OK. FormShow checks all bindings first, reloads the indicators and copies
 * settings into controls; OK posts a pending grid edit and copies the controls back.
 */
#include "settings_dialog_base.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/u_dm.h"
#include "dialogs/core/reference_store.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/spin_edit.h"
#include "u_objects.h"
#include "zvkDBGrid.h"

using namespace common;

namespace dialogs {

namespace {

// An id selector, so the rule matches only the widget whose object name is filled in.
const QString kBoldTitle = QStringLiteral("#%1 { font-weight: bold; }");

QGroupBox* BoldGroupBox(QWidget* parent, const QString& name, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    // A style sheet font does not pass to the controls inside.
    box->setStyleSheet(kBoldTitle.arg(name));
    return box;
}

// The trailing stretch takes the spare width, so the widgets stay packed to the left.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) {
        row->addWidget(w);
    }
    row->addStretch(1);
    return row;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Tab moves through the controls in the order they stand.
void SetTabOrder(std::initializer_list<QWidget*> widgets) {
    // The first widget has no predecessor; every later one is chained after the one before it.
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

// The control of `dialog` that edits `s`; nullptr where it has none.
template <class Widget>
Widget* ControlOf(const QWidget* dialog, const settings::Setting& s) {
    // findChild searches all descendants by default, so controls inside group boxes are found;
    // with duplicate names it returns a single one of them.
    return dialog->findChild<Widget*>(QString::fromLatin1(s.editor.name));
}

// Choice settings are looked up as group boxes; any control kind not listed here counts as having
// no control.
bool HasControlOf(const QWidget* dialog, const settings::Setting& s) {
    switch (s.editor.control) {
        case settings::Control::CheckBox:
            return ControlOf<QCheckBox>(dialog, s) != nullptr;
        case settings::Control::SpinEdit:
            return ControlOf<platform::SpinEdit>(dialog, s) != nullptr;
        case settings::Control::Choice:
            return ControlOf<QGroupBox>(dialog, s) != nullptr;
        default:
            return false;
    }
}

// A settings row bound to a control of the dialog: the control and its
// variable.
template <class Widget, class Variable>
struct BoundRow {
    Widget* control;
    Variable* variable;
};

// The rows of `store` that the dialogs edit with a control of `kind`, each
// with its control of `dialog`, in the dialog's order.
template <class Widget, class Variable>
std::vector<BoundRow<Widget, Variable>> Bound(const QWidget* dialog, const settings::Store& store,
                                              settings::Control kind) {
    // Stops at the first setting without a control and names both the editor name and the setting
    // name in the error.
    std::vector<BoundRow<Widget, Variable>> bound;
    for (const settings::Setting* s : store.Edited(kind)) {
        Widget* control = ControlOf<Widget>(dialog, *s);
        if (control == nullptr) {
            throw platform::Error(QStringLiteral("No control %1 for %2")
                                      .arg(QLatin1String(s->editor.name), QLatin1String(s->name)));
        }
        // std::get throws std::bad_variant_access when the setting's variable is not a Variable
        // pointer.
        bound.push_back({control, std::get<Variable*>(s->variable)});
    }
    return bound;
}

}  // namespace

// store and settingsChanged are held by reference, so both must outlive the dialog. The order
// matters: CreateLayout places GroupBox1, GroupBox2 and both buttons, and ConnectHandlers needs
// every button to exist.
SettingsDialogBase::SettingsDialogBase(QWidget* parent, const settings::Store& store,
                                       bool& settingsChanged)
    : ModalForm(parent, false), store_(store), settingsChanged_(settingsChanged) {
    setObjectName(QStringLiteral("f_settings"));
    setWindowTitle(QStringLiteral("Настройки"));
    CreateGeneralBox();
    CreateIndicatorBox();
    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Применить"),
                        QStyle::SP_DialogApplyButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    CancelOnEscape(btn_cancel);
    CreateLayout();
    ConnectHandlers();
}

platform::SpinEdit* SettingsDialogBase::NewSpinEdit(QWidget* parent, const QString& name,
                                                    int minimum, int maximum) {
    auto* spin = new platform::SpinEdit(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    return spin;
}

// Parented to GroupBox1, so this works only after CreateGeneralBox has set that member.
QCheckBox* SettingsDialogBase::NewCheckBox(const QString& name, const QString& text) {
    auto* box = new QCheckBox(text, GroupBox1);
    box->setObjectName(name);
    return box;
}

// above must be a direct item of the general layout; a widget inside one of the Row sublayouts
// gives indexOf -1, which puts the new widget at the top.
void SettingsDialogBase::InsertBelow(QWidget* above, QWidget* widget) {
    generalLayout_->insertWidget(generalLayout_->indexOf(above) + 1, widget);
    QWidget::setTabOrder(above, widget);
}

void SettingsDialogBase::CreateGeneralBox() {
    // GroupBox1 is assigned before the NewCheckBox calls below, which parent their boxes to it.
    QGroupBox* g = GroupBox1 =
        BoldGroupBox(this, QStringLiteral("GroupBox1"), QStringLiteral("Общие настройки"));
    cbAutoRefresh =
        NewCheckBox(QStringLiteral("cbAutoRefresh"), QStringLiteral("Обновлять автоматически"));
    cbMarks = NewCheckBox(QStringLiteral("cbMarks"), QStringLiteral("Метки"));
    cbStairs = NewCheckBox(QStringLiteral("cbStairs"), QStringLiteral("Ступеньки"));
    cbFullHour =
        NewCheckBox(QStringLiteral("cbFullHour"), QStringLiteral("Отображать неполный час"));
    cbTitle =
        NewCheckBox(QStringLiteral("cbTitle"), QStringLiteral("Отображать заголовок графика"));
    cb_legend_name = NewCheckBox(QStringLiteral("cb_legend_name"),
                                 QStringLiteral("Отображать полные имена линий в легенде"));
    cb_show_corridor = NewCheckBox(QStringLiteral("cb_show_corridor"),
                                   QStringLiteral("Отображать коридор отклонений"));
    cb_show_corridor_in_legend =
        NewCheckBox(QStringLiteral("cb_show_corridor_in_legend"),
                    QStringLiteral("Отображать коридор отклонений в легенде"));
    cb_show_rd = NewCheckBox(QStringLiteral("cb_show_rd"), QStringLiteral("Отображать график РД"));
    Label1 = NewLabel(g, QStringLiteral("Label1"), QStringLiteral("Обновлять каждые "));
    Label2 = NewLabel(g, QStringLiteral("Label2"), QStringLiteral("мин."));
    Label3 = NewLabel(g, QStringLiteral("Label3"),
                      QStringLiteral("Автоматическая смена активного окна"));
    Label5 = NewLabel(g, QStringLiteral("Label5"), QStringLiteral("каждые"));
    Label6 = NewLabel(g, QStringLiteral("Label6"), QStringLiteral("сек"));
    SpinEdit1 = NewSpinEdit(g, QStringLiteral("SpinEdit1"), 1, 60);
    SpinEdit2 = NewSpinEdit(g, QStringLiteral("SpinEdit2"), 1, 60);
    CreateDimentionGroup();

    // The 16-pixel indent sets the legend box under cb_show_corridor, whose handler enables and
    // disables it.
    auto* legendRow = new QHBoxLayout;
    legendRow->addSpacing(16);
    legendRow->addWidget(cb_show_corridor_in_legend);
    generalLayout_ = new QVBoxLayout(g);
    generalLayout_->addWidget(cbAutoRefresh);
    generalLayout_->addLayout(Row({Label1, SpinEdit1, Label2}));
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbMarks, cbStairs, cbFullHour, cbTitle, Label3}) {
        generalLayout_->addWidget(w);
    }
    generalLayout_->addLayout(Row({Label5, SpinEdit2, Label6}));
    generalLayout_->addWidget(cb_legend_name);
    generalLayout_->addWidget(rg_dimention);
    generalLayout_->addWidget(cb_show_corridor);
    generalLayout_->addLayout(legendRow);
    generalLayout_->addWidget(cb_show_rd);
    generalLayout_->addStretch(1);
    // Labels take no focus and are left out; the two unit radio buttons are reached through their
    // group ids.
    SetTabOrder({cbAutoRefresh, SpinEdit1, cbMarks, cbStairs, cbFullHour, cbTitle, SpinEdit2,
                 cb_legend_name, rg_dimention_items->button(0), rg_dimention_items->button(1),
                 cb_show_corridor, cb_show_corridor_in_legend, cb_show_rd});
}

void SettingsDialogBase::CreateDimentionGroup() {
    rg_dimention = new QGroupBox(QStringLiteral("Единицы измерения"), GroupBox1);
    rg_dimention->setObjectName(QStringLiteral("rg_dimention"));
    // Button ids 0 and 1 follow the item order, so checkedId returns the item index directly.
    rg_dimention_items = new QButtonGroup(rg_dimention);
    auto* layout = new QGridLayout(rg_dimention);
    const QStringList items{QStringLiteral("МВт"), QStringLiteral("КВт")};
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], rg_dimention);
        rg_dimention_items->addButton(item, i);
        layout->addWidget(item, 0, i);  // two columns
    }
}

void SettingsDialogBase::CreateIndicatorBox() {
    QGroupBox* g = GroupBox2 =
        BoldGroupBox(this, QStringLiteral("GroupBox2"), QStringLiteral("Контролируемые объекты"));
    zvkDBGrid1 = new TzvkDBGrid(g);
    zvkDBGrid1->setObjectName(QStringLiteral("zvkDBGrid1"));
    TzvkColumn show(QStringLiteral("SHOW_DEFAULT"), QStringLiteral("Отображать"), 69);
    show.SetBoolSwitch(true);
    const QString percentTitle = QStringLiteral("Откл, %");
    // Without DM, the grid gets no data set and no check is installed.
    if (DM != nullptr) {
        // A percent typed into the grid is a whole number before it is written.
        DM->q_sp.SetFieldCheck(QStringLiteral("allow_percent"), [percentTitle](const QVariant& v) {
            return QVariant(WholePercent(percentTitle, v.toString()));
        });
    }
    zvkDBGrid1->SetDataSet(
        DM != nullptr ? &DM->q_sp : nullptr,
        {TzvkColumn(QStringLiteral("idname"), QStringLiteral("Наименование"), 202),
         TzvkColumn(QStringLiteral("ALLOW_PERCENT"), percentTitle, 54), show});
    btn_add_sp =
        FlatButton(g, QStringLiteral("btn_add_sp"), QString(), QStyle::SP_FileDialogNewFolder);
    btn_add_sp->setToolTip(QStringLiteral("Добавить объект"));
    btn_remove_sp = FlatButton(g, QStringLiteral("btn_remove_sp"), QString(), QStyle::SP_TrashIcon);
    btn_remove_sp->setToolTip(QStringLiteral("Удалить объект"));
    btn_edit =
        FlatButton(g, QStringLiteral("btn_edit"), QString(), QStyle::SP_FileDialogDetailedView);
    btn_edit->setToolTip(QStringLiteral("Изменить объект"));

    // Wide enough for all columns beside a vertical scroll bar.
    int width = zvkDBGrid1->verticalHeader()->width() + 2 * zvkDBGrid1->frameWidth() +
                zvkDBGrid1->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < zvkDBGrid1->ColumnCount(); ++c) {
        width += zvkDBGrid1->columnWidth(c);
    }
    zvkDBGrid1->setMinimumWidth(width);

    auto* buttons = new QVBoxLayout;
    for (QToolButton* b : {btn_add_sp, btn_remove_sp, btn_edit}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(g);
    layout->addWidget(zvkDBGrid1, 1);
    layout->addLayout(buttons);
}

// rightColumn_ is kept so editions can add their groups below the indicator group; GroupBox2 takes
// the column's spare height.
void SettingsDialogBase::CreateLayout() {
    rightColumn_ = new QVBoxLayout;
    rightColumn_->addWidget(GroupBox2, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(GroupBox1);
    boxes->addLayout(rightColumn_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(ButtonRow(btn_ok, btn_cancel));
}

// clicked fires only on user action, not on setChecked.
void SettingsDialogBase::OnClicked(QAbstractButton* button, void (SettingsDialogBase::*handler)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { platform::RunHandler([this, handler] { (this->*handler)(); }); });
}

// toggled also fires when setChecked changes the state from code, so these handlers follow the
// values FormShow loads.
void SettingsDialogBase::OnToggled(QAbstractButton* button, void (SettingsDialogBase::*handler)()) {
    connect(button, &QAbstractButton::toggled, this,
            [this, handler] { platform::RunHandler([this, handler] { (this->*handler)(); }); });
}

// The two check boxes use toggled so their dependent controls track every state change; the push
// buttons use clicked.
void SettingsDialogBase::ConnectHandlers() {
    OnToggled(cbAutoRefresh, &SettingsDialogBase::cbAutoRefreshClick);
    OnToggled(cb_show_corridor, &SettingsDialogBase::cb_show_corridorClick);
    OnClicked(btn_ok, &SettingsDialogBase::btn_okClick);
    OnClicked(btn_cancel, &SettingsDialogBase::btn_cancelClick);
    OnClicked(btn_add_sp, &SettingsDialogBase::btn_add_spClick);
    OnClicked(btn_remove_sp, &SettingsDialogBase::btn_remove_spClick);
    OnClicked(btn_edit, &SettingsDialogBase::btn_editClick);
}

// checkedId gives -1 when no item is checked.
int SettingsDialogBase::DimentionIndex() const {
    return rg_dimention_items->checkedId();
}

// Any index with no button, such as -1 or 2, clears both items. An exclusive group will not
// uncheck its checked button, so exclusivity is switched off while clearing.
void SettingsDialogBase::SetDimentionIndex(int index) {
    if (QAbstractButton* item = rg_dimention_items->button(index)) {
        item->setChecked(true);
        return;
    }
    // No item: none is chosen.
    rg_dimention_items->setExclusive(false);
    for (QAbstractButton* b : rg_dimention_items->buttons()) {
        b->setChecked(false);
    }
    rg_dimention_items->setExclusive(true);
}

// Expects DM to be set. The grid is refreshed after Open so it shows the new rows, and Locate then
// moves the cursor to CurrentSpId before the grid's current row is synced to it.
void SettingsDialogBase::ReloadIndicators() {
    platform::DataSet& q = DM->q_sp;
    q.Close();
    q.SetParam(QStringLiteral("prm_comp_name"), CompName);
    q.Open();
    zvkDBGrid1->Refresh();
    q.Locate(QStringLiteral("id"), CurrentSpId);
    zvkDBGrid1->SyncCurrentRow();
}

// Collects every missing control across the three kinds instead of stopping at the first, so one
// message lists them all.
QStringList MissingControls(const QWidget& dialog, const settings::Store& store) {
    QStringList missing;
    for (settings::Control kind :
         {settings::Control::CheckBox, settings::Control::SpinEdit, settings::Control::Choice}) {
        for (const settings::Setting* s : store.Edited(kind)) {
            if (!HasControlOf(&dialog, *s)) {
                missing << QStringLiteral("%1 (%2)").arg(QLatin1String(s->name),
                                                         QLatin1String(s->editor.name));
            }
        }
    }
    return missing;
}

// Rebuilt on every call and throws through Bound when a control is missing.
std::vector<SettingsDialogBase::BoxSetting> SettingsDialogBase::BoxSettings() const {
    std::vector<BoxSetting> boxes;
    for (const auto& r : Bound<QCheckBox, bool>(this, store_, settings::Control::CheckBox)) {
        boxes.push_back({r.control, r.variable});
    }
    return boxes;
}

std::vector<SettingsDialogBase::SpinSetting> SettingsDialogBase::SpinSettings() const {
    std::vector<SpinSetting> spins;
    for (const auto& r :
         Bound<platform::SpinEdit, int>(this, store_, settings::Control::SpinEdit)) {
        spins.push_back({r.control, r.variable});
    }
    return spins;
}

// Among the Choice settings, only the one bound to rg_dimention counts; when none is bound to it,
// this throws.
int* SettingsDialogBase::DimentionSetting() const {
    for (const auto& r : Bound<QGroupBox, int>(this, store_, settings::Control::Choice)) {
        if (r.control == rg_dimention) {
            return r.variable;
        }
    }
    throw platform::Error(QStringLiteral("No setting for %1").arg(rg_dimention->objectName()));
}

void SettingsDialogBase::FormShow() {
    // The check comes first, so a missing control stops the show before any indicator or setting
    // is loaded.
    if (const QStringList missing = MissingControls(*this, store_); !missing.isEmpty()) {
        throw platform::Error(QStringLiteral("The settings dialog has no control for: %1")
                                  .arg(missing.join(QStringLiteral(", "))));
    }
    ReloadIndicators();
    // Cleared on every show, so only an OK during this showing sets it again.
    settingsChanged_ = false;
    for (const SpinSetting& s : SpinSettings()) {
        s.spin->SetValue(*s.setting);
    }
    SetDimentionIndex(*DimentionSetting());
    for (const BoxSetting& b : BoxSettings()) {
        b.box->setChecked(*b.setting);
    }
    // The handlers ran for the boxes that changed; these two also for the
    // boxes that kept their state.
    cb_show_corridorClick();
    cbAutoRefreshClick();
    ShowOwnSettings();
}

// The refresh period and its labels are usable only while automatic refresh is on.
void SettingsDialogBase::cbAutoRefreshClick() {
    const bool on = cbAutoRefresh->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, SpinEdit1, Label2}) {
        w->setEnabled(on);
    }
}

// Unchecking the corridor also unchecks its legend box; checking it again enables the legend box
// but leaves it unchecked.
void SettingsDialogBase::cb_show_corridorClick() {
    const bool on = cb_show_corridor->isChecked();
    cb_show_corridor_in_legend->setEnabled(on);
    if (!on) {
        cb_show_corridor_in_legend->setChecked(false);
    }
}

// Order: check boxes, spin edits, unit, then the edition's own settings.
void SettingsDialogBase::StoreControls() {
    for (const BoxSetting& b : BoxSettings()) {
        *b.setting = b.box->isChecked();
    }
    for (const SpinSetting& s : SpinSettings()) {
        *s.setting = s.spin->Value();
    }
    *DimentionSetting() = DimentionIndex();
    StoreOwnSettings();
}

// When CanApply refuses, the dialog stays open and nothing is stored.
void SettingsDialogBase::btn_okClick() {
    if (!CanApply()) {
        return;
    }
    platform::DataSet& q = DM->q_sp;
    // Pushes any value still in the grid editor into the data set. If the Post fails, the error is
    // shown, the dialog stays open and no setting is written.
    zvkDBGrid1->UpdateData();
    if (q.CurrentState() == platform::DataSet::State::Edit) {
        try {
            q.Post();
        } catch (const std::exception& e) {
            platform::ShowMessage(platform::ErrorText(e));
            return;
        }
    }
    // Set before the controls are taken over, once the grid edit is saved.
    settingsChanged_ = true;
    StoreControls();
    accept();
}

void SettingsDialogBase::btn_cancelClick() {
    reject();
}

// Sets AddMode before running f_objects modally; the list is re-read only when that dialog is
// accepted.
void SettingsDialogBase::EditIndicator(bool addMode) {
    AddMode = addMode;
    if (f_objects->exec() == QDialog::Accepted) {
        ReloadIndicators();
    }
}

void SettingsDialogBase::btn_add_spClick() {
    EditIndicator(true);
}

void SettingsDialogBase::btn_editClick() {
    EditIndicator(false);
}

// Does nothing on an empty list or when the removal is not confirmed. The current row is deleted
// through the reference connection, and the grid is then refreshed without re-querying.
void SettingsDialogBase::btn_remove_spClick() {
    platform::DataSet& q = DM->q_sp;
    if (q.RecordCount() == 0 || !ConfirmRemove()) {
        return;
    }
    TReferenceStore(TDM::kReferenceConnection).DeleteListedIndicator(q);
    zvkDBGrid1->Refresh();
}

}  // namespace dialogs
