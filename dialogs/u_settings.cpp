/*
 * Edits the display settings and the list of indicators. FormShow reopens the indicator list for
 * CompName and copies the global settings into the controls. Apply posts any grid edit, copies the
 * controls back into the globals and sets SettingsChanged; Cancel leaves the globals as they were.
 * BoxSettings pairs every check box with its global, so both directions go through one list. The
 * add and edit buttons run f_objects with AddMode set and reopen the list when it is accepted.
 */
#include "u_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/u_config.h"
#include "common/u_dm.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/spin_edit.h"
#include "u_objects.h"
#include "zvkDBGrid.h"

namespace hourly {

// False on each showing, and set to true only when Apply succeeds.
bool SettingsChanged = false;
Tf_settings* f_settings = nullptr;

namespace {

// The id selector makes the bold title apply only to the box with that object name, not to its
// children.
const QString kBoldTitle = QStringLiteral("#%1 { font-weight: bold; }");

QGroupBox* BoldGroupBox(QWidget* parent, const QString& name, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    // A style sheet font does not pass to the controls inside.
    box->setStyleSheet(kBoldTitle.arg(name));
    return box;
}

// The stretch after the widgets keeps them packed at the left.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) {
        row->addWidget(w);
    }
    row->addStretch(1);
    return row;
}

// Tab moves through the controls in the order they stand.
void SetTabOrder(std::initializer_list<QWidget*> widgets) {
    // Each widget is linked to the one before it: {a, b, c} sets a before b, then b before c.
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

}  // namespace

// The boxes and buttons must exist before CreateLayout places them and ConnectHandlers wires them.
Tf_settings::Tf_settings(QWidget* parent) : ModalForm(parent, false) {
    setObjectName(QStringLiteral("f_settings"));
    setWindowTitle(QStringLiteral("Настройки"));
    CreateGeneralBox();
    CreateIndicatorBox();
    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Применить"),
                        QStyle::SP_DialogApplyButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    CreateLayout();
    ConnectHandlers();
}

platform::SpinEdit* Tf_settings::SpinEdit(QWidget* parent, const QString& name) {
    auto* spin = new platform::SpinEdit(parent);
    spin->setObjectName(name);
    // Both spin edits take 1 to 60: the refresh interval in minutes and the window change interval
    // in seconds.
    spin->setRange(1, 60);
    return spin;
}

template <class Widget>
void Tf_settings::CreateControls(QWidget* parent,
                                 std::initializer_list<ControlText<Widget>> controls) {
    for (const ControlText<Widget>& c : controls) {
        // Widget must take a text and a parent. The text is read as UTF-8 and the name as Latin-1,
        // and the new widget goes into the field the member pointer names.
        auto* widget = new Widget(QString::fromUtf8(c.text), parent);
        widget->setObjectName(QString::fromLatin1(c.name));
        this->*c.member = widget;
    }
}

void Tf_settings::CreateGeneralBox() {
    QGroupBox* g = GroupBox1 =
        BoldGroupBox(this, QStringLiteral("GroupBox1"), QStringLiteral("Общие настройки"));
    CreateControls<QCheckBox>(
        g, {{&Tf_settings::cbAutoRefresh, "cbAutoRefresh", "Обновлять автоматически"},
            {&Tf_settings::cbMarks, "cbMarks", "Метки"},
            {&Tf_settings::cbStairs, "cbStairs", "Ступеньки"},
            {&Tf_settings::cbFullHour, "cbFullHour", "Отображать неполный час"},
            {&Tf_settings::cbTitle, "cbTitle", "Отображать заголовок графика"},
            {&Tf_settings::cb_legend_name, "cb_legend_name",
             "Отображать полные имена линий в легенде"},
            {&Tf_settings::cb_show_corridor, "cb_show_corridor", "Отображать коридор отклонений"},
            {&Tf_settings::cb_show_corridor_in_legend, "cb_show_corridor_in_legend",
             "Отображать коридор отклонений в легенде"},
            {&Tf_settings::cb_show_rd, "cb_show_rd", "Отображать график РД"},
            {&Tf_settings::cb_last_hour, "cb_last_hour",
             "Отображать последний час предыдущих суток"}});
    CreateControls<QLabel>(g,
                           {{&Tf_settings::Label1, "Label1", "Обновлять каждые "},
                            {&Tf_settings::Label2, "Label2", "мин."},
                            {&Tf_settings::Label3, "Label3", "Автоматическая смена активного окна"},
                            {&Tf_settings::Label4, "Label4", "каждые"},
                            {&Tf_settings::Label5, "Label5", "сек"}});
    SpinEdit1 = SpinEdit(g, QStringLiteral("SpinEdit1"));
    SpinEdit2 = SpinEdit(g, QStringLiteral("SpinEdit2"));
    // Runs after GroupBox1 is set, because the group is created inside it.
    CreateDimentionGroup();
    // cb_last_hour stays out of sight and out of the tab order, yet BoxSettings still carries its
    // setting through show and Apply.
    cb_last_hour->setVisible(false);

    auto* legendRow = new QHBoxLayout;
    // The 16-pixel indent sets the legend option under cb_show_corridor, which enables it.
    legendRow->addSpacing(16);
    legendRow->addWidget(cb_show_corridor_in_legend);
    auto* layout = new QVBoxLayout(g);
    layout->addWidget(cbAutoRefresh);
    layout->addLayout(Row({Label1, SpinEdit1, Label2}));
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbMarks, cbStairs, cbFullHour, cbTitle, Label3}) {
        layout->addWidget(w);
    }
    layout->addLayout(Row({Label4, SpinEdit2, Label5}));
    layout->addWidget(cb_legend_name);
    layout->addWidget(rg_dimention);
    layout->addWidget(cb_show_corridor);
    layout->addLayout(legendRow);
    layout->addWidget(cb_show_rd);
    layout->addWidget(cb_last_hour);
    layout->addStretch(1);
    // Labels and the hidden box are left out, and the radio buttons are reached by their ids 0 and
    // 1.
    SetTabOrder({cbAutoRefresh, SpinEdit1, cbMarks, cbStairs, cbFullHour, cbTitle, SpinEdit2,
                 cb_legend_name, rg_dimention_items->button(0), rg_dimention_items->button(1),
                 cb_show_corridor, cb_show_corridor_in_legend, cb_show_rd});
}

void Tf_settings::CreateDimentionGroup() {
    rg_dimention = new QGroupBox(QStringLiteral("Единицы измерения"), GroupBox1);
    rg_dimention->setObjectName(QStringLiteral("rg_dimention"));
    rg_dimention_items = new QButtonGroup(rg_dimention);
    auto* layout = new QGridLayout(rg_dimention);
    const QStringList items{QStringLiteral("МВт"), QStringLiteral("КВт")};
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], rg_dimention);
        // Ids 0 and 1 are the values DimentionIndex returns and SetDimentionIndex takes.
        rg_dimention_items->addButton(item, i);
        layout->addWidget(item, 0, i);  // two columns
    }
}

void Tf_settings::CreateIndicatorBox() {
    QGroupBox* g = GroupBox2 =
        BoldGroupBox(this, QStringLiteral("GroupBox2"), QStringLiteral("Контролируемые объекты"));
    zvkDBGrid1 = new TzvkDBGrid(g);
    zvkDBGrid1->setObjectName(QStringLiteral("zvkDBGrid1"));
    TzvkColumn show(QStringLiteral("SHOW_DEFAULT"), QStringLiteral("Отображать"), 69);
    show.SetBoolSwitch(true);
    const QString percentTitle = QStringLiteral("Откл, %");
    // Without DM the grid gets no data set and no percent check is set.
    if (DM != nullptr) {
        // A percent typed into the grid is a whole number before it is written.
        DM->q_sp.SetFieldCheck(QStringLiteral("allow_percent"), [percentTitle](const QVariant& v) {
            // The lambda passes the column title to WholePercent along with the typed text.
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
    // With columns of 202, 54 and 69 the sum is 325, added to the vertical header, both frames and
    // the scroll bar's hint.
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

void Tf_settings::CreateLayout() {
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(GroupBox1);
    // GroupBox2 takes any extra width, so the grid widens with the dialog.
    boxes->addWidget(GroupBox2, 1);
    QHBoxLayout* buttons = ButtonRow(btn_ok, btn_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(buttons);
    resize(760, 440);
}

void Tf_settings::OnClicked(QAbstractButton* button, void (Tf_settings::*handler)()) {
    // The clicked argument is dropped, and the handler runs through platform::RunHandler.
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { platform::RunHandler([this, handler] { (this->*handler)(); }); });
}

void Tf_settings::OnToggled(QAbstractButton* button, void (Tf_settings::*handler)()) {
    // toggled also fires when setChecked changes a box from code, as FormShow does, so the enabled
    // state follows the loaded setting.
    connect(button, &QAbstractButton::toggled, this,
            [this, handler] { platform::RunHandler([this, handler] { (this->*handler)(); }); });
}

void Tf_settings::ConnectHandlers() {
    OnToggled(cbAutoRefresh, &Tf_settings::cbAutoRefreshClick);
    OnToggled(cb_show_corridor, &Tf_settings::cb_show_corridorClick);
    OnClicked(btn_ok, &Tf_settings::btn_okClick);
    OnClicked(btn_cancel, &Tf_settings::btn_cancelClick);
    OnClicked(btn_add_sp, &Tf_settings::btn_add_spClick);
    OnClicked(btn_remove_sp, &Tf_settings::btn_remove_spClick);
    OnClicked(btn_edit, &Tf_settings::btn_editClick);
}

std::vector<Tf_settings::BoxSetting> Tf_settings::BoxSettings() const {
    // FormShow and StoreControls both use this list, so a new box and its setting need only one
    // entry here. The legend box comes before cb_show_corridor, and when the corridor is off its
    // handler unchecks the legend box. A stored ShowCorridorInLegend without ShowCorridor
    // therefore shows unchecked and is stored as off on Apply.
    return {{cbFullHour, &DrawFullHour},
            {cbTitle, &DrawTitle},
            {cbStairs, &Stairs},
            {cbMarks, &Marks},
            {cb_last_hour, &DrawLastHour},
            {cbAutoRefresh, &AutoRefresh},
            {cb_legend_name, &FullLegendName},
            {cb_show_corridor_in_legend, &ShowCorridorInLegend},
            {cb_show_corridor, &ShowCorridor},
            {cb_show_rd, &ShowRD}};
}

int Tf_settings::DimentionIndex() const {
    // Returns -1 when no button is checked.
    return rg_dimention_items->checkedId();
}

void Tf_settings::SetDimentionIndex(int index) {
    // button returns null for an id with no button, such as -1 or 2.
    if (QAbstractButton* item = rg_dimention_items->button(index)) {
        item->setChecked(true);
        return;
    }
    // No item: none is chosen.
    rg_dimention_items->setExclusive(false);
    // An exclusive group keeps its checked button checked, so exclusivity is off while all the
    // buttons are cleared.
    for (QAbstractButton* b : rg_dimention_items->buttons()) {
        b->setChecked(false);
    }
    rg_dimention_items->setExclusive(true);
}

void Tf_settings::ReloadIndicators() {
    platform::DataSet& q = DM->q_sp;
    // The query is closed before its parameter changes and reopened with CompName.
    q.Close();
    q.SetParam(QStringLiteral("prm_comp_name"), CompName);
    q.Open();
    zvkDBGrid1->Refresh();
    // After the grid refresh the cursor goes back to CurrentSpId, which after an add is the new
    // indicator, and the grid row follows it.
    q.Locate(QStringLiteral("id"), CurrentSpId);
    zvkDBGrid1->SyncCurrentRow();
}

void Tf_settings::FormShow() {
    ReloadIndicators();
    SettingsChanged = false;
    SpinEdit1->SetValue(RefreshTime);
    SpinEdit2->SetValue(SlideShowTime);
    SetDimentionIndex(Dimention);
    for (const BoxSetting& b : BoxSettings()) {
        b.box->setChecked(*b.setting);
    }
    // The handlers ran for the boxes that changed; these two also for the
    // boxes that kept their state.
    cb_show_corridorClick();
    cbAutoRefreshClick();
}

void Tf_settings::cbAutoRefreshClick() {
    // The interval controls can be used only while automatic refresh is on.
    const bool on = cbAutoRefresh->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, SpinEdit1, Label2}) {
        w->setEnabled(on);
    }
}

void Tf_settings::cb_show_corridorClick() {
    const bool on = cb_show_corridor->isChecked();
    cb_show_corridor_in_legend->setEnabled(on);
    if (!on) {
        // Turning the corridor off also clears its legend option.
        cb_show_corridor_in_legend->setChecked(false);
    }
}

void Tf_settings::StoreControls() {
    for (const BoxSetting& b : BoxSettings()) {
        *b.setting = b.box->isChecked();
    }
    // The reverse of FormShow; Dimention may be -1 when no unit is chosen.
    RefreshTime = SpinEdit1->Value();
    SlideShowTime = SpinEdit2->Value();
    Dimention = DimentionIndex();
}

void Tf_settings::btn_okClick() {
    platform::DataSet& q = DM->q_sp;
    // The grid's open editor is written into the data set first, so a value still being typed
    // counts.
    zvkDBGrid1->UpdateData();
    if (q.CurrentState() == platform::DataSet::State::Edit) {
        try {
            // Only a row in edit is posted. A failure is shown, the dialog stays open and the
            // globals stay as they were.
            q.Post();
        } catch (const std::exception& e) {
            platform::ShowMessage(platform::ErrorText(e));
            return;
        }
    }
    SettingsChanged = true;
    StoreControls();
    accept();
}

void Tf_settings::btn_cancelClick() {
    reject();
}

void Tf_settings::EditIndicator(bool addMode) {
    // AddMode is the shared flag that f_objects reads in its FormShow.
    AddMode = addMode;
    if (f_objects->exec() == QDialog::Accepted) {
        ReloadIndicators();
    }
}

void Tf_settings::btn_add_spClick() {
    EditIndicator(true);
}

void Tf_settings::btn_editClick() {
    EditIndicator(false);
}

void Tf_settings::btn_remove_spClick() {
    platform::DataSet& q = DM->q_sp;
    // With no indicators nothing happens; otherwise the current row of DM->q_sp is deleted at
    // once, without confirmation.
    if (q.RecordCount() == 0) {
        return;
    }
    q.Delete();
    zvkDBGrid1->Refresh();
}

}  // namespace hourly
