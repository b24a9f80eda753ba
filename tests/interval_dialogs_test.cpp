/*
 * Exercises the interval edition's settings dialog and its line-colour dialog through real clicks,
 * against the global settings that both read when shown and write on Ok. The settings fixture
 * opens a reference SQLite file holding this workstation's indicators and one from another
 * computer, sets a 3-minute interval and builds the dialog. Each test then shows it, changes
 * controls and checks which globals changed, or checks what removing an indicator leaves in the
 * reference tables. Cancel and a refused Ok must leave every global as it was.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "common/u_dm.h"
#include "dialogs/u_objects.h"
#include "dialogs/zvkDBGrid.h"
#include "interval/core/u_config.h"
#include "interval/u_lines_param.h"
#include "interval/u_settings.h"
#include "platform/core/colors.h"
#include "platform/core/dataset.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/dataset_model.h"
#include "platform/spin_edit.h"
#include "test_support.h"

using namespace dialogs;

using namespace common;

using namespace testing_support;
using namespace interval;
using platform::DataSet;
using platform::ExecSql;

namespace {

// Runs a one-value query on the reference connection and returns its first cell as an integer; the
// tests use it for row counts.
int Count(const QString& sql) {
    DataSet q(TDM::kReferenceConnection, sql);
    q.Open();
    return q.Value(0, 0).toInt();
}

// The interval edition's settings dialog on a reference file with the
// workstation's indicators 1 "Завод", 2 "Город" (with a feeder and a plan
// hour) and 3 "Район".
class IntervalSettingsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearSettings();
        SettingsChanged = false;
        AddMode = false;
        CurrentSpId = 0;
        DM = new TDM();
        platform::OpenSqliteFile(TDM::kReferenceConnection, MakeReferenceFile(box));
        // Indicator 9 belongs to another computer name and must not appear in the list. The
        // percent and the last column reappear as allow_percent and show_default.
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, :c, 1), "
                               "(2, 'Город', 3, :c, 0), (3, 'Район', 4, :c, 1), "
                               "(9, 'Чужой', 2, 'OTHER-WS', 1)"),
                {{QStringLiteral("c"), CompName}});
        // A feeder and a plan hour for indicator 2 let the removal test check that all three
        // tables lose its rows.
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp_sostav values (2, 1, 10, 1, 1, 1)"));
        ExecSql(
            TDM::kReferenceConnection,
            QStringLiteral("insert into vemta_kvadrol values (2, '2026-03-01 01:00:00', 10, 11)"));
        // The 3-minute type that Show loads into the radio buttons.
        TypeInterval = 3;
        dlg = new Tf_settings();
    }
    void TearDown() override {
        delete dlg;
        delete DM;
        DM = nullptr;
        ClearSettings();
        SettingsChanged = false;
        // IndicatorArray is cleared too, since the dialog fills it when shown.
        IndicatorArray.clear();
    }

    void Show() {
        dlg->show();
        // Waits until the dialog is on screen, so clicks by position land on its controls.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    }
    static void Click(QWidget* w) {
        // Check boxes and radio buttons are clicked 6 pixels from the left, on the box itself;
        // other widgets are clicked at their centre.
        const bool indicator = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        const QPoint at = indicator ? QPoint(6, w->height() / 2) : w->rect().center();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }
    void ClickRow(int row) {
        // Clicks the centre of the row's first cell in the viewport, which makes that row current
        // as a user's click would.
        TzvkDBGrid* grid = dlg->zvkDBGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->Model()->index(row, 0)).center());
    }
    QStringList Names() const {
        // Reads the names from the grid's model row by row, in display order.
        QStringList names;
        for (int row = 0; row < dlg->zvkDBGrid1->Model()->rowCount(); ++row) {
            names << dlg->zvkDBGrid1->Model()->index(row, 0).data().toString();
        }
        return names;
    }
    // y of a control in the dialog.
    int Y(QWidget* w) const { return w->mapTo(dlg, QPoint(0, 0)).y(); }

    Sandbox box;
    MessageCapture messages;
    Tf_settings* dlg = nullptr;
};

TEST_F(IntervalSettingsDialog, ControlsOfThisEdition) {
    Show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_FALSE(dlg->HasCloseBox());
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {dlg->cbMarks, "Метки мощности"},
        {dlg->cbStairs, "Ступеньки мощности"},
        {dlg->cb_marks_avg, "Метки средней мощности"},
        {dlg->cb_stairs_avg, "Ступеньки средней мощности"},
        {dlg->cbFullHour, "Отображать неполные данные"},
        {dlg->cbTitle, "Отображать заголовок графика"},
        {dlg->cb_use_sound, "Использовать звуковое оповещение"},
        {dlg->RadioButton1, "1-минутный интервал"},
        {dlg->RadioButton2, "3-минутный интервал"},
        {dlg->btn_ok, "Применить"},
    };
    for (const auto& [button, text] : buttons) {
        EXPECT_EQ(button->text(), QString::fromUtf8(text));
        EXPECT_TRUE(button->isVisible()) << text;
    }
    EXPECT_EQ(dlg->Label1->text(), QStringLiteral("Обновлять каждые "));
    EXPECT_EQ(dlg->Label2->text(), QStringLiteral("сек."));
    EXPECT_EQ(dlg->GroupBox3->title(), QStringLiteral("Тип интервала"));
    EXPECT_EQ(dlg->GroupBox4->title(), QStringLiteral("Размерность, знаков после запятой"));
    EXPECT_TRUE(dlg->GroupBox3->font().bold());
    EXPECT_FALSE(dlg->RadioButton1->font().bold());
    EXPECT_EQ(dlg->Label4->text(), QStringLiteral("Факт:"));
    EXPECT_EQ(dlg->Label10->text(), QStringLiteral("Прогноз:"));
    EXPECT_EQ(dlg->Label8->text(), QStringLiteral("Средняя мощность:"));
    // This edition has no last-hour box, though DrawLastHour remains a setting.
    EXPECT_EQ(dlg->findChild<QCheckBox*>(QStringLiteral("cb_last_hour")), nullptr);
    // The average's boxes stand below the power's, the sound at the end.
    EXPECT_GT(Y(dlg->cb_marks_avg), Y(dlg->cbStairs));
    // Y measures in dialog coordinates, so the order holds whichever group box holds each control.
    EXPECT_GT(Y(dlg->cb_stairs_avg), Y(dlg->cb_marks_avg));
    EXPECT_GT(Y(dlg->cbFullHour), Y(dlg->cb_stairs_avg));
    EXPECT_GT(Y(dlg->cb_use_sound), Y(dlg->cb_show_rd));
    // The decimal places may be 0; the periods not.
    for (platform::SpinEdit* spin : {dlg->SpinEdit3, dlg->SpinEdit4, dlg->SpinEdit5}) {
        EXPECT_EQ(spin->minimum(), 0);
        EXPECT_EQ(spin->maximum(), 60);
    }
    EXPECT_EQ(dlg->SpinEdit1->minimum(), 1);
    // The indicator list as in the hourly monitor.
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Город"),
                                    QStringLiteral("Район")}));
}

TEST_F(IntervalSettingsDialog, ShowAndOkCarryTheSettingsOfThisEdition) {
    // Show loads these globals into the controls checked below; TypeInterval 3, set in SetUp,
    // shows as the 3-minute button.
    Marks = true;
    Stairs_avg = true;
    Marks_avg = false;
    UseSound = true;
    DrawLastHour = true;
    RefreshTime = 5;
    DimFact = 2;
    DimPrognoz = 1;
    DimAvg = 3;
    Show();
    EXPECT_FALSE(dlg->RadioButton1->isChecked());
    EXPECT_TRUE(dlg->RadioButton2->isChecked());
    EXPECT_TRUE(dlg->cbMarks->isChecked());
    EXPECT_TRUE(dlg->cb_stairs_avg->isChecked());
    EXPECT_FALSE(dlg->cb_marks_avg->isChecked());
    EXPECT_TRUE(dlg->cb_use_sound->isChecked());
    EXPECT_EQ(dlg->SpinEdit1->Value(), 5);
    EXPECT_EQ(dlg->SpinEdit3->Value(), 2);
    EXPECT_EQ(dlg->SpinEdit4->Value(), 1);
    EXPECT_EQ(dlg->SpinEdit5->Value(), 3);

    // Each click toggles its box, so after Ok the globals are the opposite of those set above,
    // while Marks and DrawLastHour stay as they were.
    Click(dlg->RadioButton1);
    Click(dlg->cb_marks_avg);
    Click(dlg->cb_stairs_avg);
    Click(dlg->cb_use_sound);
    dlg->SpinEdit3->SetValue(0);
    dlg->SpinEdit4->SetValue(4);
    dlg->SpinEdit5->SetValue(0);
    Click(dlg->btn_ok);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(SettingsChanged);
    EXPECT_EQ(TypeInterval, 1);
    EXPECT_TRUE(Marks_avg);
    EXPECT_FALSE(Stairs_avg);
    EXPECT_FALSE(UseSound);
    EXPECT_TRUE(Marks);
    EXPECT_EQ(DimFact, 0);
    EXPECT_EQ(DimPrognoz, 4);
    EXPECT_EQ(DimAvg, 0);
    EXPECT_TRUE(DrawLastHour);  // never touched

    // Back to three minutes.
    Show();
    // Showing the dialog again reloads the controls from the globals just written.
    EXPECT_TRUE(dlg->RadioButton1->isChecked());
    Click(dlg->RadioButton2);
    Click(dlg->btn_ok);
    EXPECT_EQ(TypeInterval, 3);
}

TEST_F(IntervalSettingsDialog, OkWithoutAnIntervalTypeAsksForOneAndTakesNothing) {
    // TypeInterval 0 matches neither button, so both stay unchecked. Ok then refuses with a
    // message while the dialog stays open, and even the clicked Marks box is not taken over.
    TypeInterval = 0;
    Marks = false;
    Show();
    EXPECT_FALSE(dlg->RadioButton1->isChecked());
    EXPECT_FALSE(dlg->RadioButton2->isChecked());
    Click(dlg->cbMarks);
    Click(dlg->btn_ok);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Выберите тип интервала")});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(SettingsChanged);
    EXPECT_FALSE(Marks);
    EXPECT_EQ(TypeInterval, 0);
    // Once a type is chosen, the same Ok takes all pending changes, including the earlier Marks
    // click.
    Click(dlg->RadioButton2);
    Click(dlg->btn_ok);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(Marks);
    EXPECT_EQ(TypeInterval, 3);
}

TEST_F(IntervalSettingsDialog, CancelTakesNothingOver) {
    // Every change made here differs from the SetUp state, so globals that are unchanged
    // afterwards show that Cancel discarded all of them.
    Show();
    Click(dlg->RadioButton1);
    Click(dlg->cb_use_sound);
    dlg->SpinEdit3->SetValue(5);
    Click(dlg->btn_cancel);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(SettingsChanged);
    EXPECT_EQ(TypeInterval, 3);
    EXPECT_FALSE(UseSound);
    EXPECT_EQ(DimFact, 0);
}

TEST_F(IntervalSettingsDialog, RemoveAsksFirstAndNoKeepsTheIndicator) {
    Show();
    // Row 1 is "Город", indicator 2, the one with a feeder and a plan hour.
    ClickRow(1);
    {
        // A capture that answers No, scoped so it ends before the one that answers Yes.
        MessageCapture no(false);
        Click(dlg->btn_remove_sp);
        ASSERT_EQ(no.messages().size(), 1u);
        EXPECT_EQ(no.messages()[0].kind, platform::MessageKind::Question);
        EXPECT_EQ(no.messages()[0].caption, QStringLiteral("Внимание!!!"));
        EXPECT_EQ(no.messages()[0].text, QStringLiteral("Удалить суммарный показатель?"));
    }
    // Answering No leaves the indicator both in the table and in the list.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp where id = 2")), 1);
    EXPECT_EQ(Names().size(), 3);

    MessageCapture yes(true);
    ClickRow(1);
    Click(dlg->btn_remove_sp);
    EXPECT_EQ(yes.count(QStringLiteral("Удалить суммарный показатель?")), 1);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Район")}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp where id = 2")), 0);
    // Removal also deletes the indicator's composition and plan rows.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav where id_sp = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol where id = 2")), 0);

    // An empty list asks nothing.
    Click(dlg->btn_remove_sp);
    // Two removals empty the list; a third, with nothing left, asks nothing.
    Click(dlg->btn_remove_sp);
    ASSERT_TRUE(Names().isEmpty());
    const size_t asked = yes.messages().size();
    Click(dlg->btn_remove_sp);
    EXPECT_EQ(yes.messages().size(), asked);
    Click(dlg->btn_cancel);
    // The deletions are written at once, so Cancel does not bring them back; the one row left is
    // the other computer's indicator 9.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp")), 1);  // not undone
}

TEST_F(IntervalSettingsDialog, OpeningCopiesTheListAndLeavesItsLastRowCurrent) {
    // Whichever indicator is current beforehand (1, 2 or none), showing the dialog fills
    // IndicatorArray from the three listed rows. It leaves the last row, index 2, current in both
    // the data set and the grid.
    for (int current : {1, 2, 0}) {
        CurrentSpId = current;
        Show();
        ASSERT_EQ(IndicatorArray.size(), 3u);
        EXPECT_EQ(IndicatorArray[0].id, 1);
        EXPECT_EQ(IndicatorArray[1].idname, QStringLiteral("Город"));
        // The 3 comes from the percent column of "Город", and show_default from its last column.
        EXPECT_EQ(IndicatorArray[1].allow_percent, 3.0);
        EXPECT_EQ(IndicatorArray[1].show_default, 0);
        EXPECT_EQ(IndicatorArray[2].show_default, 1);
        EXPECT_EQ(DM->q_sp.RecNo(), 2) << current;
        EXPECT_EQ(dlg->zvkDBGrid1->currentIndex().row(), 2) << current;
        Click(dlg->btn_cancel);
        EXPECT_TRUE(IndicatorArray.empty());  // emptied when the dialog closes
    }
}

// ---- line colours -------------------------------------------------------------

class IntervalLineColours : public ::testing::Test {
  protected:
    // Builds the line-colour dialog over the eight colour settings; the dialog reads no database,
    // so no data module is made.
    void SetUp() override {
        ClearSettings();
        dlg = new Tf_lines_param();
    }
    void TearDown() override {
        delete dlg;
        ClearSettings();
    }

    // Chooses `colour` in the colour dialog that `button` opens.
    static void Choose(QToolButton* button, const QColor& colour) {
        // The handler is registered before the click, because the click opens the colour dialog
        // modally; the handler picks the colour and accepts.
        WhenModal([colour](QWidget* modal) {
            auto* cd = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(cd, nullptr);
            cd->setCurrentColor(colour);
            cd->accept();
        });
        button->click();
    }

    Tf_lines_param* dlg = nullptr;
};

TEST_F(IntervalLineColours, EightRowsAndOkStoresExactlyThem) {
    // settings[i] and names[i] describe the same row. Each setting gets a distinct grey, 0x010101
    // × (i + 1), so a swatch showing the wrong setting would not match.
    int* const settings[] = {&ColorFact,       &ColorPPP, &ColorCor,     &ColorRD,
                             &ColorIncomplete, &ColorAVG, &ColorPerebor, &ColorHalfPerebor};
    const char* const names[] = {"fact",       "ppp", "cor",     "rd",
                                 "incomplete", "avg", "perebor", "halfperebor"};
    for (int i = 0; i < 8; ++i) {
        *settings[i] = 0x010101 * (i + 1);
    }
    // Exactly eight swatches: this edition has no half-hour or temperature colour.
    EXPECT_EQ(dlg->findChildren<ColorSwatch*>().size(), 8);
    EXPECT_EQ(dlg->findChild<ColorSwatch*>(QStringLiteral("p_halfhour")), nullptr);
    EXPECT_EQ(dlg->findChild<ColorSwatch*>(QStringLiteral("p_temperature")), nullptr);
    dlg->show();
    for (int i = 0; i < 8; ++i) {
        auto* swatch = dlg->findChild<ColorSwatch*>(QStringLiteral("p_") + names[i]);
        ASSERT_NE(swatch, nullptr) << names[i];
        EXPECT_EQ(swatch->Color(), platform::ColorFromWin(0x010101 * (i + 1))) << names[i];
        EXPECT_NE(dlg->findChild<QToolButton*>(QStringLiteral("btn_") + names[i]), nullptr);
    }
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Параметры линий"));

    Choose(dlg->btn_avg, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(dlg->p_avg->Color(), QColor(0x12, 0x34, 0x56));
    Choose(dlg->btn_halfperebor, QColor(0xAB, 0xCD, 0xEF));
    dlg->btn_ok->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // QColor(0x12, 0x34, 0x56) is stored as 0x563412, with red in the low byte and blue in the
    // high one; ColorFromWin reads the same layout back for the swatches.
    EXPECT_EQ(ColorAVG, 0x563412);
    EXPECT_EQ(ColorHalfPerebor, 0xEFCDAB);
    for (int i : {0, 1, 2, 3, 4, 6}) {  // the rows left as they were
        EXPECT_EQ(*settings[i], 0x010101 * (i + 1)) << names[i];
    }

    // Chosen, then Cancel: the setting stays and shows again.
    dlg->show();
    Choose(dlg->btn_avg, Qt::red);
    dlg->btn_cancel->click();
    EXPECT_EQ(ColorAVG, 0x563412);
    dlg->show();
    EXPECT_EQ(dlg->p_avg->Color(), QColor(0x12, 0x34, 0x56));
    dlg->btn_cancel->click();
}

}  // namespace
