/*
 * GUI tests of Tf_temperature, the dialog that shows, fills and imports the 24 hourly temperatures
 * of the selected day and edits the import settings. SetUp sets the global settings, creates DM,
 * opens the reference file on TDM::kReferenceConnection and installs a TestProgram as the current
 * program, whose SelectedDate is the day the dialog shows. Only then is the dialog built and
 * stored in f_temperature; TearDown undoes these steps in reverse order and resets the workbook
 * globals. Tests seed rows with Store, answer file dialogs with ChooseFile, click the dialog's
 * buttons and read the outcome back through DayTemperatures, the grid model and the captured
 * messages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "common/core/hour_key.h"
#include "common/core/program_state.h"
#include "common/core/u_excel.h"
#include "common/u_dm.h"
#include "dialogs/zvkDBGrid.h"
#include "hourly/core/u_config.h"
#include "hourly/u_temperature.h"
#include "platform/core/dataset.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/dataset_model.h"
#include "platform/date_edit.h"
#include "platform/file_edit.h"
#include "spreadsheet_fixtures.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using namespace hourly;
using platform::ExecSql;
using spreadsheet_fixtures::Fixture;

namespace {

const QDate kDay(2024, 3, 10);
using Value = std::optional<double>;

// The stored temperatures of a day by hour (1..24); hours without a row are
// missing from the map.
QMap<int, Value> DayTemperatures(const QDate& day) {
    // Reads every stored row and keeps only those whose key equals one of the 24 HourKeys of day,
    // so rows of other days are skipped. A row with a null temperature becomes an empty Value,
    // while an hour with no row is absent, which lets tests tell the two apart.
    platform::DataSet q(TDM::kReferenceConnection,
                        QStringLiteral("select iddate, temperature from vemta_kvadrol_temperature "
                                       "order by iddate"));
    q.Open();
    QMap<int, Value> rows;
    for (int i = 0; i < q.RecordCount(); ++i) {
        const QDateTime key = platform::ParseDbDateTime(q.Value(i, 0));
        for (int h = 1; h <= 24; ++h) {
            if (key == HourKey(day, h)) {
                const QVariant v = q.Value(i, 1);
                rows.insert(h, v.isNull() ? Value() : Value(v.toDouble()));
            }
        }
    }
    return rows;
}

// A null QVariant stores a row with no temperature, as the import tests need for hour 7.
void Store(const QDate& day, int hour, const QVariant& value) {
    ExecSql(TDM::kReferenceConnection,
            QStringLiteral("insert into vemta_kvadrol_temperature values (:d, :t)"),
            {{QStringLiteral("d"), platform::DbDateTimeParam(HourKey(day, hour))},
             {QStringLiteral("t"), value}});
}

// Tests set date before Show to switch the day the dialog reads; PlanSettings returns default
// settings.
class TestProgram : public program::ProgramState {
  public:
    QDate SelectedDate() const override { return date; }
    program::PlanInputSettings PlanSettings() override { return {}; }
    QDate date = kDay;
};

// Chooses `file` of the fixture folder in the next file dialog.
void ChooseFile(const QString& file) {
    // Registered before the click that opens the file dialog, so the callback handles that modal
    // dialog. The name is also typed into fileNameEdit when that child exists, and the dialog is
    // then accepted.
    WhenModal([file](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(Fixture(file));
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(Fixture(file));
        }
        static_cast<QDialog*>(dialog)->accept();
    });
}

class TemperatureDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        // The C locale fixes the decimal point, so grid texts such as -4.5 and the refused 1.7e308
        // read the same on every machine.
        QLocale::setDefault(QLocale::c());
        ClearSettings();
        QString error;
        // Every import test needs the workbooks, so a failure here stops the test before the
        // dialog exists.
        ASSERT_TRUE(spreadsheet_fixtures::EnsureFixtures(&error)) << error.toStdString();
        DM = new TDM();
        platform::OpenSqliteFile(TDM::kReferenceConnection, MakeReferenceFile(box));
        TempColumnNumber = 2;  // the plan block of the fixture workbooks
        TempRowNumber = 3;
        // The fixture folder is the default directory, so ChooseFile's files lie where the dialog
        // looks.
        TemperatureDirectory = QFileInfo(Fixture(QStringLiteral("plan.xlsx"))).absolutePath();
        program::SetCurrent(&program);
        // The dialog is created after SetCurrent so it can read the current program.
        dlg = f_temperature = new Tf_temperature();
    }
    void TearDown() override {
        // The dialog is deleted while DM still exists.
        delete dlg;
        f_temperature = nullptr;
        program::SetCurrent(nullptr);
        delete DM;
        DM = nullptr;
        // Clears the shared workbook and sheet so one test's import leaves nothing open for the
        // next.
        ExcelBook = platform::Workbook();
        ExcelSheet = platform::Worksheet();
        ClearSettings();
        QLocale::setDefault(QLocale::c());
    }

    void Show() {
        dlg->show();
        // Waits until the window is exposed so clicks and key events reach a visible dialog.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    }
    platform::DataSetModel* Model() const { return dlg->DBGrid1->Model(); }
    QString Cell(int row, int column) const {
        return Model()->index(row, column).data().toString();
    }

    Sandbox box;
    MessageCapture messages;
    TestProgram program;
    Tf_temperature* dlg = nullptr;
};

TEST_F(TemperatureDialog, CaptionsAndControls) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Ввод температуры "));
    EXPECT_FALSE(dlg->HasCloseBox());
    EXPECT_EQ(dlg->minimumSize(), QSize(290, 649));
    EXPECT_EQ(dlg->ExcelLcid, 1024);
    ASSERT_EQ(dlg->PageControl1->count(), 2);
    EXPECT_EQ(dlg->PageControl1->tabText(0), QStringLiteral("Ввод температуры"));
    EXPECT_EQ(dlg->PageControl1->tabText(1), QStringLiteral("Настройки"));
    EXPECT_EQ(dlg->SpeedButton1->text(), QStringLiteral("Загрузить из файла     "));
    EXPECT_EQ(dlg->SpeedButton2->text(), QStringLiteral("Заполнить значениями"));
    EXPECT_EQ(dlg->BitBtn1->text(), QStringLiteral("Применить"));
    EXPECT_EQ(dlg->BitBtn2->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(dlg->Edit1->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->cbTemperature->text(), QStringLiteral("Отображать график температуры"));
    EXPECT_EQ(dlg->e_column->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->e_row->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->GroupBox1->title(), QStringLiteral("Координаты области загрузки"));
    QStringList labels;
    for (QLabel* l : dlg->findChildren<QLabel*>()) {
        labels << l->text();
    }
    for (const char* text :
         {"Дата", "Директория файлов по умолчанию", "Номер  столбца", "Номер строки"}) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Интервал"));
    EXPECT_EQ(Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Температура, С"));
}

// The settings are read on Show: the check box, the directory and both number fields take the
// globals, and TempColumn and TempRow follow them.
TEST_F(TemperatureDialog, ShowTakesTheDayAndTheSettings) {
    DrawTemperature = true;
    TemperatureDirectory = QStringLiteral("/data/temperatures");
    TempColumnNumber = 7;
    TempRowNumber = -2;
    Store(kDay, 1, -4.5);
    Store(kDay, 24, 2.25);
    // The row for hour 1 of the next day must not appear while kDay is shown.
    Store(kDay.addDays(1), 1, 99.0);  // the next day
    Show();
    EXPECT_EQ(dlg->DP->date(), kDay);
    EXPECT_TRUE(dlg->cbTemperature->isChecked());
    EXPECT_EQ(dlg->DirectoryEdit1->text(), QStringLiteral("/data/temperatures"));
    EXPECT_EQ(dlg->e_column->text(), QStringLiteral("7"));
    EXPECT_EQ(dlg->e_row->text(), QStringLiteral("-2"));
    EXPECT_EQ(TempColumn, 7);
    EXPECT_EQ(TempRow, -2);
    ASSERT_EQ(Model()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("00:00-01:00"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("-4.5"));
    // The hour-24 row is labelled 23:00-00:00 although its key is 23:59 of the same day.
    EXPECT_EQ(Cell(1, 0), QStringLiteral("23:00-00:00"));  // hour 24 at 23:59
    EXPECT_EQ(dlg->HourKey(24), platform::WallClock(kDay, QTime(23, 59)));
    dlg->BitBtn2->click();

    // Changing the program date and showing again rereads the grid, now holding only the next
    // day's row.
    program.date = kDay.addDays(1);
    Show();
    ASSERT_EQ(Model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("99"));
    dlg->BitBtn2->click();
}

TEST_F(TemperatureDialog, NoWindowButtonsAndNeverTallerThanTheScreen) {
    // The checks below run only when RanInChildProcess returns false; the environment pair sets
    // QT_SCALE_FACTOR to 2.
    if (RanInChildProcess(QStringLiteral("TemperatureDialog.NoWindowButtons*"),
                          {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}})) {
        return;
    }
    Show();
    ExpectNoWindowButtonsAndWithinTheScreen(dlg, dlg->BitBtn2);
}

TEST_F(TemperatureDialog, FillWritesEveryHourWithANumber) {
    Store(kDay, 3, 1.0);
    // Hour 24 of the day before has a key of 23:59 that day, so filling kDay must leave it at 7.
    Store(kDay.addDays(-1), 24, 7.0);
    Show();
    dlg->Edit1->setText(QStringLiteral("-5.5"));
    // Every hour of the day is written with the parsed value, replacing the 1.0 of hour 3 and
    // creating the other 23 rows.
    dlg->SpeedButton2->click();
    QMap<int, Value> rows = DayTemperatures(kDay);
    ASSERT_EQ(rows.size(), 24);
    for (int h = 1; h <= 24; ++h) {
        EXPECT_EQ(rows.value(h), Value(-5.5)) << h;
    }
    EXPECT_EQ(Model()->rowCount(), 24);
    EXPECT_EQ(DayTemperatures(kDay.addDays(-1)).value(24), Value(7.0));  // other days kept

    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();

    // A text that is no number, or a number beyond those the monitors compute
    // with, is refused as the grid refuses it, and the day is kept.
    for (const QString& text : {QStringLiteral("тепло"), QStringLiteral("1.7e308")}) {
        dlg->Edit1->setText(text);
        dlg->SpeedButton2->click();
        EXPECT_EQ(messages.count(QStringLiteral("«%1» не является числом.").arg(text)), 1)
            << messages.texts().join(" | ").toStdString();
        rows = DayTemperatures(kDay);
        for (int h = 1; h <= 24; ++h) {
            EXPECT_EQ(rows.value(h), Value(-5.5)) << h;
        }
    }
    EXPECT_EQ(messages.messages().size(), 2u);
}

TEST_F(TemperatureDialog, EnterMovesDownAndStopsAtTheLastHour) {
    for (int h = 1; h <= 24; ++h) {
        Store(kDay, h, h);
    }
    Show();
    platform::DataSet& q = dlg->Temperatures.q_temperature;
    dlg->DBGrid1->setFocus();
    // The cursor starts on the temperature column of the first row.
    dlg->DBGrid1->setCurrentIndex(Model()->index(0, 1));
    // Typing into the grid opens the inplace editor already holding 1; the next 5 makes 15.
    QTest::keyClicks(dlg->DBGrid1, QStringLiteral("1"));
    QWidget* editor = dlg->DBGrid1->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("5"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return posts the edit and moves to record 1, the second hour, since records are counted from
    // 0 here.
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(DayTemperatures(kDay).value(1), Value(15.0));  // posted by the move
    // Record 23 is hour 24; Return there leaves the cursor on it.
    q.MoveTo(23);
    dlg->DBGrid1->SyncCurrentRow();
    dlg->DBGrid1KeyPress(Qt::Key_Return);
    EXPECT_EQ(q.RecNo(), 23);
}

TEST_F(TemperatureDialog, ImportTakesTheCellsByTheCellRule) {
    // SetUp set column 2 and row 3, so hour 1 is read from B3 and hour 24 from B26.
    Show();
    dlg->DirectoryEdit1->setText(QFileInfo(Fixture(QStringLiteral("plan.xlsx"))).absolutePath());
    ChooseFile(QStringLiteral("plan.xlsx"));
    dlg->SpeedButton1->click();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    const QMap<int, Value> rows = DayTemperatures(kDay);
    ASSERT_EQ(rows.size(), 24);
    EXPECT_EQ(rows.value(1), Value(101.5));
    EXPECT_EQ(rows.value(2), Value());  // empty cell
    EXPECT_EQ(rows.value(3), Value());  // text
    // The number -100 is stored as null, like an empty cell or text, while 0 is kept as 0.
    EXPECT_EQ(rows.value(5), Value());  // the number -100
    EXPECT_EQ(rows.value(7), Value(12.5));
    EXPECT_EQ(rows.value(10), Value(0.0));
    EXPECT_EQ(rows.value(24), Value(124.25));
    EXPECT_EQ(Cell(23, 1), QStringLiteral("124.25"));
    EXPECT_EQ(dlg->EA.Visible(), false);
}

TEST_F(TemperatureDialog, InterruptedImportTellsWhereItStopped) {
    for (int h = 1; h <= 24; ++h) {
        Store(kDay, h, 55.0);
    }
    Show();
    // The typed row is used without OK: hour h reads row 65530 + h - 1, so hour 8 asks for row
    // 65537, which the message reports as outside the sheet.
    dlg->e_row->setText(QStringLiteral("65530"));  // before OK: the field decides
    ChooseFile(QStringLiteral("plan.xls"));
    dlg->SpeedButton1->click();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Загрузка температуры из файла прервана на часе 8 (07:00-08:00): Ячейка вне "
                  "листа: столбец 2, строка 65537.\nЧасы с 8 по 24 остались со значением 0.")});
    const QMap<int, Value> rows = DayTemperatures(kDay);
    // Hours from the stop onward end with 0 rather than the 55 seeded before.
    for (int h = 8; h <= 24; ++h) {
        EXPECT_EQ(rows.value(h), Value(0.0)) << h;
    }
    EXPECT_EQ(TempRowNumber, 3);  // nothing stored without OK
}

// A first cell left where the file has no numbers (library_day: the title
// and the hour labels down column A, nothing in column F): the day keeps
// every temperature, and the message names the cells read.
TEST_F(TemperatureDialog, ImportFromCellsWithoutNumbersWritesNothingAndNamesThem) {
    struct Case {
        const char* file;
        int column;
        int row;
        const char* cells;
    };
    const Case cases[] = {
        {"library_day.xlsx", 1, 1, "в ячейках A1:A24 первого листа («План»)"},
        {"library_day.xls", 1, 1, "в ячейках A1:A24 первого листа («План»)"},
        {"library_day.xlsx", 6, 10, "в ячейках F10:F33 первого листа («План»)"},
        {"plan.xlsx", 6, 1048576, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.row));
        ExecSql(TDM::kReferenceConnection, QStringLiteral("delete from vemta_kvadrol_temperature"));
        for (int h = 1; h <= 24; ++h) {
            // Hour 7 is seeded null and the others with h - 10.5, so the check after the import
            // shows both values and nulls kept.
            Store(kDay, h, h == 7 ? QVariant() : QVariant(h - 10.5));
        }
        TempColumnNumber = c.column;
        TempRowNumber = c.row;
        // Each case shows the dialog again, after BitBtn2 closed it at the end of the case before.
        Show();
        // A local capture holds only this case's message.
        MessageCapture capture;
        ChooseFile(QString::fromLatin1(c.file));
        dlg->SpeedButton1->click();
        // Without `cells`: the one cell read holds no number, the next is
        // beyond the sheet.
        QString expected =
            c.cells != nullptr
                ? QStringLiteral("Загрузка температуры из файла: %1 нет ни одного числа. ")
                      .arg(QString::fromUtf8(c.cells))
                : QStringLiteral(
                      "Загрузка температуры из файла прервана на часе 2 (01:00-02:00): Неверный "
                      "адрес ячейки: «F1048577».\nВ ячейке F1048576 первого листа («План») нет "
                      "числа. ");
        expected += QStringLiteral(
            "Ничего не записано. Проверьте координаты области загрузки на странице «Настройки».");
        EXPECT_EQ(capture.texts(), QStringList{expected});
        const QMap<int, Value> rows = DayTemperatures(kDay);
        ASSERT_EQ(rows.size(), 24);
        for (int h = 1; h <= 24; ++h) {
            EXPECT_EQ(rows.value(h), h == 7 ? Value() : Value(h - 10.5)) << h;
        }
        dlg->BitBtn2->click();
    }
}

TEST_F(TemperatureDialog, FormulasWithoutResultsAreNamedAndTheirHoursKept) {
    for (const char* file : {"library_day.xlsx", "library_day.xls"}) {
        SCOPED_TRACE(file);
        for (int h = 1; h <= 24; ++h) {
            Store(kDay, h, -1.5);
        }
        // SetUp's column 2 and row 3 make the first cell B3, so hours 3 and 4 read B5 and B6.
        Show();  // the first cell B3: the plan block
        MessageCapture capture;
        ChooseFile(QString::fromLatin1(file));
        dlg->SpeedButton1->click();
        EXPECT_EQ(capture.texts(),
                  QStringList{QStringLiteral(
                      "Загрузка температуры из файла: в ячейках B5:B6 первого листа («План») "
                      "формулы без сохранённого результата, часы 3–4 (02:00-04:00) оставлены без "
                      "изменений. Откройте файл в Excel или другой программе электронных таблиц, "
                      "сохраните его там и загрузите снова.")});
        const QMap<int, Value> rows = DayTemperatures(kDay);
        for (int h = 1; h <= 24; ++h) {
            // Hours with formulas lacking a saved result keep -1.5; every other hour takes 100 + h
            // from the file.
            EXPECT_EQ(rows.value(h), h == 3 || h == 4 ? Value(-1.5) : Value(100.0 + h)) << h;
        }
        dlg->BitBtn2->click();
        // The table is emptied so the next file starts from the same 24 seeded rows.
        ExecSql(TDM::kReferenceConnection, QStringLiteral("delete from vemta_kvadrol_temperature"));
    }
}

TEST_F(TemperatureDialog, OkStoresTheSettingsCancelKeepsThem) {
    Show();
    dlg->cbTemperature->setChecked(true);
    dlg->DirectoryEdit1->setText(QStringLiteral("/new/folder"));
    dlg->e_column->setText(QStringLiteral("4"));
    // The row field refuses the text and, below, -100, putting back 3 at once; 0 is accepted and
    // reaches TempRow before any button.
    dlg->e_row->setText(QStringLiteral("abc"));  // put back at once
    EXPECT_EQ(dlg->e_row->text(), QStringLiteral("3"));
    dlg->e_row->setText(QStringLiteral("-100"));
    EXPECT_EQ(dlg->e_row->text(), QStringLiteral("3"));
    dlg->e_row->setText(QStringLiteral("0"));
    EXPECT_EQ(TempRow, 0);
    // Cancel leaves the stored settings as SetUp set them, so DrawTemperature stays false and
    // TempColumnNumber 2.
    dlg->BitBtn2->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(DrawTemperature);
    EXPECT_EQ(TempColumnNumber, 2);

    Show();
    EXPECT_FALSE(dlg->cbTemperature->isChecked());
    dlg->cbTemperature->setChecked(true);
    dlg->DirectoryEdit1->setText(QStringLiteral("/new/folder"));
    dlg->e_column->setText(QStringLiteral("4"));
    dlg->e_row->setText(QStringLiteral("9"));
    // OK stores all four settings.
    dlg->BitBtn1->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(DrawTemperature);
    EXPECT_EQ(TemperatureDirectory, QStringLiteral("/new/folder"));
    EXPECT_EQ(TempColumnNumber, 4);
    EXPECT_EQ(TempRowNumber, 9);
}

TEST_F(TemperatureDialog, ARereadThatFailsSaysNothing) {
    Store(kDay, 1, 5.0);
    Show();
    ASSERT_EQ(Model()->rowCount(), 1);
    // With the table renamed, the reread that follows a date change fails: the grid ends empty and
    // no message is shown.
    ExecSql(TDM::kReferenceConnection,
            QStringLiteral("alter table vemta_kvadrol_temperature rename to gone"));
    dlg->DP->setDate(kDay.addDays(1));
    EXPECT_EQ(Model()->rowCount(), 0);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    dlg->BitBtn2->click();
}

}  // namespace
