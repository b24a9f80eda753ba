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

const QString kBoldTitle = QStringLiteral("#%1 { font-weight: bold; }");

QGroupBox* BoldGroupBox(QWidget* parent, const QString& name, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    // A style sheet font does not pass to the controls inside.
    box->setStyleSheet(kBoldTitle.arg(name));
    return box;
}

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
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

}  // namespace

SettingsDialogBase::SettingsDialogBase(QWidget* parent, const settings::Table& table,
                                       bool& settingsChanged)
    : ModalForm(parent, false),
      settings_{settings::IntVariable(table, "RefreshTime"),
                settings::IntVariable(table, "SlideShowTime"),
                settings::IntVariable(table, "Dimention"),
                settings::BoolVariable(table, "AutoRefresh"),
                settings::BoolVariable(table, "Marks"),
                settings::BoolVariable(table, "Stairs"),
                settings::BoolVariable(table, "DrawFullHour"),
                settings::BoolVariable(table, "DrawTitle"),
                settings::BoolVariable(table, "FullLegendName"),
                settings::BoolVariable(table, "ShowCorridor"),
                settings::BoolVariable(table, "ShowCorridorInLegend"),
                settings::BoolVariable(table, "ShowRD")},
      settingsChanged_(settingsChanged) {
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

platform::SpinEdit* SettingsDialogBase::NewSpinEdit(QWidget* parent, const QString& name,
                                                    int minimum, int maximum) {
    auto* spin = new platform::SpinEdit(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    return spin;
}

QCheckBox* SettingsDialogBase::NewCheckBox(const QString& name, const QString& text) {
    auto* box = new QCheckBox(text, GroupBox1);
    box->setObjectName(name);
    return box;
}

void SettingsDialogBase::InsertBelow(QWidget* above, QWidget* widget) {
    generalLayout_->insertWidget(generalLayout_->indexOf(above) + 1, widget);
    QWidget::setTabOrder(above, widget);
}

void SettingsDialogBase::CreateGeneralBox() {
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
    SetTabOrder({cbAutoRefresh, SpinEdit1, cbMarks, cbStairs, cbFullHour, cbTitle, SpinEdit2,
                 cb_legend_name, rg_dimention_items->button(0), rg_dimention_items->button(1),
                 cb_show_corridor, cb_show_corridor_in_legend, cb_show_rd});
}

void SettingsDialogBase::CreateDimentionGroup() {
    rg_dimention = new QGroupBox(QStringLiteral("Единицы измерения"), GroupBox1);
    rg_dimention->setObjectName(QStringLiteral("rg_dimention"));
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

void SettingsDialogBase::OnClicked(QAbstractButton* button, void (SettingsDialogBase::*handler)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { platform::RunHandler([this, handler] { (this->*handler)(); }); });
}

void SettingsDialogBase::OnToggled(QAbstractButton* button, void (SettingsDialogBase::*handler)()) {
    connect(button, &QAbstractButton::toggled, this,
            [this, handler] { platform::RunHandler([this, handler] { (this->*handler)(); }); });
}

void SettingsDialogBase::ConnectHandlers() {
    OnToggled(cbAutoRefresh, &SettingsDialogBase::cbAutoRefreshClick);
    OnToggled(cb_show_corridor, &SettingsDialogBase::cb_show_corridorClick);
    OnClicked(btn_ok, &SettingsDialogBase::btn_okClick);
    OnClicked(btn_cancel, &SettingsDialogBase::btn_cancelClick);
    OnClicked(btn_add_sp, &SettingsDialogBase::btn_add_spClick);
    OnClicked(btn_remove_sp, &SettingsDialogBase::btn_remove_spClick);
    OnClicked(btn_edit, &SettingsDialogBase::btn_editClick);
}

int SettingsDialogBase::DimentionIndex() const {
    return rg_dimention_items->checkedId();
}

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

void SettingsDialogBase::ReloadIndicators() {
    platform::DataSet& q = DM->q_sp;
    q.Close();
    q.SetParam(QStringLiteral("prm_comp_name"), CompName);
    q.Open();
    zvkDBGrid1->Refresh();
    q.Locate(QStringLiteral("id"), CurrentSpId);
    zvkDBGrid1->SyncCurrentRow();
}

std::vector<SettingsDialogBase::BoxSetting> SettingsDialogBase::BoxSettings() const {
    const Settings& s = settings_;
    std::vector<BoxSetting> boxes = {
        {cbFullHour, s.fullHour}, {cbTitle, s.title}, {cbStairs, s.stairs}, {cbMarks, s.marks}};
    for (const BoxSetting& own : OwnBoxSettings()) {
        boxes.push_back(own);
    }
    // The legend box before the corridor box: a corridor switched off
    // unticks it.
    for (const BoxSetting& b :
         {BoxSetting{cbAutoRefresh, s.autoRefresh}, BoxSetting{cb_legend_name, s.legendName},
          BoxSetting{cb_show_corridor_in_legend, s.corridorInLegend},
          BoxSetting{cb_show_corridor, s.showCorridor}, BoxSetting{cb_show_rd, s.showRD}}) {
        boxes.push_back(b);
    }
    return boxes;
}

void SettingsDialogBase::FormShow() {
    ReloadIndicators();
    settingsChanged_ = false;
    SpinEdit1->SetValue(*settings_.refreshTime);
    SpinEdit2->SetValue(*settings_.slideShowTime);
    SetDimentionIndex(*settings_.dimention);
    for (const BoxSetting& b : BoxSettings()) {
        b.box->setChecked(*b.setting);
    }
    // The handlers ran for the boxes that changed; these two also for the
    // boxes that kept their state.
    cb_show_corridorClick();
    cbAutoRefreshClick();
    ShowOwnSettings();
}

void SettingsDialogBase::cbAutoRefreshClick() {
    const bool on = cbAutoRefresh->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, SpinEdit1, Label2}) {
        w->setEnabled(on);
    }
}

void SettingsDialogBase::cb_show_corridorClick() {
    const bool on = cb_show_corridor->isChecked();
    cb_show_corridor_in_legend->setEnabled(on);
    if (!on) {
        cb_show_corridor_in_legend->setChecked(false);
    }
}

void SettingsDialogBase::StoreControls() {
    for (const BoxSetting& b : BoxSettings()) {
        *b.setting = b.box->isChecked();
    }
    *settings_.refreshTime = SpinEdit1->Value();
    *settings_.slideShowTime = SpinEdit2->Value();
    *settings_.dimention = DimentionIndex();
    StoreOwnSettings();
}

void SettingsDialogBase::btn_okClick() {
    if (!CanApply()) {
        return;
    }
    platform::DataSet& q = DM->q_sp;
    zvkDBGrid1->UpdateData();
    if (q.CurrentState() == platform::DataSet::State::Edit) {
        try {
            q.Post();
        } catch (const std::exception& e) {
            platform::ShowMessage(platform::ErrorText(e));
            return;
        }
    }
    settingsChanged_ = true;
    StoreControls();
    accept();
}

void SettingsDialogBase::btn_cancelClick() {
    reject();
}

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

void SettingsDialogBase::btn_remove_spClick() {
    platform::DataSet& q = DM->q_sp;
    if (q.RecordCount() == 0 || !ConfirmRemove()) {
        return;
    }
    TReferenceStore(TDM::kReferenceConnection).DeleteListedIndicator(q);
    zvkDBGrid1->Refresh();
}

}  // namespace dialogs
