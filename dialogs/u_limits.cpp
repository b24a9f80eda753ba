/*
 * Dialog for the hourly ППП and РД values of one indicator and one day. The indicator is the
 * current row of DM->q_sp, mirrored in the combo, and the day is DP's date. Changing either
 * re-opens Limits for that pair through ReopenLimits, and the grid is re-read when it finishes.
 * Filling, copying and workbook import write through TLimitsDay and then re-read the grid. At each
 * showing the settings page and the four global coordinates are loaded from program::Current(). OK
 * posts the grid and writes the settings back, while Cancel discards the open editor.
 */
#include "u_limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/core/hour_key.h"
#include "common/core/program_state.h"
#include "common/u_dm.h"
#include "hourly_import_ui.h"
#include "platform/core/errors.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "platform/file_edit.h"
#include "platform/handlers.h"
#include "platform/messages.h"
#include "zvkDBGrid.h"

using namespace common;

namespace dialogs {

// The four coordinates are 0 until the first FormShow copies them from the settings.
int ColumnPPP = 0;
int RowPPP = 0;
int ColumnRD = 0;
int RowRD = 0;
Tf_limits* f_limits = nullptr;

namespace {

// Throws when no program state is set, so FormShow and btn_okClick stop before touching any field.
program::ProgramState& Program() {
    program::ProgramState* state = program::Current();
    if (state == nullptr) {
        throw platform::Error(QStringLiteral("Программа не передала дату и настройки диалогу."));
    }
    return *state;
}

QString ColumnTitle(const QString& column) {
    // Any column other than kPppColumn is titled "РД".
    return column == TLimitsDay::kPppColumn ? QStringLiteral("ППП") : QStringLiteral("РД");
}

// Re-reads the grid when it goes out of scope, also after an error: the grid
// never shows rows of a data set that was closed or changed under it.
class GridRefresh {
  public:
    explicit GridRefresh(TzvkDBGrid* grid) : grid_(grid) {}
    ~GridRefresh() { grid_->Refresh(); }
    GridRefresh(const GridRefresh&) = delete;
    GridRefresh& operator=(const GridRefresh&) = delete;

  private:
    // Not owned; the grid must outlive the guard, which is only ever a local inside this form's
    // methods.
    TzvkDBGrid* grid_;
};

}  // namespace

Tf_limits::Tf_limits(QWidget* parent)
    : ModalForm(parent, false), Limits(TDM::kReferenceConnection) {
    setObjectName(QStringLiteral("f_limits"));
    setWindowTitle(QStringLiteral("Ввод плановых величин"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);  // flat pages
    PageControl1->addTab(CreatePlanPage(), QStringLiteral("Ввод лимитов"));
    PageControl1->addTab(CreateSettingsPage(), QStringLiteral("Настройки"));
    btn_ok = FlatButton(this, QStringLiteral("btn_ok"), QStringLiteral("Применить"),
                        QStyle::SP_DialogApplyButton);
    btn_cancel = FlatButton(this, QStringLiteral("btn_cancel"), QStringLiteral("Отмена"),
                            QStyle::SP_DialogCancelButton);
    CancelOnEscape(btn_cancel);
    // OD is the file dialog that OpenExcelFile hands to ChooseImportWorkbook.
    OD = NewWorkbookFileDialog(this);
    platform::KeepWithinScreen(OD);

    auto* layout = new QVBoxLayout;
    layout->addWidget(PageControl1, 1);
    layout->addLayout(ButtonRow(btn_ok, btn_cancel));
    // 400 × 680, or larger where the grid asks for room for the day's 24 hours.
    ScrollingBody(layout, QSize(290, 680), QSize(400, 680));
    // Must run after both pages are built, since it connects to widgets they create.
    ConnectHandlers();
    // FormCreate
    ExcelLcid = kExcelLcid;
    // The day's buttons start enabled only when DM exists and q_sp already has a current row.
    EnableDayOperations();
}

QWidget* Tf_limits::CreatePlanPage() {
    auto* page = new QWidget(this);
    DP = new platform::DateEdit(page);
    DP->setObjectName(QStringLiteral("DP"));
    btn_load_yeasterday =
        FlatButton(page, QStringLiteral("btn_load_yeasterday"), QString(), QStyle::SP_ArrowLeft);
    btn_load_yeasterday->setToolTip(QStringLiteral("Скопировать с предыдущего дня"));
    btn_load_week_ago = FlatButton(page, QStringLiteral("btn_load_week_ago"), QString(),
                                   QStyle::SP_MediaSeekBackward);
    btn_load_week_ago->setToolTip(QStringLiteral("Скопировать с предыдущей недели"));
    DBLookupComboBox1 = new QComboBox(page);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    btn_load_ppp = FlatButton(page, QStringLiteral("btn_load_ppp"), QStringLiteral("  ППП "),
                              QStyle::SP_DialogOpenButton);
    btn_load_rd = FlatButton(page, QStringLiteral("btn_load_rd"), QStringLiteral("  РД  "),
                             QStyle::SP_DialogOpenButton);
    e_val_ppp = new QLineEdit(QStringLiteral("0"), page);
    e_val_ppp->setObjectName(QStringLiteral("e_val_ppp"));
    e_val_rd = new QLineEdit(QStringLiteral("0"), page);
    e_val_rd->setObjectName(QStringLiteral("e_val_rd"));
    btn_fill_ppp =
        FlatButton(page, QStringLiteral("btn_fill_ppp"), QString(), QStyle::SP_ArrowDown);
    btn_fill_ppp->setToolTip(QStringLiteral("ППП"));
    btn_fill_rd = FlatButton(page, QStringLiteral("btn_fill_rd"), QString(), QStyle::SP_ArrowDown);
    btn_fill_rd->setToolTip(QStringLiteral("РД"));

    DBGrid1 = new TzvkDBGrid(page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Both value columns are numeric and 78 wide; the hour interval column comes first.
    TzvkColumn ppp(TLimitsDay::kPppColumn, QStringLiteral("ППП, кВт"), 78);
    ppp.Numeric = true;
    TzvkColumn rd(TLimitsDay::kRdColumn, QStringLiteral("РД, кВт"), 78);
    rd.Numeric = true;
    // The grid edits Limits.q_limits directly, so whatever ReopenLimits or a write leaves in that
    // data set is what the grid shows.
    DBGrid1->SetDataSet(&Limits.q_limits, {HourIntervalColumn(), ppp, rd});
    FitDayGrid(DBGrid1);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(InputLabel(QStringLiteral("Дата"), page));
    dateRow->addWidget(DP);
    dateRow->addWidget(btn_load_yeasterday);
    dateRow->addWidget(btn_load_week_ago);
    dateRow->addStretch(1);
    auto* loadRow = new QHBoxLayout;
    loadRow->addWidget(InputLabel(QStringLiteral("Загрузить из файла"), page));
    loadRow->addWidget(btn_load_ppp);
    loadRow->addWidget(btn_load_rd);
    loadRow->addStretch(1);
    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(e_val_ppp);
    fillRow->addWidget(btn_fill_ppp);
    fillRow->addWidget(e_val_rd);
    fillRow->addWidget(btn_fill_rd);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(dateRow);
    layout->addWidget(InputLabel(QStringLiteral("Контролируемый суммарный показатель"), page));
    layout->addWidget(DBLookupComboBox1);
    layout->addLayout(loadRow);
    layout->addWidget(InputLabel(QStringLiteral("Заполнить значениями"), page));
    layout->addLayout(fillRow);
    layout->addWidget(DBGrid1, 1);
    return page;
}

QWidget* Tf_limits::CreateSettingsPage() {
    auto* page = new QWidget(this);
    DirectoryEdit1 = new platform::DirectoryEdit(page);
    DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
    GroupBox1 = platform::BoldGroupBox(QStringLiteral("Координаты области загрузки"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Builds one coordinate box and stores its two new fields into the referenced members, so
    // e_column_ppp and the others are set before ConnectHandlers connects them.
    auto half = [this](const QString& title, const QString& column, const QString& row,
                       QLineEdit*& columnField, QLineEdit*& rowField) {
        QGroupBox* box = platform::BoldGroupBox(title, GroupBox1);
        columnField = NewCoordinateField(box, column);
        rowField = NewCoordinateField(box, row);
        auto* grid = new QGridLayout(box);
        grid->addWidget(InputLabel(QStringLiteral("Номер  столбца"), box), 0, 0);
        grid->addWidget(columnField, 0, 1);
        grid->addWidget(InputLabel(QStringLiteral("Номер строки"), box), 1, 0);
        grid->addWidget(rowField, 1, 1);
        return box;
    };
    auto* halves = new QHBoxLayout(GroupBox1);
    halves->addWidget(half(QStringLiteral("ППП"), QStringLiteral("e_column_ppp"),
                           QStringLiteral("e_row_ppp"), e_column_ppp, e_row_ppp));
    halves->addWidget(half(QStringLiteral("РД"), QStringLiteral("e_column_rd"),
                           QStringLiteral("e_row_rd"), e_column_rd, e_row_rd));
    cb_one_file_limit =
        new QCheckBox(QStringLiteral("Загружать одновременно из одного файла"), page);
    cb_one_file_limit->setObjectName(QStringLiteral("cb_one_file_limit"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(InputLabel(QStringLiteral("Директория файлов по умолчанию"), page));
    layout->addWidget(DirectoryEdit1);
    layout->addWidget(GroupBox1);
    layout->addWidget(cb_one_file_limit);
    layout->addStretch(1);
    return page;
}

void Tf_limits::ConnectHandlers() {
    using platform::ConnectHandler;
    using Button = QToolButton;
    ConnectHandler(DP, &QDateEdit::dateChanged, this, &Tf_limits::DPChange);
    ConnectHandler(DBLookupComboBox1, &QComboBox::activated, this,
                   &Tf_limits::DBLookupComboBox1Click);
    connect(DBGrid1, &TzvkDBGrid::keyPress, this,
            [this](int key) { platform::RunHandler([this, key] { DBGrid1KeyPress(key); }); });
    ConnectHandler(btn_load_yeasterday, &Button::clicked, this,
                   &Tf_limits::btn_load_yeasterdayClick);
    ConnectHandler(btn_load_week_ago, &Button::clicked, this, &Tf_limits::btn_load_week_agoClick);
    ConnectHandler(btn_fill_ppp, &Button::clicked, this, &Tf_limits::btn_fill_pppClick);
    ConnectHandler(btn_fill_rd, &Button::clicked, this, &Tf_limits::btn_fill_rdClick);
    ConnectHandler(btn_load_ppp, &Button::clicked, this, &Tf_limits::btn_load_pppClick);
    ConnectHandler(btn_load_rd, &Button::clicked, this, &Tf_limits::btn_load_rdClick);
    ConnectHandler(e_column_ppp, &QLineEdit::textChanged, this, &Tf_limits::e_column_pppChange);
    ConnectHandler(e_row_ppp, &QLineEdit::textChanged, this, &Tf_limits::e_row_pppChange);
    ConnectHandler(e_column_rd, &QLineEdit::textChanged, this, &Tf_limits::e_column_rdChange);
    ConnectHandler(e_row_rd, &QLineEdit::textChanged, this, &Tf_limits::e_row_rdChange);
    ConnectHandler(btn_ok, &Button::clicked, this, &Tf_limits::btn_okClick);
    ConnectHandler(btn_cancel, &Button::clicked, this, &Tf_limits::btn_cancelClick);
}

// ---- the indicator and the day ----------------------------------------------

bool Tf_limits::HasIndicator() const {
    const platform::DataSet& q = DM->q_sp;
    // An indicator exists only while q_sp is open and not past its last row.
    return q.Active() && !q.Eof();
}

int Tf_limits::IndicatorId() const {
    // 0 stands for "no indicator"; callers that write first call RequireIndicator.
    return HasIndicator() ? DM->q_sp.Field(QStringLiteral("id")).toInt() : 0;
}

void Tf_limits::RequireIndicator() const {
    if (!HasIndicator()) {
        throw platform::Error(QStringLiteral("Не выбран контролируемый суммарный показатель."));
    }
}

QDateTime Tf_limits::HourKey(int h) const {
    return ::HourKey(DP->date(), h);
}

void Tf_limits::EnableDayOperations() {
    // DM may be null here; then every day operation is disabled.
    const bool on = DM != nullptr && HasIndicator();
    for (QToolButton* b : {btn_load_yeasterday, btn_load_week_ago, btn_load_ppp, btn_load_rd,
                           btn_fill_ppp, btn_fill_rd}) {
        b->setEnabled(on);
    }
}

void Tf_limits::ListIndicators() {
    // Signals stay blocked while the list is cleared and refilled, so the rebuild reaches no
    // listener.
    QSignalBlocker blocker(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    const platform::DataSet& q = DM->q_sp;
    if (!q.Active()) {
        return;
    }
    const int id = q.FieldIndex(QStringLiteral("id"));
    const int name = q.FieldIndex(QStringLiteral("idname"));
    for (int row = 0; row < q.RecordCount(); ++row) {
        // Items follow q_sp's row order with the id as data, so a combo index is also a q_sp row,
        // as MoveTo in DBLookupComboBox1Click relies on.
        DBLookupComboBox1->addItem(q.Value(row, name).toString(), q.Value(row, id).toInt());
    }
}

void Tf_limits::ReopenLimits() {
    // The guard refreshes the grid on both exits, including after closing the data set.
    GridRefresh refresh(DBGrid1);
    if (!HasIndicator()) {
        // Without an indicator the grid's data set is closed, so the grid shows no rows.
        Limits.q_limits.Close();
        return;
    }
    Limits.Reopen(IndicatorId(), DP->date());
}

void Tf_limits::FormShow() {
    DP->setDate(Program().SelectedDate());  // a change re-reads the grid

    // One step down the indicator list from the indicator chosen last time.
    DM->q_sp.First();
    ListIndicators();
    QList<int> ids;
    for (int i = 0; i < DBLookupComboBox1->count(); ++i) {
        ids << DBLookupComboBox1->itemData(i).toInt();
    }
    // When the index is -1, the combo shows no item, Click is not called, and q_sp stays on its
    // first row.
    const int index = NextIndicatorIndex(ids, chosenId_);
    DBLookupComboBox1->setCurrentIndex(index);
    if (index >= 0) {
        // setCurrentIndex does not emit activated, so the handler is called directly to record
        // chosenId_, move q_sp and re-read the grid.
        DBLookupComboBox1Click();
    }
    EnableDayOperations();
    // Also needed when the date did not change, because then DP emits nothing and the grid would
    // keep the previous showing's rows.
    ReopenLimits();

    const program::PlanInputSettings s = Program().PlanSettings();
    // The settings hold pointers into the stored values; these lines only read through them, while
    // btn_okClick writes through the same pointers.
    DirectoryEdit1->setText(*s.limitsDirectory);
    e_column_ppp->setText(QString::number(*s.limitColumnNumber));
    e_row_ppp->setText(QString::number(*s.limitRowNumber));
    e_column_rd->setText(QString::number(*s.limitRdColumnNumber));
    e_row_rd->setText(QString::number(*s.limitRdRowNumber));
    cb_one_file_limit->setChecked(*s.oneFileLimit);
    // The globals are seeded from the settings themselves, not parsed back from the fields.
    ColumnPPP = *s.limitColumnNumber;
    RowPPP = *s.limitRowNumber;
    ColumnRD = *s.limitRdColumnNumber;
    RowRD = *s.limitRdRowNumber;
}

void Tf_limits::DPChange() {
    ReopenLimits();
}

void Tf_limits::DBLookupComboBox1Click() {
    const int index = DBLookupComboBox1->currentIndex();
    // The index is -1 when the list is empty; then neither the chosen id nor q_sp changes.
    if (index < 0) {
        return;
    }
    chosenId_ = DBLookupComboBox1->itemData(index).toInt();
    // Moves q_sp to the same row as the combo index, which relies on ListIndicators keeping q_sp's
    // order.
    DM->q_sp.MoveTo(index);
    EnableDayOperations();
    ReopenLimits();
}

// ---- the grid ---------------------------------------------------------------

void Tf_limits::DBGrid1KeyPress(int key) {
    // Enter moves the grid's cursor down through q_limits.
    EnterMovesDown(DBGrid1, Limits.q_limits, key);
}

// ---- fill and copy ----------------------------------------------------------

void Tf_limits::FillColumn(const QString& column, const QVariant& value) {
    RequireIndicator();
    // The grid is not re-read here; the two fill buttons do that afterwards.
    Limits.FillColumn(IndicatorId(), DP->date(), column, value);
}

void Tf_limits::btn_fill_pppClick() {
    // RequireFillValue runs as the argument, so a bad value is reported before the indicator is
    // checked.
    FillColumn(TLimitsDay::kPppColumn, RequireFillValue(e_val_ppp->text()));
    ReopenLimits();
}

void Tf_limits::btn_fill_rdClick() {
    FillColumn(TLimitsDay::kRdColumn, RequireFillValue(e_val_rd->text()));
    ReopenLimits();
}

void Tf_limits::CopyFromDay(const QDate& source) {
    RequireIndicator();
    GridRefresh refresh(DBGrid1);  // the grid shows the copy once it is done
    Limits.CopyFromDay(IndicatorId(), DP->date(), source);
}

void Tf_limits::btn_load_yeasterdayClick() {
    // The day before DP's date; the other button uses -7, the same weekday one week earlier.
    CopyFromDay(DP->date().addDays(-1));
}

void Tf_limits::btn_load_week_agoClick() {
    CopyFromDay(DP->date().addDays(-7));
}

// ---- import -----------------------------------------------------------------

bool Tf_limits::OpenExcelFile() {
    // False when no workbook was opened; ImportFromFile then does nothing.
    return ChooseImportWorkbook(OD, DirectoryEdit1->text(), EA, ExcelLcid);
}

QString Tf_limits::LoadColumnFromExcel(const QString& column, int firstColumn, int firstRow) {
    RequireIndicator();
    const int id = IndicatorId();
    const QDate day = DP->date();
    HourlyImportSteps steps;
    // The steps capture id, day and column by reference, so they are valid only during the
    // ImportBlock call below.
    steps.fillZero = [&](const QList<int>& kept) { Limits.FillColumn(id, day, column, 0.0, kept); };
    // Each hour's value is written into `column` of the day for the fixed indicator id.
    steps.writeHour = [&](int hour, const QVariant& value) {
        Limits.UpdateHour(id, day, column, hour, value);
    };
    steps.reread = [&] {
        ReopenLimits();
        DBGrid1->viewport()->repaint();  // each hour shows as it arrives
    };
    return ImportBlock(ColumnTitle(column), steps, firstColumn, firstRow);
}

void Tf_limits::ImportFromFile(bool pppFirst) {
    if (!OpenExcelFile()) {
        return;
    }
    // The guard quits the workbook instance on every way out of the block imports, including an
    // exception.
    const ImportWorkbookQuit quit(EA, ExcelLcid);  // however the blocks end
    struct Block {
        QString column;
        int firstColumn;
        int firstRow;
    };
    const Block ppp{TLimitsDay::kPppColumn, ColumnPPP, RowPPP};
    const Block rd{TLimitsDay::kRdColumn, ColumnRD, RowRD};
    // The РД button, for instance, imports РД from (ColumnRD, RowRD) first and ППП second only
    // when the box is ticked.
    const Block& first = pppFirst ? ppp : rd;
    const Block& second = pppFirst ? rd : ppp;
    // Each block is imported (or kept) by itself; the user hears of both at
    // once.
    QStringList messages{LoadColumnFromExcel(first.column, first.firstColumn, first.firstRow)};
    // The box as it stands decides, not the stored setting.
    if (cb_one_file_limit->isChecked()) {
        messages << LoadColumnFromExcel(second.column, second.firstColumn, second.firstRow);
    }
    // Both blocks' messages go out in one call, after all imports have ended.
    ShowImportMessages(messages);
}

void Tf_limits::btn_load_pppClick() {
    ImportFromFile(true);
}

void Tf_limits::btn_load_rdClick() {
    ImportFromFile(false);
}

// ---- settings page ----------------------------------------------------------

void Tf_limits::e_column_pppChange() {
    // Each coordinate field keeps its global up to date as it is typed, so an import reads the
    // values shown, not the saved ones.
    CoordinateFieldChange(e_column_ppp, ColumnPPP);
}

void Tf_limits::e_row_pppChange() {
    CoordinateFieldChange(e_row_ppp, RowPPP);
}

void Tf_limits::e_column_rdChange() {
    CoordinateFieldChange(e_column_rd, ColumnRD);
}

void Tf_limits::e_row_rdChange() {
    CoordinateFieldChange(e_row_rd, RowRD);
}

// ---- OK and Cancel ----------------------------------------------------------

void Tf_limits::btn_okClick() {
    // The open editor's text is put into the current row, and an edited row is posted before the
    // settings are saved.
    DBGrid1->UpdateData();
    if (Limits.q_limits.CurrentState() == platform::DataSet::State::Edit) {
        Limits.q_limits.Post();
    }
    const program::PlanInputSettings s = Program().PlanSettings();
    *s.limitsDirectory = DirectoryEdit1->text();
    *s.oneFileLimit = cb_one_file_limit->isChecked();
    // Each coordinate field is paired with the stored setting it writes to, checked in this order.
    const std::pair<QLineEdit*, int*> coordinates[] = {{e_column_ppp, s.limitColumnNumber},
                                                       {e_row_ppp, s.limitRowNumber},
                                                       {e_column_rd, s.limitRdColumnNumber},
                                                       {e_row_rd, s.limitRdRowNumber}};
    for (const auto& [field, setting] : coordinates) {
        bool ok = false;
        // The text is trimmed before parsing, so " 5 " gives 5, while "5a" or an empty field
        // fails.
        const int value = field->text().trimmed().toInt(&ok);
        if (!ok) {
            platform::ShowMessage(QStringLiteral("Неверный формат кординат области загрузки"));
            // The dialog stays open. The directory, the box and any coordinates checked before the
            // failing one are already written.
            return;
        }
        *setting = value;
    }
    accept();
}

void Tf_limits::btn_cancelClick() {
    // What the open editor holds is dropped, not put into the row (nor
    // refused) when the editor loses the focus.
    DBGrid1->CancelEditor();
    // The dialog is closed as rejected; settings edited on the settings page are not saved.
    reject();
}

}  // namespace dialogs
