/*
 * Widget-level tests of the plan input dialog Tf_limits, run over a real SQLite reference file.
 * The running program's state comes from a Program object registered as current. LimitsDialog
 * creates the global DM and the dialog for each test and drives it through its public widgets.
 * Showing takes the day, the settings and the next indicator. Fill, copy, typing and import write
 * rows that are checked directly in vemta_kvadrol. Imports are answered by a timer that finds the
 * modal file dialog and picks a fixture, and MessageCapture collects message boxes instead of
 * showing them. PlanMenu and PlanProgramStart check the main window: its menu item refreshes the
 * indicator windows on OK only, and starting and finishing the program creates and drops the
 * global dialog.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

#include "common/core/hour_key.h"
#include "common/core/u_excel.h"
#include "common/u_dm.h"
#include "dialogs/u_limits.h"
#include "dialogs/zvkDBGrid.h"
#include "hourly/Childwin.h"
#include "hourly/Main.h"
#include "hourly/Program.h"
#include "hourly/core/u_config.h"
#include "plan_rows.h"
#include "platform/core/compname.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/dataset_model.h"
#include "platform/date_edit.h"
#include "platform/file_edit.h"
#include "spreadsheet_fixtures.h"
#include "test_support.h"

using namespace dialogs;

using namespace common;

using namespace testing_support;
using platform::ExecSql;
using spreadsheet_fixtures::Fixture;

namespace {

const QDate kDay(2024, 3, 10);  // a Sunday
const QLocale kRussian(QLocale::Russian, QLocale::Russia);

using Value = PlanValue;
using Row = PlanRow;

// Reads through the dialog's own connection name, which SetUp opens on the sandbox file.
QMap<int, Row> DayRows(int id, const QDate& day) {
    return PlanDayRows(TDM::kReferenceConnection, id, day);
}

// Expected rows for all 24 hours. Comparing QMaps compares keys too, so a day with a missing or
// extra hour fails against it. An empty map is not equal to Uniform({}).
QMap<int, Row> Uniform(const Row& row) {
    QMap<int, Row> rows;
    for (int h = 1; h <= 24; ++h) {
        rows.insert(h, row);
    }
    return rows;
}

void Insert(int id, const QDate& day, int hour, const QVariant& ppp, const QVariant& rd) {
    InsertPlanRow(TDM::kReferenceConnection, id, PlanKey(day, hour), ppp, rd);
}

// The SQL in the tests changes vemta_sp behind the dataset's back. Reopening q_sp with the
// workstation name brings the list up to date and leaves out other workstations' indicators.
void RequeryIndicators() {
    DM->q_sp.Close();
    DM->q_sp.SetParam(QStringLiteral("prm_comp_name"), CompName);
    DM->q_sp.Open();
}

// Runs `driver` once the file dialog of an import is open (it must close it).
void WhenFileDialog(std::function<void(QFileDialog*)> driver) {
    // The poll function lives in a shared_ptr that it captures itself, so each singleShot can
    // schedule it again. It retries every 10 ms until a visible QFileDialog is the active modal
    // widget.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [driver, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible()) {
            driver(dialog);
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    // A zero timeout runs the first poll from the event loop. That happens once the caller's click
    // has entered the file dialog's modal loop.
    QTimer::singleShot(0, *poll);
}

// Chooses `file` of the fixture folder in the next file dialog.
void ChooseFile(const QString& file, QString* startFolder = nullptr,
                QStringList* filters = nullptr) {
    // The captured pointers are written while the caller's click is still running, so the caller's
    // locals are still alive.
    WhenFileDialog([=](QFileDialog* dialog) {
        if (startFolder != nullptr) {
            *startFolder = dialog->directory().absolutePath();
        }
        if (filters != nullptr) {
            *filters = dialog->nameFilters();
        }
        dialog->selectFile(Fixture(file));
        // selectFile leaves a name field that has the focus as it is.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            // The name field gets the full path as well. Otherwise a focused, empty field could
            // win over the selected file when the dialog is accepted.
            name->setText(Fixture(file));
        }
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog checks the choice
    });
}

// What a running program gives the dialog.
class Program : public PlanProgram {
  public:
    // The program's date is kDay, so the dialog's date picker shows the day the tests write.
    Program() { date = kDay; }
};

// The plan input on a reference file with the workstation's indicators 1
// "Завод", 2 "Город", 3 "Район" (and one of another workstation), created
// once as the program block creates it.
class LimitsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        QString error;
        ASSERT_TRUE(spreadsheet_fixtures::EnsureFixtures(&error)) << error.toStdString();
        // DM is created before the reference connection is opened and before the indicators are
        // queried. Its q_sp needs both.
        DM = new TDM();
        platform::OpenSqliteFile(TDM::kReferenceConnection, MakeReferenceFile(box));
        // Three indicators belong to this workstation and one to another. The other one must never
        // show up in the dialog's list.
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, :c, 1), "
                               "(2, 'Город', 3, :c, 0), (3, 'Район', 4, :c, 1), "
                               "(9, 'Чужой', 2, 'OTHER-WS', 1)"),
                {{QStringLiteral("c"), CompName}});
        RequeryIndicators();
        // The program's stored folder is the fixture folder, so the file dialogs open where the
        // workbooks are.
        folder = QFileInfo(Fixture(QStringLiteral("plan.xlsx"))).absolutePath();
        program.directory = folder;
        // The program is registered before the dialog is constructed. The dialog is stored both in
        // `dlg` and in the global f_limits.
        program::SetCurrent(&program);
        dlg = f_limits = new Tf_limits();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the dialog goes before the program
        // registration and DM it uses.
        delete dlg;
        f_limits = nullptr;
        program::SetCurrent(nullptr);
        delete DM;
        DM = nullptr;
        ExcelBook = platform::Workbook();
        ExcelSheet = platform::Worksheet();
        QLocale::setDefault(QLocale::c());
    }

    void Show() {
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    }
    void Cancel() { dlg->btn_cancel->click(); }
    void Choose(int index) {
        dlg->DBLookupComboBox1->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt emits only for user interaction.
        // The signal is emitted here to stand for a user's pick.
        emit dlg->DBLookupComboBox1->activated(index);
    }
    platform::DataSetModel* Model() const { return dlg->DBGrid1->Model(); }
    QString Cell(int row, int column) const {
        return Model()->index(row, column).data().toString();
    }
    QPoint Centre(int row, int column) const {
        return dlg->DBGrid1->visualRect(Model()->index(row, column)).center();
    }
    // Types into a cell as the keyboard does: the first key opens the editor.
    void TypeInto(int row, int column, const QString& text, bool enter) {
        dlg->DBGrid1->setFocus();
        dlg->DBGrid1->setCurrentIndex(Model()->index(row, column));
        QTest::keyClicks(dlg->DBGrid1, text.left(1));
        QWidget* editor = dlg->DBGrid1->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text.mid(1));
        if (enter) {
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }
    // The current q_sp record shows which indicator the dialog has moved the shared list to.
    int CurrentIndicator() const { return DM->q_sp.Field(QStringLiteral("id")).toInt(); }

    Sandbox box;
    MessageCapture messages;
    Program program;
    QString folder;
    Tf_limits* dlg = nullptr;
};

TEST_F(LimitsDialog, CaptionsAndControls) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Ввод плановых величин"));
    EXPECT_FALSE(dlg->HasCloseBox());
    EXPECT_EQ(dlg->minimumSize(), QSize(290, 680));
    EXPECT_EQ(dlg->ExcelLcid, 1024);
    ASSERT_EQ(dlg->PageControl1->count(), 2);
    EXPECT_EQ(dlg->PageControl1->tabText(0), QStringLiteral("Ввод лимитов"));
    EXPECT_EQ(dlg->PageControl1->tabText(1), QStringLiteral("Настройки"));
    EXPECT_EQ(dlg->DP->displayFormat(), QStringLiteral("dd.MM.yyyy"));

    const std::pair<QToolButton*, const char*> texts[] = {
        {dlg->btn_load_ppp, "  ППП "},
        {dlg->btn_load_rd, "  РД  "},
        {dlg->btn_ok, "Применить"},
        {dlg->btn_cancel, "Отмена"},
    };
    for (const auto& [button, text] : texts) {
        EXPECT_EQ(button->text(), QString::fromUtf8(text));
    }
    EXPECT_EQ(dlg->btn_load_yeasterday->toolTip(), QStringLiteral("Скопировать с предыдущего дня"));
    EXPECT_EQ(dlg->btn_load_week_ago->toolTip(), QStringLiteral("Скопировать с предыдущей недели"));
    // Every btn_ button is expected to take no focus, except the buttons that belong to
    // DirectoryEdit1 itself.
    for (QToolButton* b : dlg->findChildren<QToolButton*>()) {
        if (b->parent() != dlg->DirectoryEdit1 &&
            b->objectName().startsWith(QLatin1String("btn_"))) {
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
        }
    }
    QStringList labels;
    for (QLabel* l : dlg->findChildren<QLabel*>()) {
        labels << l->text();
    }
    for (const char* text : {"Дата", "Контролируемый суммарный показатель", "Загрузить из файла",
                             "Заполнить значениями", "Директория файлов по умолчанию",
                             "Номер  столбца", "Номер строки"}) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(dlg->e_val_ppp->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->e_val_rd->text(), QStringLiteral("0"));
    for (QLineEdit* e : {dlg->e_column_ppp, dlg->e_row_ppp, dlg->e_column_rd, dlg->e_row_rd}) {
        EXPECT_EQ(e->text(), QStringLiteral("1"));
        EXPECT_FALSE(e->font().bold());
    }
    EXPECT_EQ(dlg->GroupBox1->title(), QStringLiteral("Координаты области загрузки"));
    EXPECT_TRUE(dlg->GroupBox1->font().bold());
    QStringList halves;
    for (QGroupBox* g : dlg->GroupBox1->findChildren<QGroupBox*>()) {
        halves << g->title();
        EXPECT_TRUE(g->font().bold());
    }
    EXPECT_EQ(halves, (QStringList{QStringLiteral("ППП"), QStringLiteral("РД")}));
    EXPECT_EQ(dlg->cb_one_file_limit->text(),
              QStringLiteral("Загружать одновременно из одного файла"));

    const QStringList titles{QStringLiteral("Интервал"), QStringLiteral("ППП, кВт"),
                             QStringLiteral("РД, кВт")};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
    }
    EXPECT_EQ(dlg->OD->nameFilters(), QStringList{QStringLiteral("Файлы Excel (*.xlsx *.xls)")});
}

TEST_F(LimitsDialog, ShowTakesTheProgramsDayAndImportSettings) {
    // Zero and negative coordinates are copied unchanged to the fields and to the ColumnPPP,
    // RowPPP, ColumnRD and RowRD globals when the dialog is shown.
    program.directory = QStringLiteral("/data/plans");
    program.oneFile = true;
    program.column = 7;
    program.row = 12;
    program.rdColumn = 0;
    program.rdRow = -5;
    Show();
    EXPECT_EQ(dlg->DP->date(), kDay);
    EXPECT_EQ(dlg->DirectoryEdit1->text(), QStringLiteral("/data/plans"));
    EXPECT_TRUE(dlg->cb_one_file_limit->isChecked());
    EXPECT_EQ(dlg->e_column_ppp->text(), QStringLiteral("7"));
    EXPECT_EQ(dlg->e_row_ppp->text(), QStringLiteral("12"));
    EXPECT_EQ(dlg->e_column_rd->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->e_row_rd->text(), QStringLiteral("-5"));
    EXPECT_EQ((std::array{ColumnPPP, RowPPP, ColumnRD, RowRD}), (std::array{7, 12, 0, -5}));
    Cancel();

    // The next showing takes the program's state anew.
    program.date = kDay.addDays(3);
    program.column = 3;
    Show();
    EXPECT_EQ(dlg->DP->date(), kDay.addDays(3));
    EXPECT_EQ(ColumnPPP, 3);
}

TEST_F(LimitsDialog, EachShowingStepsOneIndicatorDownTheList) {
    // Indicators 2 and 3 get one row each, while indicator 1 has none. The grid's row count
    // therefore shows which indicator's day is loaded.
    Insert(2, kDay, 1, 22, QVariant());
    Insert(3, kDay, 1, 33, QVariant());
    struct Step {
        const char* name;
        int id;
    };
    // The fourth showing stays on "Район" because the last indicator in the list does not move
    // further.
    for (const Step& s : {Step{"Завод", 1}, Step{"Город", 2}, Step{"Район", 3}, Step{"Район", 3}}) {
        Show();
        EXPECT_EQ(dlg->DBLookupComboBox1->currentText(), QString::fromUtf8(s.name));
        EXPECT_EQ(CurrentIndicator(), s.id);
        EXPECT_EQ(Model()->rowCount(), s.id == 1 ? 0 : 1);  // the grid shows its rows
        Cancel();
    }
    EXPECT_EQ(dlg->DBLookupComboBox1->count(), 3);  // the other workstation's is not listed

    // The indicator chosen last is gone: the first one again.
    ExecSql(TDM::kReferenceConnection, QStringLiteral("delete from vemta_sp where id = 3"));
    RequeryIndicators();
    Show();
    EXPECT_EQ(dlg->DBLookupComboBox1->currentText(), QStringLiteral("Завод"));
    EXPECT_EQ(dlg->DBLookupComboBox1->count(), 2);

    // A pick moves the list to the indicator and shows its rows.
    Choose(1);
    EXPECT_EQ(CurrentIndicator(), 2);
    ASSERT_EQ(Model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("22"));
    Cancel();
    // After the pick at index 1, the next showing would step down. "Город" is last in the two-item
    // list, so it stays.
    Show();  // one step down from the pick
    EXPECT_EQ(dlg->DBLookupComboBox1->currentText(), QStringLiteral("Город"));
}

TEST_F(LimitsDialog, GridShowsTheDaysHoursWithLabelsAndLocaleNumbers) {
    // Under the Russian locale, 12.5 is shown as "12,5". The null rd of hour 2 shows as an empty
    // cell.
    QLocale::setDefault(kRussian);
    for (int h = 1; h <= 24; ++h) {
        Insert(1, kDay, h, h == 24 ? QVariant(12.5) : QVariant(h), h == 2 ? QVariant() : 1000 + h);
    }
    // The next day's hour-1 row must not appear, so the grid still has 24 rows.
    Insert(1, kDay.addDays(1), 1, 99, 99);  // the next day
    Show();
    ASSERT_EQ(Model()->rowCount(), 24);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("00:00-01:00"));
    EXPECT_EQ(Cell(22, 0), QStringLiteral("22:00-23:00"));
    // The last label runs to 00:00, although the row is stored at 23:59 of the same day.
    EXPECT_EQ(Cell(23, 0), QStringLiteral("23:00-00:00"));
    EXPECT_EQ(Cell(23, 1), QStringLiteral("12,5"));
    EXPECT_EQ(Cell(1, 2), QString());
    EXPECT_EQ(Cell(3, 2), QStringLiteral("1004"));
    EXPECT_EQ(Model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(Model()->flags(Model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(Model()->flags(Model()->index(0, 1)) & Qt::ItemIsEditable);

    // The next day has only the one row inserted above. A single grid row proves that the grid was
    // re-read for the new date.
    dlg->DP->setDate(kDay.addDays(1));  // a change of the date re-reads
    EXPECT_EQ(Model()->rowCount(), 1);
}

TEST_F(LimitsDialog, FillsReadTheLocalesDecimalSeparatorAndCompleteTheDay) {
    QLocale::setDefault(kRussian);
    Show();
    // "12,5" is read with the Russian decimal comma. The first fill creates all 24 rows with rd
    // still Null.
    dlg->e_val_ppp->setText(QStringLiteral("12,5"));
    dlg->btn_fill_ppp->click();
    EXPECT_EQ(DayRows(1, kDay), Uniform({12.5, std::nullopt}));
    EXPECT_EQ(Model()->rowCount(), 24);  // re-read
    dlg->e_val_rd->setText(QStringLiteral("0"));
    dlg->btn_fill_rd->click();
    EXPECT_EQ(DayRows(1, kDay), Uniform({12.5, 0.0}));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();

    // A text that is no number (a point is no separator here), or a number
    // beyond those the monitors compute with, is refused as the grid refuses
    // it, and the day keeps its values.
    const std::pair<QLineEdit*, QToolButton*> fields[] = {{dlg->e_val_rd, dlg->btn_fill_rd},
                                                          {dlg->e_val_ppp, dlg->btn_fill_ppp}};
    // Four texts are tried in each of two fields, giving the 8 refusals counted below. The point
    // is not a separator under this locale, and an empty text is refused too.
    for (const QString& text :
         {QStringLiteral("12.5"), QStringLiteral("много"), QString(), QStringLiteral("1e308")}) {
        for (const auto& [edit, button] : fields) {
            edit->setText(text);
            button->click();
            EXPECT_EQ(messages.messages().back().text,
                      QStringLiteral("«%1» не является числом.").arg(text));
            EXPECT_EQ(DayRows(1, kDay), Uniform({12.5, 0.0})) << text.toStdString();
        }
    }
    EXPECT_EQ(messages.messages().size(), 8u);
    // Indicator 2 was not current, so none of the fills reached it.
    EXPECT_TRUE(DayRows(2, kDay).isEmpty());
}

TEST_F(LimitsDialog, CopiesFromTheDayBeforeAndTheSameWeekdayAWeekBefore) {
    for (int h = 1; h <= 24; ++h) {
        Insert(1, kDay, h, 1, 1);
        // The source a week back has a Null rd at hour 5. The rows six days back must not be taken
        // by either button.
        Insert(1, kDay.addDays(-7), h, 700 + h, h == 5 ? QVariant() : QVariant(7000 + h));
        Insert(1, kDay.addDays(-6), h, 600, 600);
    }
    Show();
    // The day before has no rows, so the copy leaves 24 empty rows rather than removing the day.
    dlg->btn_load_yeasterday->click();  // the day before has no rows
    EXPECT_EQ(DayRows(1, kDay), Uniform({}));
    EXPECT_EQ(Model()->rowCount(), 24);

    dlg->btn_load_week_ago->click();
    const QMap<int, Row> rows = DayRows(1, kDay);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(rows.value(h), (Row{700.0 + h, h == 5 ? Value() : Value(7000.0 + h)})) << h;
    }
    // 724 = 700 + 24 shows that hour 24 came from the source's last row.
    EXPECT_EQ(Cell(23, 1), QStringLiteral("724"));
    // After a copy the dataset is back on its first record.
    EXPECT_EQ(dlg->Limits.q_limits.RecNo(), 0);
}

TEST_F(LimitsDialog, EnterPostsTheRowAndMovesDownButNotFromTheLastHour) {
    dlg->resize(320, 900);
    Show();
    dlg->e_val_ppp->setText(QStringLiteral("0"));
    dlg->btn_fill_ppp->click();  // 24 rows of 0
    // Return posts hour 1 as {5, Null} and moves both the dataset and the grid's current row down
    // to record 1.
    TypeInto(0, 1, QStringLiteral("5"), true);
    EXPECT_EQ(DayRows(1, kDay).value(1), (Row{5.0, std::nullopt}));
    EXPECT_EQ(dlg->Limits.q_limits.RecNo(), 1);
    EXPECT_EQ(dlg->DBGrid1->currentIndex().row(), 1);
    // "7.25" is read under the C locale that SetUp sets.
    TypeInto(1, 2, QStringLiteral("7.25"), true);
    EXPECT_EQ(DayRows(1, kDay).value(2), (Row{0.0, 7.25}));
    EXPECT_EQ(dlg->Limits.q_limits.RecNo(), 2);
    // An emptied cell is Null.
    dlg->DBGrid1->setCurrentIndex(Model()->index(1, 2));
    // F2 opens the editor on the existing value. Select-all and Backspace then empty it, and
    // Return stores Null and moves down from row 1 to record 2 again.
    QTest::keyClick(dlg->DBGrid1, Qt::Key_F2);
    ASSERT_NE(dlg->DBGrid1->InplaceEditor(), nullptr);
    QTest::keyClick(dlg->DBGrid1->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dlg->DBGrid1->InplaceEditor(), Qt::Key_Backspace);
    QTest::keyClick(dlg->DBGrid1->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(DayRows(1, kDay).value(2), (Row{0.0, std::nullopt}));
    EXPECT_EQ(dlg->Limits.q_limits.RecNo(), 2);

    // On the last hour, Return neither posts nor moves. The record stays in Edit and the table
    // still holds the 0 until OK posts it.
    TypeInto(23, 1, QStringLiteral("9"), true);  // the 24th row stays
    EXPECT_EQ(dlg->Limits.q_limits.RecNo(), 23);
    EXPECT_EQ(dlg->Limits.q_limits.CurrentState(), platform::DataSet::State::Edit);
    EXPECT_EQ(DayRows(1, kDay).value(24), (Row{0.0, std::nullopt}));
    dlg->btn_ok->click();  // OK posts it
    EXPECT_EQ(DayRows(1, kDay).value(24), (Row{9.0, std::nullopt}));
    EXPECT_FALSE(dlg->isVisible());

    // A text that is no number is refused and stays in the editor.
    Show();
    Choose(0);  // each showing steps to the next indicator
    // A refused text gives one message. The dataset stays on record 3 and hour 4 keeps its stored
    // {0, Null}.
    TypeInto(3, 1, QStringLiteral("abc"), true);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("«abc» не является числом."));
    EXPECT_EQ(dlg->Limits.q_limits.RecNo(), 3);
    EXPECT_EQ(DayRows(1, kDay).value(4), (Row{0.0, std::nullopt}));
}

// A box refusing a typed value takes the focus from the cell's editor: that
// gives no second box and keeps the editor open with the text to mend.
TEST_F(LimitsDialog, ARefusedCellValueShowsOneBoxAndStaysInTheEditor) {
    dlg->e_val_ppp->setText(QStringLiteral("0"));
    Show();
    dlg->btn_fill_ppp->click();  // 24 rows of 0
    QStringList boxes;
    bool boxOpen = false;
    // The hook stands in for a message box that takes the focus while it is open. A call made
    // while the first box is open is recorded and returns at once, so a second box would show up
    // as a second entry in `boxes`.
    platform::SetMessageHook([&](platform::MessageKind, const QString&, const QString& text) {
        boxes << text;
        if (boxOpen) {
            return true;
        }
        // A window that takes the focus, as the box does while it is open.
        boxOpen = true;
        QWidget box;
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        QCoreApplication::processEvents();
        boxOpen = false;
        return true;
    });
    // Each of these texts is refused with the same message and only once.
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("1e308"),
                                QStringLiteral("1.7976931348623157e308")}) {
        boxes.clear();
        TypeInto(3, 1, text, true);
        EXPECT_EQ(boxes.join(" | "), QStringLiteral("«%1» не является числом.").arg(text));
        // The dialog is made active again so that the editor check and the Escape reach it.
        QApplication::setActiveWindow(dlg);
        auto* editor = qobject_cast<QLineEdit*>(dlg->DBGrid1->InplaceEditor());
        ASSERT_NE(editor, nullptr) << text.toStdString();
        EXPECT_EQ(editor->text(), text);
        // Escape drops the refused text, so hour 4 keeps its stored {0, Null}.
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_EQ(DayRows(1, kDay).value(4), (Row{0.0, std::nullopt}));
    }
}

// No window buttons but its own; at a scaling that makes it taller than the
// screen (twice the size, as on a 1080-line screen at 200 %) it scrolls
// inside the screen's area, its buttons within reach.
TEST_F(LimitsDialog, NoWindowButtonsAndNeverTallerThanTheScreen) {
    // When RanInChildProcess returns true, this process returns at once. The checks below run
    // where it returns false, with the scale factor set to 2.
    if (RanInChildProcess(QStringLiteral("LimitsDialog.NoWindowButtons*"),
                          {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}})) {
        return;
    }
    Show();
    // This is a precondition: unless the content is taller than the screen's available height, the
    // check below would prove nothing about scrolling.
    ASSERT_GT(dlg->BodyScrollArea()->widget()->minimumHeight(),
              dlg->screen()->availableGeometry().height())
        << "the test screen is to be lower than the dialog's design";
    ExpectNoWindowButtonsAndWithinTheScreen(dlg, dlg->btn_cancel);
}

TEST_F(LimitsDialog, CancelPostsNothingAndTheNextShowingDiscardsTheEdit) {
    Insert(1, kDay, 1, 1, 1);
    dlg->resize(320, 900);
    Show();
    // The value 42 is typed but not committed with Return. The column field and the folder are
    // also changed without OK.
    TypeInto(0, 1, QStringLiteral("42"), false);
    dlg->e_column_ppp->setText(QStringLiteral("9"));
    dlg->DirectoryEdit1->setText(QStringLiteral("/elsewhere"));
    Cancel();
    EXPECT_EQ(DayRows(1, kDay).value(1), (Row{1.0, 1.0}));
    // program.column is still 2: Cancel stores no setting.
    EXPECT_EQ(program.column, 2);
    EXPECT_EQ(program.directory, folder);
    Show();
    Choose(0);  // each showing steps to the next indicator
    EXPECT_EQ(Cell(0, 1), QStringLiteral("1"));
    // The next showing drops the pending edit. The grid shows the stored 1 in Browse state, and
    // the field shows the stored 2 again.
    EXPECT_EQ(dlg->Limits.q_limits.CurrentState(), platform::DataSet::State::Browse);
    EXPECT_EQ(dlg->e_column_ppp->text(), QStringLiteral("2"));
    // A non-number left uncommitted in the editor gives no message when the dialog is cancelled.
    TypeInto(0, 1, QStringLiteral("abc"), false);
    Cancel();
    EXPECT_EQ(DayRows(1, kDay).value(1), (Row{1.0, 1.0}));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(LimitsDialog, OkStoresTheImportSettings) {
    Show();
    dlg->DirectoryEdit1->setText(QStringLiteral("/plans"));
    dlg->cb_one_file_limit->setChecked(true);
    dlg->e_column_ppp->setText(QStringLiteral("5"));
    dlg->e_row_ppp->setText(QStringLiteral("0"));
    dlg->e_column_rd->setText(QStringLiteral("-5"));
    dlg->e_row_rd->setText(QStringLiteral("40"));
    dlg->btn_ok->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(program.directory, QStringLiteral("/plans"));
    EXPECT_TRUE(program.oneFile);
    // OK copies zero and negative coordinates to the program unchanged.
    EXPECT_EQ((std::array{program.column, program.row, program.rdColumn, program.rdRow}),
              (std::array{5, 0, -5, 40}));
}

TEST_F(LimitsDialog, CoordinateFieldsPutTheLastAcceptedValueBack) {
    Show();
    struct Case {
        const char* typed;
        const char* shown;
        int copy;
    };
    // Empty, non-numeric, fractional and mixed texts, and -100, put back the last accepted value,
    // while 0 and -5 are accepted. The RowRD global follows whatever is shown.
    const Case cases[] = {{"12", "12", 12},  {"", "12", 12}, {"x", "12", 12},  {"-100", "12", 12},
                          {"1.5", "12", 12}, {"0", "0", 0},  {"-5", "-5", -5}, {"7a", "-5", -5}};
    for (const Case& c : cases) {
        dlg->e_row_rd->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(dlg->e_row_rd->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(RowRD, c.copy) << c.typed;
    }
    // Typing: a cleared field gets its value back at once.
    dlg->PageControl1->setCurrentIndex(1);
    dlg->e_column_ppp->setFocus();
    dlg->e_column_ppp->selectAll();
    // Clearing the whole field restores "2" at once. The typed "3" then follows it, giving 23.
    QTest::keyClick(dlg->e_column_ppp, Qt::Key_Backspace);
    EXPECT_EQ(dlg->e_column_ppp->text(), QStringLiteral("2"));
    QTest::keyClicks(dlg->e_column_ppp, QStringLiteral("3"));
    EXPECT_EQ(dlg->e_column_ppp->text(), QStringLiteral("23"));
    EXPECT_EQ(ColumnPPP, 23);
    EXPECT_EQ(program.column, 2);  // taken over by OK only
}

// ---- import -----------------------------------------------------------------

std::vector<Value> PlanBlock() {
    // This is the fixtures' ppp block read under the C locale: "12.5" at hour 7 is a number and
    // "7,5" at hour 12 is Null.
    std::vector<Value> v = {101.5, {}, {}, {}, {}, 203.0, 12.5, {}, {}, 0.0, {}, {}};
    for (int h = 13; h <= 23; ++h) {
        v.push_back(100.0 + h);
    }
    v.push_back(124.25);
    return v;
}

// A hour missing from the map yields Null through QMap::value.
std::vector<Value> Column(const QMap<int, Row>& rows, bool ppp) {
    std::vector<Value> values;
    for (int h = 1; h <= 24; ++h) {
        values.push_back(ppp ? rows.value(h).ppp : rows.value(h).rd);
    }
    return values;
}

// This is the rd block from D5: hour h holds 200 + h, and hour 2's empty cell gives Null.
std::vector<Value> RdBlock() {
    std::vector<Value> v;
    for (int h = 1; h <= 24; ++h) {
        v.push_back(h == 2 ? Value() : Value(200.0 + h));
    }
    return v;
}

TEST_F(LimitsDialog, ImportReadsTheChosenFileFromTheSettingsFolder) {
    Show();
    // The folder in the field is used even though the stored folder differs, which shows the
    // dialog starts from the field and not from the program.
    dlg->DirectoryEdit1->setText(folder);  // as shown, not stored
    program.directory = QStringLiteral("/stored/elsewhere");
    QString start;
    QStringList filters;
    ChooseFile(QStringLiteral("plan_app.xlsx"), &start, &filters);
    dlg->btn_load_ppp->click();
    EXPECT_EQ(start, folder);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Файлы Excel (*.xlsx *.xls)")});
    const QMap<int, Row> rows = DayRows(1, kDay);
    EXPECT_EQ(Column(rows, true), PlanBlock());
    EXPECT_EQ(Column(rows, false), std::vector<Value>(24));  // box unticked: РД stays Null
    EXPECT_EQ(Model()->rowCount(), 24);
    // "124.25" is shown with a point because the default locale is C in this test.
    EXPECT_EQ(Cell(23, 1), QStringLiteral("124.25"));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();

    // A second import, from the .xls file, writes only rd; the ppp block from the first import
    // stays.
    ChooseFile(QStringLiteral("plan.xls"));
    dlg->btn_load_rd->click();
    EXPECT_EQ(Column(DayRows(1, kDay), false), RdBlock());
    EXPECT_EQ(Column(DayRows(1, kDay), true), PlanBlock());
}

TEST_F(LimitsDialog, OneFileImportReadsBothBlocksFromTheirOwnFirstCells) {
    program.oneFile = false;
    Show();
    // program.oneFile was false when the dialog was shown, so only the ticked box can make both
    // blocks load.
    dlg->cb_one_file_limit->setChecked(true);  // the box decides, not the setting
    for (QToolButton* button : {dlg->btn_load_ppp, dlg->btn_load_rd}) {
        // The table is emptied for each button, so each press must produce both columns on its
        // own.
        ExecSql(TDM::kReferenceConnection, QStringLiteral("delete from vemta_kvadrol"));
        ChooseFile(QStringLiteral("plan.xlsx"));
        button->click();
        const QMap<int, Row> rows = DayRows(1, kDay);
        EXPECT_EQ(Column(rows, true), PlanBlock()) << button->objectName().toStdString();
        EXPECT_EQ(Column(rows, false), RdBlock()) << button->objectName().toStdString();
    }
}

TEST_F(LimitsDialog, CoordinatesChangedBeforeOkAreUsed) {
    Show();
    // Hour h now reads B(14 + h). B15 to B25 hold 113 to 123 and B26 holds 124.25, so hour 1 gets
    // 113 and hour 12 gets 124.25.
    dlg->e_row_ppp->setText(QStringLiteral("15"));  // hour 1 from B15 = 113
    dlg->e_column_rd->setText(QStringLiteral("2"));
    dlg->e_row_rd->setText(QStringLiteral("3"));
    dlg->cb_one_file_limit->setChecked(true);
    ChooseFile(QStringLiteral("plan.xlsx"));
    dlg->btn_load_ppp->click();
    const QMap<int, Row> rows = DayRows(1, kDay);
    for (int h = 1; h <= 12; ++h) {
        EXPECT_EQ(rows.value(h).ppp, Value(h < 12 ? 112.0 + h : 124.25)) << h;  // B15..B26
    }
    EXPECT_EQ(rows.value(13).ppp, Value());       // B27 is empty
    EXPECT_EQ(Column(rows, false), PlanBlock());  // РД from B3
    // The stored row is still 3, because nothing reaches the program without OK.
    EXPECT_EQ(program.row, 3);                    // nothing stored without OK
}

TEST_F(LimitsDialog, InterruptedImportTellsWhereItStopped) {
    for (int h = 1; h <= 24; ++h) {
        Insert(1, kDay, h, 55, 66);
    }
    Show();
    // Row 65530 of the .xls file puts hour 8 on row 65537, past the sheet's last row.
    dlg->e_row_ppp->setText(QStringLiteral("65530"));
    ChooseFile(QStringLiteral("plan.xls"));
    dlg->btn_load_ppp->click();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Загрузка ППП из файла прервана на часе 8 (07:00-08:00): Ячейка вне листа: "
                  "столбец 2, строка 65537.\nЧасы с 8 по 24 остались со значением 0.")});
    const QMap<int, Row> rows = DayRows(1, kDay);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(rows.value(h), (Row{h <= 7 ? double(h) : 0.0, 66.0})) << h;
    }
    // Grid row 6 is hour 7. It shows 7 because the grid was re-read after each written hour.
    EXPECT_EQ(Cell(6, 1), QStringLiteral("7"));  // the grid shows each hour that arrived
}

// A day as a script writes it with a library (tools/make_test_workbooks.py,
// library_day): the plan in B3:B26 with formulas at hours 3 and 4, the
// contract volume in D5:D28 with a formula at hour 5, none of them with a
// stored result; hour labels as text down column A.
const char* const kLibraryDays[] = {"library_day.xlsx", "library_day.xls"};

const QString kFormulasAdvice = QStringLiteral(
    "Откройте файл в Excel или другой программе электронных таблиц, сохраните его там и "
    "загрузите снова.");

// For each library file, the message names cells B5:B6 (B3 plus 2 and 3 rows) for hours 3 and 4
// and ends with the advice text. Those hours keep 55, and the grid shows the kept value.
TEST_F(LimitsDialog, FormulasWithoutResultsAreNamedTheirHoursKeptTheOtherCellsTaken) {
    Show();
    for (const char* file : kLibraryDays) {
        SCOPED_TRACE(file);
        ExecSql(TDM::kReferenceConnection, QStringLiteral("delete from vemta_kvadrol"));
        for (int h = 1; h <= 24; ++h) {
            Insert(1, kDay, h, 55, 66);
        }
        MessageCapture capture;
        ChooseFile(QString::fromLatin1(file));
        dlg->btn_load_ppp->click();
        EXPECT_EQ(capture.texts(),
                  QStringList{QStringLiteral("Загрузка ППП из файла: в ячейках B5:B6 первого листа "
                                             "(«План») формулы без сохранённого результата, часы "
                                             "3–4 (02:00-04:00) оставлены без изменений. ") +
                              kFormulasAdvice});
        const QMap<int, Row> rows = DayRows(1, kDay);
        for (int h = 1; h <= 24; ++h) {
            EXPECT_EQ(rows.value(h), (Row{h == 3 || h == 4 ? 55.0 : 100.0 + h, 66.0})) << h;
        }
        EXPECT_EQ(Cell(2, 1), QStringLiteral("55"));  // the grid shows the kept hour
        EXPECT_EQ(Cell(4, 1), QStringLiteral("105"));

        // A day without rows: the kept hours get their rows, empty.
        ExecSql(TDM::kReferenceConnection, QStringLiteral("delete from vemta_kvadrol"));
        ChooseFile(QString::fromLatin1(file));
        dlg->btn_load_ppp->click();
        const QMap<int, Row> fresh = DayRows(1, kDay);
        EXPECT_EQ(fresh.size(), 24);
        for (int h = 1; h <= 24; ++h) {
            EXPECT_EQ(fresh.value(h).ppp, h == 3 || h == 4 ? Value() : Value(100.0 + h)) << h;
        }
        EXPECT_EQ(capture.messages().size(), 2u);
    }
}

// Both blocks from one file, whichever button: the block whose first cell
// reads no number writes nothing and says which cells it read; the other
// block is taken, its formula named; one message for the press.
TEST_F(LimitsDialog, OneFileImportKeepsABlockWithoutNumbersAndTakesTheOther) {
    // These program settings are in place before Show, so the dialog takes them. ppp then starts
    // at A1, which holds text only.
    program.column = 1;  // ППП from A1: the title and the hour labels
    program.row = 1;
    program.oneFile = true;
    const QString noNumbers = QStringLiteral(
        "Загрузка ППП из файла: в ячейках A1:A24 первого листа («План») нет ни одного числа. "
        "Ничего не записано. Проверьте координаты области загрузки на странице «Настройки».");
    // D9 is D5 plus 4 rows, so it is hour 5 of the rd block that starts at D5.
    const QString rdFormula = QStringLiteral(
                                  "Загрузка РД из файла: в ячейке D9 первого листа («План») "
                                  "формула без сохранённого результата, час 5 (04:00-05:00) "
                                  "оставлен без изменений. ") +
                              kFormulasAdvice;
    Show();
    for (const char* file : kLibraryDays) {
        for (const bool pppButton : {true, false}) {
            SCOPED_TRACE(std::string(file) + (pppButton ? " ППП" : " РД"));
            ExecSql(TDM::kReferenceConnection, QStringLiteral("delete from vemta_kvadrol"));
            for (int h = 1; h <= 24; ++h) {
                Insert(1, kDay, h, 55, 66);
            }
            MessageCapture capture;
            ChooseFile(QString::fromLatin1(file));
            (pppButton ? dlg->btn_load_ppp : dlg->btn_load_rd)->click();
            const QMap<int, Row> rows = DayRows(1, kDay);
            for (int h = 1; h <= 24; ++h) {
                EXPECT_EQ(rows.value(h), (Row{55.0, h == 5 ? 66.0 : 200.0 + h})) << h;
            }
            // Both blocks go into a single message separated by a blank line, with the pressed
            // button's block first.
            const QString both = pppButton ? noNumbers + QStringLiteral("\n\n") + rdFormula
                                           : rdFormula + QStringLiteral("\n\n") + noNumbers;
            EXPECT_EQ(capture.texts(), QStringList{both});
        }
    }
}

TEST_F(LimitsDialog, FirstCellThatNamesNoCellWritesNothing) {
    for (int h = 1; h <= 24; ++h) {
        Insert(1, kDay, h, 55, 66);
    }
    Show();
    // Column 0 names no cell, so the address reads "@3". The import stops at hour 1 before the
    // zero fill and the day keeps {55, 66}.
    dlg->e_column_ppp->setText(QStringLiteral("0"));
    ChooseFile(QStringLiteral("plan.xlsx"));
    dlg->btn_load_ppp->click();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Загрузка ППП из файла прервана на часе 1 (00:00-01:00): Неверный адрес ячейки: "
                  "«@3».\nНичего не записано. Проверьте координаты области загрузки на странице "
                  "«Настройки».")});
    EXPECT_EQ(DayRows(1, kDay), Uniform({55.0, 66.0}));
}

TEST_F(LimitsDialog, FileThatIsNoReadableWorkbookIsRefusedAndNothingIsWritten) {
    for (int h = 1; h <= 24; ++h) {
        Insert(1, kDay, h, 55, 66);
    }
    Show();
    dlg->cb_one_file_limit->setChecked(true);
    // Each unreadable file gives exactly one Error message containing the given words, and leaves
    // every hour at {55, 66}.
    const std::pair<const char*, const char*> cases[] = {
        {"text.xlsx", "не является книгой Excel"}, {"truncated.xlsx", "Книга Excel"},
        {"encrypted.xlsx", "защищена паролем"},    {"encrypted.xls", "защищена паролем"},
        {"huge.xlsx", "слишком велика"},
    };
    for (const auto& [file, words] : cases) {
        MessageCapture capture;
        ChooseFile(QString::fromLatin1(file));
        dlg->btn_load_ppp->click();
        ASSERT_EQ(capture.messages().size(), 1u) << file;
        EXPECT_EQ(capture.messages()[0].kind, platform::MessageKind::Error) << file;
        EXPECT_TRUE(capture.messages()[0].text.contains(QString::fromUtf8(words)))
            << file << ": " << capture.messages()[0].text.toStdString();
        EXPECT_EQ(DayRows(1, kDay), Uniform({55.0, 66.0})) << file;
    }
}

TEST_F(LimitsDialog, EnterInTheFileNameFieldLeavesNoCompletionListOverTheDialog) {
    // The user types a file name, the field's completion list opens with the
    // match, and Enter (which goes to the open list) chooses the file.
    Show();
    dlg->DirectoryEdit1->setText(folder);
    // The file dialog is driven by keyboard. The test waits for the dialog to be active, waits for
    // the folder model to list plan.xlsx, types the name, waits for the completion popup, and
    // presses Return in it.
    WhenFileDialog([](QFileDialog* dialog) {
        const auto choose = [dialog] {
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            ASSERT_NE(name->completer(), nullptr);
            name->setFocus();
            auto* model = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            // The folder's listing is read in the background.
            const QString file = dialog->directory().filePath(QStringLiteral("plan.xlsx"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(file).isValid(); }));
            QTest::keyClicks(name, QStringLiteral("plan.xlsx"));
            QAbstractItemView* list = name->completer()->popup();
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
            QTest::keyClick(list, Qt::Key_Return);
        };
        choose();
        // A failed ASSERT returns early from the lambda with the dialog still open. Rejecting it
        // ends the modal loop so the test can go on.
        if (dialog->isVisible()) {
            dialog->reject();  // a step failed
        }
    });
    dlg->btn_load_ppp->click();
    EXPECT_EQ(Column(DayRows(1, kDay), true), PlanBlock());
    // No completion popup is left over the dialog.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The first click on a button of the dialog does what the button says.
    QTest::mouseClick(dlg->btn_cancel, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
}

// Rejecting the file dialog writes no rows, shows no message and never connects the spreadsheet
// engine.
TEST_F(LimitsDialog, CancelledFileDialogStartsNothing) {
    Show();
    WhenFileDialog([](QFileDialog* dialog) { dialog->reject(); });
    dlg->btn_load_ppp->click();
    EXPECT_TRUE(DayRows(1, kDay).isEmpty());
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(dlg->EA.Connected());
}

TEST_F(LimitsDialog, WithoutIndicatorsTheDaysOperationsAreOff) {
    ExecSql(TDM::kReferenceConnection, QStringLiteral("delete from vemta_sp"));
    RequeryIndicators();
    Show();
    EXPECT_EQ(dlg->DBLookupComboBox1->count(), 0);
    EXPECT_FALSE(dlg->HasIndicator());
    EXPECT_EQ(Model()->rowCount(), 0);
    for (QToolButton* b : {dlg->btn_load_yeasterday, dlg->btn_load_week_ago, dlg->btn_load_ppp,
                           dlg->btn_load_rd, dlg->btn_fill_ppp, dlg->btn_fill_rd}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    // FillColumn throws platform::Error when no indicator is chosen, and the table stays empty.
    EXPECT_THROW(dlg->FillColumn(TLimitsDay::kPppColumn, 1.0), platform::Error);
    EXPECT_EQ(
        platform::DataSet(TDM::kReferenceConnection, QStringLiteral("select * from vemta_kvadrol"))
            .RecordCount(),
        0);
    dlg->e_column_ppp->setText(QStringLiteral("4"));
    dlg->btn_ok->click();  // the settings are still taken over
    EXPECT_EQ(program.column, 4);
    Cancel();

    // An indicator appears: the operations are back.
    ExecSql(TDM::kReferenceConnection,
            QStringLiteral("insert into vemta_sp values "
                           "(5, 'Новый', 2, :c, 1)"),
            {{QStringLiteral("c"), CompName}});
    RequeryIndicators();
    Show();
    EXPECT_TRUE(dlg->btn_fill_ppp->isEnabled());
    EXPECT_EQ(CurrentIndicator(), 5);
}

// ---- the hourly monitor's menu item and program block -----------------------

class CountingChild : public hourly::TMDIChild {
  public:
    using TMDIChild::TMDIChild;
    // Counts each refresh and then does the normal refresh, so the window behaves as usual.
    void RefreshData(const hourly::Period& period) override {
        ++refreshes;
        TMDIChild::RefreshData(period);
    }
    int refreshes = 0;
};

class CountingMainForm : public hourly::TMainForm {
  public:
    // The main form builds CountingChild windows, which lets Refreshes cast each child to count
    // its refreshes.
    hourly::TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator) override {
        return new CountingChild(indicator);
    }
};

class PlanMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        hourly::ClearSettings();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
        const QString reference = MakeReferenceFile(box);
        // The indicator is inserted through a temporary connection that is dropped again. The
        // program then opens the reference file through the connection that WriteTestConnection
        // stores.
        platform::OpenSqliteFile(QStringLiteral("fixture_ref"), reference);
        ExecSql(QStringLiteral("fixture_ref"),
                QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, :c, 1)"),
                {{QStringLiteral("c"), platform::ComputerName()}});
        platform::DropConnection(QStringLiteral("fixture_ref"));
        WriteTestConnection(box, reference);
        DM = new TDM();
        form = new CountingMainForm();
        ASSERT_FALSE(hourly::StartupFailed);
        f_limits = new Tf_limits(form);
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        delete form;  // and the dialog with it
        f_limits = nullptr;
        delete DM;
        DM = nullptr;
        platform::SetProgramFolder(QString());
        hourly::ClearSettings();
    }
    int Refreshes() const {
        int n = 0;
        for (hourly::TMDIChild* child : form->Children()) {
            // The cast relies on each child having been made by NewIndicatorWindow above.
            n += static_cast<CountingChild*>(child)->refreshes;
        }
        return n;
    }

    Sandbox box;
    MessageCapture messages;
    hourly::TMainForm* form = nullptr;
};

TEST_F(PlanMenu, OkRefreshesTheWindowsCancelDoesNot) {
    ASSERT_EQ(form->Children().size(), 1);
    const int before = Refreshes();
    WhenModal([](QWidget* modal) {
        auto* d = qobject_cast<Tf_limits*>(modal);
        ASSERT_NE(d, nullptr);
        // The dialog's day is the main window's.
        EXPECT_EQ(d->DP->date(), platform::WallClockNow().date());
        d->btn_cancel->click();
    });
    // The first use of the menu item is cancelled and leaves the refresh count as it was. The
    // second is confirmed with OK and adds exactly one refresh over the single window.
    form->N5->trigger();
    EXPECT_EQ(Refreshes(), before);
    WhenModal([](QWidget* modal) { static_cast<Tf_limits*>(modal)->btn_ok->click(); });
    form->N5->trigger();
    EXPECT_EQ(Refreshes(), before + 1);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

class PlanProgramStart : public ::testing::Test {
  protected:
    void SetUp() override {
        hourly::ClearSettings();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
        WriteTestConnection(box, MakeReferenceFile(box));
    }
    void TearDown() override {
        hourly::FinishHourlyMonitor();
        platform::SetProgramFolder(QString());
        hourly::ClearSettings();
    }
    Sandbox box;
    MessageCapture messages;
};

TEST_F(PlanProgramStart, ThePlanInputIsCreatedAndExcelMessagesReachTheMessageBox) {
    ASSERT_TRUE(hourly::StartHourlyMonitor());
    // Starting the monitor creates the global dialog as a child of the main form.
    ASSERT_NE(f_limits, nullptr);
    EXPECT_EQ(f_limits->parent(), hourly::MainForm);
    class NoExcel : public TExcelApplication {
      public:
        void Connect() override { throw platform::Error(QStringLiteral("no engine")); }
    } ea;
    // A failing Connect makes ExcelAvailable return false and sends one message to the message box
    // capture.
    EXPECT_FALSE(ExcelAvailable(ea));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Excel не доступен")});
    hourly::FinishHourlyMonitor();
    // Finishing the monitor clears the global dialog pointer.
    EXPECT_EQ(f_limits, nullptr);
}

}  // namespace
