/*
 * Edits one indicator: its name, its allowed percent, whether it is shown at start, and the
 * feeders it sums. In add mode FormShow fills the controls with defaults and writes an indicator
 * at once under a new id. Otherwise it fills them from the current row of DM->q_sp.
 * LoadComposition then reads the feeders of CurrentSpId into ArrSostav and the grid. The feeder
 * buttons open f_incl and f_prop_fider, which share ArrSostav, SostavIndex and CurrentSpId, and
 * the grid is reloaded when either is accepted. OK updates the indicator, Cancel or the close box
 * in add mode deletes the one written at show, and every close ends in FormClose.
 */
#include "u_objects.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "common/u_dm.h"
#include "platform/core/errors.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "u_incl.h"
#include "u_prop_fider.h"

using namespace common;

namespace dialogs {

Tf_objects* f_objects = nullptr;

// store_ reads and writes through both the reference and the metering connection.
Tf_objects::Tf_objects(QWidget* parent)
    : ModalForm(parent, true), store_(TDM::kReferenceConnection, TDM::kMeteringConnection) {
    setObjectName(QStringLiteral("f_objects"));
    setWindowTitle(QStringLiteral("Объект"));
    QGroupBox* group = platform::BoldGroupBox(QStringLiteral("Контролируемый показатель"), this);

    e_name = new QLineEdit(group);
    e_name->setObjectName(QStringLiteral("e_name"));
    e_percent = new QLineEdit(group);
    e_percent->setObjectName(QStringLiteral("e_percent"));
    e_percent->setFixedWidth(40);
    cb_show_default = new QCheckBox(QStringLiteral("Отображать контролируемый показатель"), group);
    cb_show_default->setObjectName(QStringLiteral("cb_show_default"));
    SG = new QTableWidget(group);
    SG->setObjectName(QStringLiteral("SG"));
    SG->setColumnCount(3);
    SG->verticalHeader()->hide();
    SG->verticalHeader()->setDefaultSectionSize(19);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FitCompositionColumns();
    // Never narrower than its columns as designed, their titles whole.
    SG->setMinimumWidth(platform::GridSizeFor(SG, 0).width());
    btn_add_sp =
        FlatButton(group, QStringLiteral("btn_add_sp"), QString(), QStyle::SP_FileDialogNewFolder);
    btn_add_sp->setToolTip(QStringLiteral("Добавить объект"));
    btn_remove_sp =
        FlatButton(group, QStringLiteral("btn_remove_sp"), QString(), QStyle::SP_TrashIcon);
    btn_remove_sp->setToolTip(QStringLiteral("Удалить объект"));
    btn_edit =
        FlatButton(group, QStringLiteral("btn_edit"), QString(), QStyle::SP_FileDialogDetailedView);
    btn_edit->setToolTip(QStringLiteral("Изменить объект"));
    btn_ok =
        FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("OK"), QStyle::SP_DialogOkButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    CancelOnEscape(btn_cancel);

    for (QWidget* w : std::initializer_list<QWidget*>{e_name, e_percent, cb_show_default, SG}) {
        w->setFont(platform::RegularFont());
    }
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, group);
        l->setFont(platform::RegularFont());
        return l;
    };
    // Rows 0 to 4 span both columns; row 5 holds the grid in column 0 and the add, remove and edit
    // buttons in column 1.
    auto* grid = new QGridLayout(group);
    grid->addWidget(label(QStringLiteral("Наименование")), 0, 0, 1, 2);
    grid->addWidget(e_name, 1, 0, 1, 2);
    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(label(QStringLiteral("Допустимое отклонение, %")));
    percentRow->addWidget(e_percent);
    percentRow->addStretch(1);
    grid->addLayout(percentRow, 2, 0, 1, 2);
    grid->addWidget(cb_show_default, 3, 0, 1, 2);
    grid->addWidget(label(QStringLiteral("Состав контролируемого показателя")), 4, 0, 1, 2);
    grid->addWidget(SG, 5, 0);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(btn_add_sp);
    listButtons->addWidget(btn_remove_sp);
    listButtons->addWidget(btn_edit);
    listButtons->addStretch(1);
    grid->addLayout(listButtons, 5, 1);

    QHBoxLayout* buttons = ButtonRow(btn_ok, btn_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(460, 420);

    platform::ConnectHandler(btn_ok, &QToolButton::clicked, this, &Tf_objects::btn_okClick);
    platform::ConnectHandler(btn_cancel, &QToolButton::clicked, this, &Tf_objects::btn_cancelClick);
    platform::ConnectHandler(btn_add_sp, &QToolButton::clicked, this, &Tf_objects::btn_add_spClick);
    platform::ConnectHandler(btn_remove_sp, &QToolButton::clicked, this,
                             &Tf_objects::btn_remove_spClick);
    platform::ConnectHandler(btn_edit, &QToolButton::clicked, this, &Tf_objects::btn_editClick);
    platform::ConnectHandler(SG, &QTableWidget::cellDoubleClicked, this,
                             &Tf_objects::btn_editClick);
}

void Tf_objects::FormShow() {
    // Cleared first, so the flag only tells whether this showing wrote a new row.
    newRowInserted_ = false;
    ArrSostav.clear();  // a new showing starts at the first feeder
    if (AddMode) {
        CurrentSpId = store_.NewIndicatorId();
        e_name->clear();
        cb_show_default->setChecked(true);
        e_percent->setText(QStringLiteral("2"));
        // The indicator is written at once with the defaults (percent 2, shown at start); OK later
        // updates it, and Cancel or the close box deletes it.
        newRowInserted_ = InsertIndicator();
    } else {
        platform::DataSet& q = DM->q_sp;
        // With no current row the fields come up empty, the id is 0 and the box is off;
        // show_default counts as checked only when it is 1.
        const bool hasRow = q.Active() && !q.Eof();
        CurrentSpId = hasRow ? q.Field(QStringLiteral("id")).toInt() : 0;
        e_name->setText(hasRow ? q.Field(QStringLiteral("idname")).toString() : QString());
        cb_show_default->setChecked(hasRow && q.Field(QStringLiteral("show_default")).toInt() == 1);
        e_percent->setText(hasRow ? q.Field(QStringLiteral("allow_percent")).toString()
                                  : QString());
    }
    // ArrSostav is empty here, so LoadComposition puts the cursor on the first row.
    LoadComposition();
}

QString Tf_objects::GetFeederName(int sybRnk, int nOb, int nFid) {
    return store_.FeederName(sybRnk, nOb, nFid);
}

namespace {

// A feeder is known by its three keys and its direction, and sum_znak is left out. A row whose
// sign was just changed in f_prop_fider is therefore still found and stays selected.
bool SameFeeder(const TSostav& a, const TSostav& b) {
    return a.syb_rnk == b.syb_rnk && a.n_ob == b.n_ob && a.n_fid == b.n_fid &&
           a.znak_po == b.znak_po;
}

}  // namespace

void Tf_objects::LoadComposition() {
    // The grid stays on the feeder the user was on; when it is gone, on the
    // row that took its place.
    const int lastRow = SG->currentRow();
    std::optional<TSostav> lastFeeder;
    if (lastRow >= 0 && lastRow < static_cast<int>(ArrSostav.size())) {
        lastFeeder = ArrSostav[static_cast<size_t>(lastRow)];
    }
    ArrSostav = store_.ReadComposition(DM->q_sostav_sp, CurrentSpId);
    const int n = static_cast<int>(ArrSostav.size());
    // clearContents keeps the header titles. At least one row stays, so an empty composition shows
    // a single blank row; the edit and remove handlers guard against it through ArrSostav.
    SG->clearContents();
    SG->setRowCount(std::max(n, 1));
    for (int i = 0; i < n; ++i) {
        const TSostav& s = ArrSostav[static_cast<size_t>(i)];
        SG->setItem(i, 0, new QTableWidgetItem(s.name));
        // A znak_po of 1 reads as intake and any other value as output; a sum_znak of 1 reads as
        // plus and any other value as minus.
        auto* direction = new QTableWidgetItem(s.znak_po == 1 ? QStringLiteral("прием")
                                                              : QStringLiteral("отдача"));
        direction->setTextAlignment(Qt::AlignCenter);
        SG->setItem(i, 1, direction);
        auto* sign =
            new QTableWidgetItem(s.sum_znak == 1 ? QStringLiteral("+") : QStringLiteral("-"));
        sign->setTextAlignment(Qt::AlignCenter);
        SG->setItem(i, 2, sign);
    }
    FitCompositionColumns();
    // A longer name widens the dialog, as far as the screen allows; beyond
    // that the grid scrolls.
    GrowWithinScreen(QSize(platform::GridSizeFor(SG, 0).width() - SG->width(), 0));
    // With no earlier feeder, as on a new showing, the first row becomes current.
    int row = 0;
    if (lastFeeder) {
        const auto found = std::find_if(ArrSostav.begin(), ArrSostav.end(), [&](const TSostav& s) {
            return SameFeeder(s, *lastFeeder);
        });
        // When the feeder is gone, the cursor stays at its old row, clamped to the new range.
        // Removing row 2 of three leaves n = 2 and selects row 1; with no feeders left the clamp
        // gives 0.
        row = found != ArrSostav.end() ? static_cast<int>(found - ArrSostav.begin())
                                       : std::clamp(lastRow, 0, std::max(n - 1, 0));
    }
    SG->setCurrentCell(row, 0);
}

void Tf_objects::FitCompositionColumns() {
    SG->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование"), QStringLiteral("Прием/отдача"), QStringLiteral("Знак")});
    platform::SetColumnWidthForContents(SG, 0, 250);
    platform::SetColumnWidthForContents(SG, 1, 100);
    platform::SetColumnWidthForContents(SG, 2, 30);
}

// compName comes from the shared CompName and showDefault is 1 or 0; the percent check runs before
// any write.
TIndicator Tf_objects::ShownIndicator() const {
    TIndicator indicator;
    indicator.id = CurrentSpId;
    indicator.idname = e_name->text();
    indicator.allowPercent =
        WholePercent(QStringLiteral("Допустимое отклонение, %"), e_percent->text());
    indicator.compName = CompName;
    indicator.showDefault = cb_show_default->isChecked() ? 1 : 0;
    return indicator;
}

// Only ReferenceWriteError is caught and shown; any other exception passes to the caller.
bool Tf_objects::Reported(const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const ReferenceWriteError& e) {
        platform::ShowMessage(e.text());
        return false;
    }
}

bool Tf_objects::InsertIndicator() {
    // ShownIndicator runs outside Reported, so a percent that is not a whole number throws to the
    // caller instead of returning false.
    const TIndicator indicator = ShownIndicator();
    return Reported([&] { store_.InsertIndicator(indicator); });
}

bool Tf_objects::UpdateIndicator() {
    const TIndicator indicator = ShownIndicator();
    return Reported([&] { store_.UpdateIndicator(indicator); });
}

bool Tf_objects::DeleteIndicator() {
    // On success the flag is cleared, so done does not delete the same indicator again after
    // btn_cancelClick has deleted it.
    const bool deleted = Reported([&] { store_.DeleteIndicator(CurrentSpId); });
    if (deleted) {
        newRowInserted_ = false;
    }
    return deleted;
}

void Tf_objects::btn_okClick() {
    // The check counts the rows of DM->q_sostav_sp, not ArrSostav, and the message keeps the
    // dialog open.
    if (DM->q_sostav_sp.RecordCount() == 0) {
        platform::ShowMessage(QStringLiteral(
            "В состав контролируемого показателя должен входить хотя бы один фидер"));
        return;
    }
    try {
        // A false result means the store's message was already shown, and the dialog stays open.
        if (!UpdateIndicator()) {
            return;
        }
    } catch (const platform::Error& e) {
        platform::ShowMessage(e.text());  // a percent that is not a whole number
        return;
    }
    newRowInserted_ = false;
    accept();
}

void Tf_objects::btn_cancelClick() {
    // In add mode the indicator written at show is deleted. That clears newRowInserted_, so done,
    // reached through reject, deletes nothing more.
    if (AddMode) {
        DeleteIndicator();
    }
    reject();
}

void Tf_objects::done(int result) {
    // Closed by its close box in add mode: the new indicator goes as with
    // Cancel, so that no stray empty indicator stays behind.
    if (result == QDialog::Rejected && AddMode && newRowInserted_) {
        DeleteIndicator();
    }
    // Runs on every close, accepted or not.
    FormClose();
    ModalForm::done(result);
}

void Tf_objects::FormClose() {
    DM->q_sostav_sp.Close();
}

void Tf_objects::btn_add_spClick() {
    if (f_incl->exec() == QDialog::Accepted) {
        LoadComposition();
    }
}

void Tf_objects::btn_editClick() {
    if (ArrSostav.empty()) {
        return;
    }
    // SostavIndex tells f_prop_fider which row to show; a current row of -1 becomes 0.
    SostavIndex = std::clamp(SG->currentRow(), 0, static_cast<int>(ArrSostav.size()) - 1);
    if (f_prop_fider->exec() == QDialog::Accepted) {
        LoadComposition();
    }
}

void Tf_objects::btn_remove_spClick() {
    if (DM->q_sostav_sp.RecordCount() == 0 || ArrSostav.empty()) {
        return;
    }
    const TSostav& s = ArrSostav[static_cast<size_t>(
        std::clamp(SG->currentRow(), 0, static_cast<int>(ArrSostav.size()) - 1))];
    // A failed removal shows its message and leaves the grid as it is. On success LoadComposition
    // moves the cursor to the row that took the removed feeder's place.
    if (!Reported([&] { store_.RemoveFeeder(CurrentSpId, s); })) {
        return;
    }
    LoadComposition();
}

}  // namespace dialogs
