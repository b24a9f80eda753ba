/*
 * Edits a day's hourly temperatures through TTemperatureDay: the date edit picks the day, the grid
 * edits q_temperature, the fill button writes one value into every hour and the import writes 24
 * values from a workbook. FormShow puts the date and the stored settings into the controls and
 * copies the stored coordinates into TempColumn and TempRow, which the coordinate fields then
 * track and the import reads. OK posts a pending grid edit, then takes over the display and import
 * settings only if both coordinates parse as whole numbers; Cancel drops the open editor's text.
 */
#include "u_temperature.h"

#include <QCheckBox>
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
#include "dialogs/hourly_import_ui.h"
#include "dialogs/zvkDBGrid.h"
#include "hourly/core/u_config.h"
#include "platform/core/errors.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "platform/file_edit.h"
#include "platform/handlers.h"
#include "platform/messages.h"

using namespace dialogs;

using namespace common;

namespace hourly {

int TempColumn = 0;
int TempRow = 0;
Tf_temperature* f_temperature = nullptr;

namespace {

// The day comes from the program's current state; with no state the error propagates up through
// FormShow rather than leaving an arbitrary day shown.
QDate SelectedDate() {
    program::ProgramState* state = program::Current();
    if (state == nullptr) {
        throw platform::Error(QStringLiteral("Программа не передала дату диалогу."));
    }
    return state->SelectedDate();
}

}  // namespace

Tf_temperature::Tf_temperature(QWidget* parent)
    : ModalForm(parent, false), Temperatures(TDM::kReferenceConnection) {
    setObjectName(QStringLiteral("f_temperature"));
    setWindowTitle(QStringLiteral("Ввод температуры "));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);  // flat pages
    PageControl1->addTab(CreateInputPage(), QStringLiteral("Ввод температуры"));
    PageControl1->addTab(CreateSettingsPage(), QStringLiteral("Настройки"));
    BitBtn1 = FlatButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Применить"),
                         QStyle::SP_DialogApplyButton);
    BitBtn2 = FlatButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Отмена"),
                         QStyle::SP_DialogCancelButton);
    CancelOnEscape(BitBtn2);
    // The workbook chooser is kept within the screen.
    OD = NewWorkbookFileDialog(this);
    platform::KeepWithinScreen(OD);

    auto* layout = new QVBoxLayout;
    layout->addWidget(PageControl1, 1);
    layout->addLayout(ButtonRow(BitBtn1, BitBtn2));
    // 330 × 649, or larger where the grid asks for room for the day's 24 hours.
    ScrollingBody(layout, QSize(290, 649), QSize(330, 649));
    ConnectHandlers();
    // FormCreate
    ExcelLcid = kExcelLcid;
}

QWidget* Tf_temperature::CreateInputPage() {
    auto* page = new QWidget(this);
    DP = new platform::DateEdit(page);
    DP->setObjectName(QStringLiteral("DP"));
    SpeedButton1 =
        FlatButton(page, QStringLiteral("SpeedButton1"), QStringLiteral("Загрузить из файла     "),
                   QStyle::SP_DialogOpenButton);
    // Starts at "0", so filling without typing writes zero into every hour.
    Edit1 = new QLineEdit(QStringLiteral("0"), page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton2 = FlatButton(page, QStringLiteral("SpeedButton2"),
                              QStringLiteral("Заполнить значениями"), QStyle::SP_ArrowDown);

    DBGrid1 = new TzvkDBGrid(page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // A numeric column of width 100 bound to the "temperature" field, shown after the
    // hour-interval column.
    TzvkColumn temperature(QStringLiteral("temperature"), QStringLiteral("Температура, С"), 100);
    temperature.Numeric = true;
    DBGrid1->SetDataSet(&Temperatures.q_temperature, {HourIntervalColumn(), temperature});
    FitDayGrid(DBGrid1);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(InputLabel(QStringLiteral("Дата"), page));
    dateRow->addWidget(DP);
    dateRow->addStretch(1);
    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(Edit1);
    fillRow->addWidget(SpeedButton2);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(dateRow);
    layout->addWidget(SpeedButton1);
    layout->addLayout(fillRow);
    layout->addWidget(DBGrid1, 1);
    return page;
}

QWidget* Tf_temperature::CreateSettingsPage() {
    auto* page = new QWidget(this);
    cbTemperature = new QCheckBox(QStringLiteral("Отображать график температуры"), page);
    cbTemperature->setObjectName(QStringLiteral("cbTemperature"));
    DirectoryEdit1 = new platform::DirectoryEdit(page);
    DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
    GroupBox1 = platform::BoldGroupBox(QStringLiteral("Координаты области загрузки"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    e_column = NewCoordinateField(GroupBox1, QStringLiteral("e_column"));
    e_row = NewCoordinateField(GroupBox1, QStringLiteral("e_row"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(InputLabel(QStringLiteral("Номер  столбца"), GroupBox1), 0, 0);
    grid->addWidget(e_column, 0, 1);
    grid->addWidget(InputLabel(QStringLiteral("Номер строки"), GroupBox1), 1, 0);
    grid->addWidget(e_row, 1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(cbTemperature);
    layout->addWidget(InputLabel(QStringLiteral("Директория файлов по умолчанию"), page));
    layout->addWidget(DirectoryEdit1);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    return page;
}

void Tf_temperature::ConnectHandlers() {
    using platform::ConnectHandler;
    using Button = QToolButton;
    ConnectHandler(DP, &QDateEdit::dateChanged, this, &Tf_temperature::DPChange);
    // The key signal carries the key code, so the handler is connected by hand and run through
    // RunHandler with that code.
    connect(DBGrid1, &TzvkDBGrid::keyPress, this,
            [this](int key) { platform::RunHandler([this, key] { DBGrid1KeyPress(key); }); });
    ConnectHandler(SpeedButton1, &Button::clicked, this, &Tf_temperature::SpeedButton1Click);
    ConnectHandler(SpeedButton2, &Button::clicked, this, &Tf_temperature::SpeedButton2Click);
    ConnectHandler(e_column, &QLineEdit::textChanged, this, &Tf_temperature::e_columnChange);
    ConnectHandler(e_row, &QLineEdit::textChanged, this, &Tf_temperature::e_rowChange);
    ConnectHandler(BitBtn1, &Button::clicked, this, &Tf_temperature::BitBtn1Click);
    ConnectHandler(BitBtn2, &Button::clicked, this, &Tf_temperature::BitBtn2Click);
}

// ---- the day -----------------------------------------------------------------

QDateTime Tf_temperature::HourKey(int h) const {
    // Delegates to the shared HourKey with the date shown in DP.
    return ::HourKey(DP->date(), h);
}

void Tf_temperature::ReopenTemperature() {
    // Only std::exception is caught; anything else thrown by the read passes to the caller.
    try {
        Temperatures.Reopen(DP->date());
    } catch (const std::exception&) {
        // A failed read leaves the grid empty; nothing is said.
    }
    // The grid is refreshed even after a failed read, so it shows whatever the read left.
    DBGrid1->Refresh();
}

void Tf_temperature::FormShow() {
    // dateChanged fires only when the date really differs; the explicit reopen below re-reads the
    // grid when the selected day equals the one already shown.
    DP->setDate(SelectedDate());  // a change re-reads the grid
    cbTemperature->setChecked(DrawTemperature);
    DirectoryEdit1->setText(TemperatureDirectory);
    e_column->setText(QString::number(TempColumnNumber));
    e_row->setText(QString::number(TempRowNumber));
    ReopenTemperature();
    // Assigned after the fields were set, so the working copies equal the stored settings whatever
    // the fields' change handlers did with the new text.
    TempColumn = TempColumnNumber;
    TempRow = TempRowNumber;
}

void Tf_temperature::DPChange() {
    ReopenTemperature();
}

// ---- the grid ---------------------------------------------------------------

void Tf_temperature::DBGrid1KeyPress(int key) {
    EnterMovesDown(DBGrid1, Temperatures.q_temperature, key);
}

// ---- fill and import --------------------------------------------------------

void Tf_temperature::FillTemperature(double value) {
    // Writes straight to the day's storage; callers re-read the grid themselves.
    Temperatures.Fill(DP->date(), value);
}

void Tf_temperature::SpeedButton2Click() {
    // The value is parsed from Edit1 before anything is written, and the grid is re-read because
    // FillTemperature leaves that to its caller.
    FillTemperature(RequireFillValue(Edit1->text()));
    ReopenTemperature();
}

void Tf_temperature::ImportFromFile() {
    // A false answer from the chooser ends the import with nothing written.
    if (!ChooseImportWorkbook(OD, DirectoryEdit1->text(), EA, ExcelLcid)) {
        return;
    }
    const ImportWorkbookQuit quit(EA, ExcelLcid);  // however the block ends
    // Fixed once, so every step below writes the same day even though the lambdas run later.
    const QDate day = DP->date();
    HourlyImportSteps steps;
    // The zero fill is passed the list of hours the import reports as kept.
    steps.fillZero = [&](const QList<int>& kept) { Temperatures.Fill(day, 0.0, kept); };
    steps.writeHour = [&](int hour, const QVariant& value) {
        Temperatures.UpdateHour(day, hour, value);
    };
    steps.reread = [&] {
        ReopenTemperature();
        DBGrid1->viewport()->repaint();  // each hour shows as it arrives
    };
    // The working copies are used, so coordinates typed on the settings page count for an import
    // even before OK stores them.
    ShowImportMessages({ImportBlock(QStringLiteral("температуры"), steps, TempColumn, TempRow)});
}

void Tf_temperature::SpeedButton1Click() {
    ImportFromFile();
}

// ---- settings page ----------------------------------------------------------

void Tf_temperature::e_columnChange() {
    // Each keystroke updates the working column that the import reads.
    CoordinateFieldChange(e_column, TempColumn);
}

void Tf_temperature::e_rowChange() {
    CoordinateFieldChange(e_row, TempRow);
}

// ---- OK and Cancel ----------------------------------------------------------

void Tf_temperature::BitBtn1Click() {
    // The open cell's text is moved into the data set first, so a value still being typed is
    // posted rather than lost.
    DBGrid1->UpdateData();
    platform::DataSet& q = Temperatures.q_temperature;
    if (q.CurrentState() == platform::DataSet::State::Edit) {
        q.Post();
    }
    // The display setting is taken over only together with the coordinates,
    // so that a refused OK changes no setting.
    bool columnOk = false;
    bool rowOk = false;
    // Trimmed first, so " 3 " gives 3; an empty field or "3a" fails the parse and stops OK. The
    // grid row was already posted by then.
    const int column = e_column->text().trimmed().toInt(&columnOk);
    const int row = e_row->text().trimmed().toInt(&rowOk);
    if (!columnOk || !rowOk) {
        platform::ShowMessage(QStringLiteral("Неверный формат кординат области загрузки"));
        return;
    }
    // Taken over only after both coordinates parsed, so a refused OK leaves all four settings as
    // they were.
    DrawTemperature = cbTemperature->isChecked();
    TemperatureDirectory = DirectoryEdit1->text();
    TempColumnNumber = column;
    TempRowNumber = row;
    accept();
}

void Tf_temperature::BitBtn2Click() {
    // What the open editor holds is dropped, not put into the row.
    DBGrid1->CancelEditor();
    reject();
}

}  // namespace hourly
