/*
 * Drives the hourly edition's general settings dialog, Tf_settings, with simulated mouse clicks
 * and key presses on a reference SQLite file. The tests check how the dialog's check boxes, spin
 * edits, unit choice and indicator grid carry values between the global settings and the vemta_sp
 * table. The SettingsDialog fixture resets the globals, creates the data module DM, opens and
 * fills the reference file, then makes one dialog that each test shows repeatedly. OpenMetering
 * adds a metering connection and the indicator editor dialogs f_incl and f_objects, which TearDown
 * deletes. SettingsMenu builds the main window from a connection written into a sandbox program
 * folder, triggers menu item N4, and acts inside the modal dialog through WhenModal callbacks
 * registered before the trigger.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/core/connection_settings.h"
#include "common/u_dm.h"
#include "dialogs/u_incl.h"
#include "dialogs/u_objects.h"
#include "dialogs/zvkDBGrid.h"
#include "hourly/Childwin.h"
#include "hourly/Main.h"
#include "hourly/core/u_config.h"
#include "hourly/u_settings.h"
#include "platform/core/dataset.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/dataset_model.h"
#include "platform/date_edit.h"
#include "platform/spin_edit.h"
#include "test_support.h"

using namespace dialogs;

using namespace common;

using namespace testing_support;
using namespace hourly;
using platform::DataSet;
using platform::ExecSql;

namespace {

// Model column indexes of the indicator grid; kShow is the only switch column, as
// CaptionsAndControls checks.
enum Col { kName = 0, kPercent = 1, kShow = 2 };

// Opens a one-value query on the reference connection and returns the first column of the first
// row as an int; callers pass count(*) queries.
int Count(const QString& sql) {
    DataSet q(TDM::kReferenceConnection, sql);
    q.Open();
    return q.Value(0, 0).toInt();
}

// Reads show_default as it stands in the file, not in the grid's unposted edit, so tests can tell
// a pending switch from a posted one.
QVariant ShownInFile(int id) {
    DataSet q(TDM::kReferenceConnection,
              QStringLiteral("select show_default from vemta_sp where id = :id"));
    q.SetParam(QStringLiteral("id"), id);
    q.Open();
    return q.Value(0, 0);
}

// The workstation's indicators 1 "Завод" (shown), 2 "Город" (hidden, with
// two feeders and a plan hour) and 3 "Район" (shown), and one of another
// workstation.
void FillIndicators() {
    // The :c parameter is CompName in lower case, which is what makes rows 1 to 3 this
    // workstation's; row 9 belongs to 'OTHER-WS' and is never listed. The last column holds
    // show_default: 1 for Завод and Район, 0 for Город, as ShownInFile later reads.
    ExecSql(TDM::kReferenceConnection,
            QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, :c, 1), "
                           "(2, 'Город', 3, :c, 0), (3, 'Район', 4, :c, 1), "
                           "(9, 'Чужой', 2, 'OTHER-WS', 1)"),
            {{QStringLiteral("c"), CompName.toLower()}});
    // Two composition rows for indicator 2 and one for indicator 3, so removing indicator 2 leaves
    // exactly one row, as RemoveDeletesAtOnceWithCompositionAndPlan expects.
    ExecSql(TDM::kReferenceConnection,
            QStringLiteral("insert into vemta_sp_sostav values (2, 1, 10, 1, 1, 1), "
                           "(2, 1, 10, 2, -1, -1), (3, 1, 10, 3, 1, 1)"));
    // One plan row for indicator 2, so the removal test can see that the plan goes with the
    // indicator.
    ExecSql(TDM::kReferenceConnection, QStringLiteral("insert into vemta_kvadrol values "
                                                      "(2, '2026-03-01 01:00:00', 10, 11)"));
}

// Fills the metering tables with one rank, one object with id 10 and three feeders under it,
// giving the indicator editor and its picker rows to show.
void FillFeeders(const QString& connection) {
    ExecSql(connection, QStringLiteral("insert into syb_rnk values (1, 'Подстанции')"));
    ExecSql(connection, QStringLiteral("insert into obekt values (10, 1, 'ПС Северная')"));
    ExecSql(connection, QStringLiteral("insert into fid values (1, 10, 1, 'Ф-1 Насосная'), "
                                       "(1, 10, 2, 'Ф-2 Котельная'), (1, 10, 3, 'Ф-3 Цех')"));
}

// Selects the whole text first so that the typed characters replace it. Empty text is sent as one
// Backspace, which deletes the selection and leaves the field empty, because typing an empty
// string would leave the old text in place.
void TypeInto(platform::SpinEdit* spin, const QString& text) {
    spin->lineEdit()->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(spin, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(spin, text);
    }
}

// The general settings dialog on a reference file, as the program block
// makes it: one data module, the dialog created once.
class SettingsDialog : public ::testing::Test {
  protected:
    // The globals are reset so that every test starts from the same stored values. DM must exist
    // before its reference connection is opened, and the indicators are inserted before the dialog
    // is made.
    void SetUp() override {
        ClearSettings();
        SettingsChanged = false;
        AddMode = false;
        CurrentSpId = 0;
        DM = new TDM();
        platform::OpenSqliteFile(TDM::kReferenceConnection, MakeReferenceFile(box));
        FillIndicators();
        // Made once and reused: later Show calls in a test exercise what the dialog reloads on
        // each show.
        dlg = new Tf_settings();
    }
    // The editor pointers are set back to null because they are globals, and a later test that
    // never calls OpenMetering must not see a dangling value.
    void TearDown() override {
        delete dlg;
        delete f_objects;
        f_objects = nullptr;
        delete f_incl;
        f_incl = nullptr;
        delete DM;
        DM = nullptr;
        ClearSettings();
        SettingsChanged = false;
    }

    // Returns only once the window is exposed, so the geometry and visibility checks that follow
    // are meaningful; a failed ASSERT here leaves only this helper, not the test.
    void Show() {
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    }
    // A check box or radio button is clicked on its indicator at the left.
    static void Click(QWidget* w) {
        // Check boxes and radio buttons are clicked 6 px from the left at half height, where the
        // indicator is drawn; every other widget is clicked at its centre.
        const bool indicator = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        const QPoint at = indicator ? QPoint(6, w->height() / 2) : w->rect().center();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }
    TzvkDBGrid* Grid() const { return dlg->zvkDBGrid1; }
    // Pixel centre of a cell in viewport coordinates, taken from the visual rect of the model
    // index; the row must be on screen for the click to land on it.
    QPoint Centre(int row, int column) const {
        return Grid()->visualRect(Grid()->Model()->index(row, column)).center();
    }
    void ClickCell(int row, int column) {
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Centre(row, column));
    }
    // The single click first makes the cell current, then the double click toggles the switch
    // column or opens the in-place editor on the other columns.
    void DoubleClickCell(int row, int column) {
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Centre(row, column));
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Centre(row, column));
    }
    // Reads the name column of every model row in display order.
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < Grid()->Model()->rowCount(); ++row) {
            names << Grid()->Model()->index(row, kName).data().toString();
        }
        return names;
    }
    // True while q_sp is in edit state, that is, while a grid change has been made but not yet
    // posted to the file.
    bool Pending() const { return DM->q_sp.CurrentState() == DataSet::State::Edit; }
    // Opens a metering database for the indicator editor's feeder names.
    void OpenMetering() {
        // The metering file is a separate sandbox file; the editor dialogs are created only after
        // it is open and filled.
        OpenFixtureConnection(TDM::kMeteringConnection, MakeSqliteMetering(box));
        FillFeeders(TDM::kMeteringConnection);
        f_incl = new Tf_incl();
        f_objects = new Tf_objects();
    }

    Sandbox box;
    // Records each message the code raises, with its kind and text, so tests can count and read
    // them.
    MessageCapture messages;
    Tf_settings* dlg = nullptr;
};

// Checks the dialog as shown: its captions, bold group titles over non-bold controls, the hidden
// last-hour box and the indented legend box.
TEST_F(SettingsDialog, CaptionsAndControls) {
    Show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_FALSE(dlg->HasCloseBox());
    EXPECT_EQ(dlg->GroupBox1->title(), QStringLiteral("Общие настройки"));
    EXPECT_EQ(dlg->GroupBox2->title(), QStringLiteral("Контролируемые объекты"));
    EXPECT_TRUE(dlg->GroupBox1->font().bold());
    EXPECT_TRUE(dlg->GroupBox2->font().bold());
    EXPECT_FALSE(dlg->cbAutoRefresh->font().bold());
    EXPECT_FALSE(dlg->rg_dimention->font().bold());
    EXPECT_TRUE(dlg->cb_show_corridor->isVisible());
    EXPECT_FALSE(dlg->cb_last_hour->isVisible());
    EXPECT_GT(dlg->cb_show_corridor_in_legend->x(), dlg->cb_show_corridor->x());  // indented

    // Each pair is an object name looked up with findChild and its expected text; a label is read
    // through QLabel, and every other named widget is read as a button.
    const std::pair<const char*, const char*> texts[] = {
        {"cbAutoRefresh", "Обновлять автоматически"},
        {"Label1", "Обновлять каждые "},
        {"Label2", "мин."},
        {"cbMarks", "Метки"},
        {"cbStairs", "Ступеньки"},
        {"cbFullHour", "Отображать неполный час"},
        {"cbTitle", "Отображать заголовок графика"},
        {"cb_legend_name", "Отображать полные имена линий в легенде"},
        {"cb_show_corridor", "Отображать коридор отклонений"},
        {"cb_show_corridor_in_legend", "Отображать коридор отклонений в легенде"},
        {"cb_show_rd", "Отображать график РД"},
        {"cb_last_hour", "Отображать последний час предыдущих суток"},
        {"btn_ok", "Применить"},
        {"btn_cancel", "Отмена"},
    };
    for (const auto& [name, text] : texts) {
        QWidget* w = dlg->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        const QString shown = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                       : qobject_cast<QAbstractButton*>(w)->text();
        EXPECT_EQ(shown, QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(dlg->btn_add_sp->toolTip(), QStringLiteral("Добавить объект"));
    EXPECT_EQ(dlg->btn_remove_sp->toolTip(), QStringLiteral("Удалить объект"));
    EXPECT_EQ(dlg->btn_edit->toolTip(), QStringLiteral("Изменить объект"));
    // Every tool button in the dialog, OK and Cancel included, must have no focus policy.
    for (QToolButton* b :
         {dlg->btn_add_sp, dlg->btn_remove_sp, dlg->btn_edit, dlg->btn_ok, dlg->btn_cancel}) {
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }

    EXPECT_EQ(dlg->rg_dimention->title(), QStringLiteral("Единицы измерения"));
    // Button ids 0 and 1 are the values stored in Dimention, as DimentionIsTheChosenItem relies
    // on.
    QAbstractButton* mw = dlg->rg_dimention_items->button(0);
    QAbstractButton* kw = dlg->rg_dimention_items->button(1);
    EXPECT_EQ(mw->text(), QStringLiteral("МВт"));
    EXPECT_EQ(kw->text(), QStringLiteral("КВт"));
    EXPECT_EQ(mw->y(), kw->y());  // two columns
    EXPECT_LT(mw->x(), kw->x());
    EXPECT_EQ(dlg->SpinEdit1->minimum(), 1);
    EXPECT_EQ(dlg->SpinEdit1->maximum(), 60);
    EXPECT_EQ(dlg->SpinEdit2->minimum(), 1);
    EXPECT_EQ(dlg->SpinEdit2->maximum(), 60);

    const QStringList titles{QStringLiteral("Наименование"), QStringLiteral("Откл, %"),
                             QStringLiteral("Отображать")};
    // Design widths. Each column must be the larger of its width here and its header's size hint;
    // for example, a hint of 80 for column 1 makes it 80 wide, not 54.
    const int widths[] = {202, 54, 69};
    ASSERT_EQ(Grid()->ColumnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Grid()->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  titles[c]);
        EXPECT_EQ(Grid()->columnWidth(c),
                  std::max(widths[c], Grid()->horizontalHeader()->sectionSizeHint(c)));
        // Only the show column is a boolean switch with its editor disabled, so a double click
        // toggles it instead of opening a text editor.
        EXPECT_EQ(Grid()->Column(c).BoolSwitch(), c == kShow);
        EXPECT_EQ(Grid()->Column(c).DisableEditor(), c == kShow);
    }
    EXPECT_EQ(Grid()->Data(), &DM->q_sp);
}

// At a screen font larger than the one the widths were drawn for, the
// columns grow so that their titles are shown whole.
TEST_F(SettingsDialog, ColumnsAreAtLeastAsWideAsTheirTitles) {
    // The application font is raised by 1.6 before the dialog is made so that the header hints can
    // exceed the design widths. The inner scope destroys the dialog before the font is restored.
    const QFont saved = QApplication::font();
    QFont large = saved;
    large.setPointSizeF(saved.pointSizeF() * 1.6);
    QApplication::setFont(large);
    {
        Tf_settings wide;
        wide.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
        QHeaderView* header = wide.zvkDBGrid1->horizontalHeader();
        const int widths[] = {202, 54, 69};
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(wide.zvkDBGrid1->columnWidth(c), header->sectionSizeHint(c)) << c;
            EXPECT_GE(wide.zvkDBGrid1->columnWidth(c), widths[c]) << c;
        }
    }
    QApplication::setFont(saved);
}

// Show moves to the indicator whose id is CurrentSpId: ids 3 and 2 give rows 2 and 1, while 42
// (not listed) and 0 leave the first row current. The other workstation's indicator 9 never
// appears.
TEST_F(SettingsDialog, ShowListsTheWorkstationsIndicatorsAtTheCurrentOne) {
    struct Case {
        int currentSpId;
        int row;
    };
    for (const Case& c : {Case{3, 2}, Case{2, 1}, Case{42, 0}, Case{0, 0}}) {
        CurrentSpId = c.currentSpId;
        Show();
        EXPECT_EQ(Names(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Город"),
                                        QStringLiteral("Район")}));
        EXPECT_EQ(DM->q_sp.RecNo(), c.row) << c.currentSpId;
        EXPECT_EQ(Grid()->currentIndex().row(), c.row) << c.currentSpId;
        // Cancel closes the dialog so the next Show in the loop starts from a hidden dialog.
        Click(dlg->btn_cancel);
    }
}

// Each box flipped alone and taken over by OK; the other settings stay.
TEST_F(SettingsDialog, EachCheckBoxShowsAndStoresItsOwnSetting) {
    // Pairs a pointer to the dialog's check box member with the address of the global it edits, so
    // one loop covers all nine boxes.
    struct Case {
        QCheckBox* Tf_settings::*box;
        bool* setting;
    };
    const Case cases[] = {
        {&Tf_settings::cbAutoRefresh, &AutoRefresh},
        {&Tf_settings::cbMarks, &Marks},
        {&Tf_settings::cbStairs, &Stairs},
        {&Tf_settings::cbFullHour, &DrawFullHour},
        {&Tf_settings::cbTitle, &DrawTitle},
        {&Tf_settings::cb_legend_name, &FullLegendName},
        {&Tf_settings::cb_show_corridor, &ShowCorridor},
        {&Tf_settings::cb_show_corridor_in_legend, &ShowCorridorInLegend},
        {&Tf_settings::cb_show_rd, &ShowRD},
    };
    // For each box, all nine globals are cleared, then ShowCorridor is set, so `before` is false
    // except for cb_show_corridor itself.
    for (const Case& c : cases) {
        for (const Case& other : cases) {
            *other.setting = false;
        }
        // The legend box is disabled while the corridor is off, so the corridor must be on for
        // clicking the legend box to have any effect.
        ShowCorridor = true;
        RefreshTime = 5;
        SlideShowTime = 7;
        Dimention = 1;
        const bool before = *c.setting;
        Show();
        QCheckBox* box = dlg->*c.box;
        EXPECT_EQ(box->isChecked(), before) << box->objectName().toStdString();
        Click(box);
        Click(dlg->btn_ok);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(SettingsChanged);
        EXPECT_EQ(*c.setting, !before) << box->objectName().toStdString();
        for (const Case& other : cases) {
            if (other.setting != c.setting) {
                // Every other setting must keep its value: false, except ShowCorridor, which stays
                // true unless it is the box under test.
                EXPECT_EQ(*other.setting, other.setting == &ShowCorridor)
                    << box->objectName().toStdString() << " changed "
                    << (dlg->*other.box)->objectName().toStdString();
            }
        }
        EXPECT_EQ(RefreshTime, 5);
        EXPECT_EQ(SlideShowTime, 7);
        EXPECT_EQ(Dimention, 1);
    }
}

// Cancel must take over nothing: the clicked boxes, the unit change and the typed slide-show time
// stay out of the globals, and SettingsChanged, set before Show, has already been cleared by Show.
TEST_F(SettingsDialog, CancelTakesNothingOver) {
    Marks = true;
    RefreshTime = 5;
    Dimention = 0;
    SettingsChanged = true;
    Show();
    EXPECT_FALSE(SettingsChanged);  // cleared on every show
    Click(dlg->cbMarks);
    Click(dlg->cbStairs);
    Click(dlg->rg_dimention_items->button(1));
    TypeInto(dlg->SpinEdit2, QStringLiteral("30"));
    Click(dlg->btn_cancel);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(SettingsChanged);
    EXPECT_TRUE(Marks);
    EXPECT_FALSE(Stairs);
    EXPECT_EQ(Dimention, 0);
    // SlideShowTime still holds the 0 left by ClearSettings, since the typed 30 was cancelled.
    EXPECT_EQ(SlideShowTime, 0);

    // Shown again: the settings, not what was left in the controls.
    Show();
    EXPECT_TRUE(dlg->cbMarks->isChecked());
    EXPECT_FALSE(dlg->cbStairs->isChecked());
    EXPECT_EQ(dlg->DimentionIndex(), 0);
    // The stored 0 is below the spin edit's minimum and is shown as 1.
    EXPECT_EQ(dlg->SpinEdit2->Value(), 1);
}

// The stored value chooses the button with the same id; clicking the other button and OK stores 1
// - stored, checked for both starting values.
TEST_F(SettingsDialog, DimentionIsTheChosenItem) {
    for (int stored : {0, 1}) {
        Dimention = stored;
        Show();
        EXPECT_TRUE(dlg->rg_dimention_items->button(stored)->isChecked());
        EXPECT_FALSE(dlg->rg_dimention_items->button(1 - stored)->isChecked());
        Click(dlg->rg_dimention_items->button(1 - stored));
        Click(dlg->btn_ok);
        EXPECT_EQ(Dimention, 1 - stored);
    }
}

// Unticking the corridor disables and unticks the legend box. Ticking the corridor again enables
// the legend box but leaves it unticked. OK with the corridor off stores both as false.
TEST_F(SettingsDialog, CorridorBoxDisablesAndUnticksTheLegendBox) {
    ShowCorridor = true;
    ShowCorridorInLegend = true;
    Show();
    EXPECT_TRUE(dlg->cb_show_corridor_in_legend->isChecked());
    EXPECT_TRUE(dlg->cb_show_corridor_in_legend->isEnabled());

    Click(dlg->cb_show_corridor);
    EXPECT_FALSE(dlg->cb_show_corridor_in_legend->isEnabled());
    EXPECT_FALSE(dlg->cb_show_corridor_in_legend->isChecked());
    Click(dlg->cb_show_corridor_in_legend);  // disabled: no effect
    EXPECT_FALSE(dlg->cb_show_corridor_in_legend->isChecked());

    Click(dlg->cb_show_corridor);  // enabled again, but left unticked
    EXPECT_TRUE(dlg->cb_show_corridor_in_legend->isEnabled());
    EXPECT_FALSE(dlg->cb_show_corridor_in_legend->isChecked());

    Click(dlg->cb_show_corridor_in_legend);
    EXPECT_TRUE(dlg->cb_show_corridor_in_legend->isChecked());
    Click(dlg->cb_show_corridor);
    Click(dlg->btn_ok);
    EXPECT_FALSE(ShowCorridor);
    EXPECT_FALSE(ShowCorridorInLegend);
}

// Repeated twice so that the stored legend value is unticked on each show, not only on the first
// one.
TEST_F(SettingsDialog, StoredCorridorOffUnticksTheStoredLegendOnEveryShow) {
    for (int show = 0; show < 2; ++show) {
        ShowCorridor = false;
        ShowCorridorInLegend = true;
        Show();
        EXPECT_FALSE(dlg->cb_show_corridor->isChecked()) << show;
        EXPECT_FALSE(dlg->cb_show_corridor_in_legend->isChecked()) << show;
        EXPECT_FALSE(dlg->cb_show_corridor_in_legend->isEnabled()) << show;
        Click(dlg->btn_ok);
        EXPECT_FALSE(ShowCorridor);
        EXPECT_FALSE(ShowCorridorInLegend);
    }
}

// The label, the spin edit and the minutes label are enabled only while auto refresh is ticked.
// The typed period is stored even though auto refresh is off at OK, and it is shown again on the
// next show.
TEST_F(SettingsDialog, RefreshPeriodFollowsAutoRefreshAndIsStoredAnyway) {
    AutoRefresh = false;
    RefreshTime = 10;
    Show();
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->Label1, dlg->SpinEdit1, dlg->Label2}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    Click(dlg->cbAutoRefresh);
    EXPECT_TRUE(dlg->SpinEdit1->isEnabled());
    EXPECT_TRUE(dlg->Label1->isEnabled());
    EXPECT_TRUE(dlg->Label2->isEnabled());
    TypeInto(dlg->SpinEdit1, QStringLiteral("25"));
    Click(dlg->cbAutoRefresh);
    EXPECT_FALSE(dlg->SpinEdit1->isEnabled());
    EXPECT_FALSE(dlg->Label2->isEnabled());
    Click(dlg->btn_ok);
    EXPECT_FALSE(AutoRefresh);
    EXPECT_EQ(RefreshTime, 25);

    AutoRefresh = true;
    Show();
    EXPECT_TRUE(dlg->SpinEdit1->isEnabled());
    EXPECT_EQ(dlg->SpinEdit1->Value(), 25);
    Click(dlg->btn_cancel);
}

// Text typed while the spin edit still has focus is taken as typed, even out of range: 75, 0 and
// -5 are stored as they are, an empty field stores 1 and "abc" stores 1. Each pass resets both
// times to 10 so that a stored value can only come from the typed text.
TEST_F(SettingsDialog, OkTakesTheTypedTextWhileTheSpinEditHasIt) {
    AutoRefresh = true;
    struct Case {
        const char* typed;
        int stored;
    };
    for (const Case& c :
         {Case{"75", 75}, Case{"0", 0}, Case{"-5", -5}, Case{"", 1}, Case{"30", 30}}) {
        RefreshTime = 10;
        SlideShowTime = 10;
        Show();
        TypeInto(dlg->SpinEdit1, QString::fromLatin1(c.typed));
        TypeInto(dlg->SpinEdit2, QString::fromLatin1(c.typed));
        EXPECT_EQ(dlg->SpinEdit1->lineEdit()->text(), QString::fromLatin1(c.typed));
        Click(dlg->btn_ok);
        EXPECT_EQ(RefreshTime, c.stored) << c.typed;
        EXPECT_EQ(SlideShowTime, c.stored) << c.typed;
    }
    // Text that is no number at all.
    Show();
    dlg->SpinEdit2->lineEdit()->setText(QStringLiteral("abc"));
    Click(dlg->btn_ok);
    EXPECT_EQ(SlideShowTime, 1);
}

// Moving focus away clamps the typed 75 to the maximum 60 before OK reads it. The window must be
// active for setFocus to take effect, hence the wait.
TEST_F(SettingsDialog, LeavingTheSpinEditBringsTheTextIntoRange) {
    AutoRefresh = true;
    RefreshTime = 10;
    Show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    dlg->SpinEdit1->setFocus();
    ASSERT_TRUE(dlg->SpinEdit1->hasFocus());
    TypeInto(dlg->SpinEdit1, QStringLiteral("75"));
    dlg->cbMarks->setFocus();
    EXPECT_EQ(dlg->SpinEdit1->lineEdit()->text(), QStringLiteral("60"));
    Click(dlg->btn_ok);
    EXPECT_EQ(RefreshTime, 60);
}

// Stored times outside 1 to 60 are shown clamped, 0 as 1 and 61 as 60, and OK writes the clamped
// values back.
TEST_F(SettingsDialog, StoredTimesOutOfRangeAreShownInRange) {
    AutoRefresh = true;
    RefreshTime = 0;
    SlideShowTime = 61;
    Show();
    EXPECT_EQ(dlg->SpinEdit1->lineEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->SpinEdit2->lineEdit()->text(), QStringLiteral("60"));
    Click(dlg->btn_ok);
    EXPECT_EQ(RefreshTime, 1);
    EXPECT_EQ(SlideShowTime, 60);
}

// The last-hour box is hidden yet loaded and stored on every show; the sequence true, false, true
// checks both directions on the reused dialog.
TEST_F(SettingsDialog, LastHourOfThePreviousDayPassesThroughUnchanged) {
    for (bool stored : {true, false, true}) {
        DrawLastHour = stored;
        Show();
        EXPECT_FALSE(dlg->cb_last_hour->isVisible());
        EXPECT_EQ(dlg->cb_last_hour->isChecked(), stored);
        Click(dlg->btn_ok);
        EXPECT_EQ(DrawLastHour, stored);
    }
}

// Double-clicking Город's switch changes only the dataset row, which Pending shows; the file keeps
// 0 until OK posts it.
TEST_F(SettingsDialog, SwitchedShowDefaultIsWrittenByOk) {
    Show();
    DoubleClickCell(1, kShow);  // "Город": 0 -> 1
    EXPECT_TRUE(Pending());
    EXPECT_EQ(ShownInFile(2).toInt(), 0);
    Click(dlg->btn_ok);
    EXPECT_EQ(ShownInFile(2).toInt(), 1);
    EXPECT_FALSE(Pending());
    EXPECT_TRUE(messages.messages().empty());
}

// After Cancel the switch stays unposted. Showing again reopens the query and drops it, so the
// file and the grid both keep Завод's 1.
TEST_F(SettingsDialog, AfterCancelTheSwitchStaysPendingUntilMovedOrClosed) {
    // Closed: shown again, the query is reopened and the switch is gone.
    Show();
    DoubleClickCell(0, kShow);
    Click(dlg->btn_cancel);
    EXPECT_TRUE(Pending());
    EXPECT_EQ(ShownInFile(1).toInt(), 1);
    Show();
    EXPECT_FALSE(Pending());
    EXPECT_EQ(ShownInFile(1).toInt(), 1);
    EXPECT_TRUE(Grid()->IsChecked(Grid()->Model()->index(0, kShow)));

    // Moved: the row being left is posted.
    DoubleClickCell(0, kShow);
    Click(dlg->btn_cancel);
    // Moving the dataset off row 0 posts the pending switch, so Завод's 1 becomes 0 in the file.
    DM->q_sp.MoveTo(2);
    EXPECT_FALSE(Pending());
    EXPECT_EQ(ShownInFile(1).toInt(), 0);
}

TEST_F(SettingsDialog, TextTypedInTheGridIsPostedByOk) {
    Show();
    DoubleClickCell(2, kName);
    auto* editor = qobject_cast<QLineEdit*>(Grid()->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // insert replaces the selected text, the way typing over a selection does.
    editor->insert(QStringLiteral("Район-2"));  // typed over the selection
    Click(dlg->btn_ok);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp where id = 3 "
                                   "and idname = 'Район-2'")),
              1);
    EXPECT_FALSE(Pending());
}

// Percent text that is not a whole number is refused at OK with an error naming the column title
// and the text; the dialog stays open, SettingsChanged stays false, and the file keeps id 3's
// value 4.
TEST_F(SettingsDialog, PercentThatIsNotAWholeNumberIsRefusedBeforeItIsWritten) {
    // Checks the SQLite storage type as well as the value, so a number saved as text would not
    // count as kept.
    auto percentInFile = [] {
        return Count(
            QStringLiteral("select count(*) from vemta_sp where id = 3 and "
                           "allow_percent = 4 and typeof(allow_percent) = 'integer'"));
    };
    auto type = [&](const QString& text) {
        DoubleClickCell(2, kPercent);
        auto* editor = qobject_cast<QLineEdit*>(Grid()->InplaceEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insert(text);
    };
    Show();
    int shown = 0;
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("2.5"), QString()}) {
        type(text);
        Click(dlg->btn_ok);
        // shown counts the expected messages; each refusal must add exactly one.
        ASSERT_EQ(static_cast<int>(messages.messages().size()), ++shown) << text.toStdString();
        EXPECT_EQ(messages.texts().last(),
                  QStringLiteral("Откл, %: \"%1\" не является целым числом").arg(text));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(SettingsChanged);
        EXPECT_EQ(percentInFile(), 1);
    }
    // Leaving the row is refused too: the grid stays on it.
    type(QStringLiteral("x1"));
    // Clicking another row with the bad text pending is refused as well; the current row is polled
    // because the grid may return to row 2 only after further events.
    ClickCell(0, kName);
    ASSERT_EQ(static_cast<int>(messages.messages().size()), ++shown);
    EXPECT_EQ(messages.messages().back().kind, platform::MessageKind::Error);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Grid()->currentIndex().row() == 2; }));
    EXPECT_EQ(percentInFile(), 1);

    // Surrounding spaces are accepted: " 7 " is written as the integer 7 with no further message.
    type(QStringLiteral(" 7 "));
    Click(dlg->btn_ok);
    EXPECT_EQ(static_cast<int>(messages.messages().size()), shown);
    EXPECT_TRUE(SettingsChanged);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp where id = 3 and "
                                   "allow_percent = 7 and typeof(allow_percent) = 'integer'")),
              1);
}

// Remove deletes the current indicator at once, without a question, together with its composition
// and plan rows. Cancel does not bring it back: 3 rows remain, the two still listed plus the other
// workstation's.
TEST_F(SettingsDialog, RemoveDeletesAtOnceWithCompositionAndPlan) {
    Show();
    ClickCell(1, kName);
    Click(dlg->btn_remove_sp);
    EXPECT_TRUE(messages.messages().empty());  // no question asked
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Район")}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp where id = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav where id_sp = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol where id = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav")), 1);
    // After the removal the grid's current row still follows the dataset's record number.
    EXPECT_EQ(Grid()->currentIndex().row(), DM->q_sp.RecNo());

    Click(dlg->btn_cancel);  // not undone
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp")), 3);

    // Down to an empty list, then nothing more happens.
    Show();
    Click(dlg->btn_remove_sp);
    Click(dlg->btn_remove_sp);
    EXPECT_TRUE(Names().isEmpty());
    Click(dlg->btn_remove_sp);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp")),
              1);  // the other workstation's
    Click(dlg->btn_ok);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// The trigger aborts every update of vemta_sp, so posting the switched row at OK fails. The
// failure is shown as an Information message carrying the trigger's text. The dialog stays open,
// the clicked Marks box is not taken over and the row stays pending; Cancel then closes it with
// the file still at 0.
TEST_F(SettingsDialog, FailingPostOnOkShowsItsTextAndKeepsTheDialogOpen) {
    ExecSql(TDM::kReferenceConnection,
            QStringLiteral("create trigger no_update before update on vemta_sp "
                           "begin select raise(abort, 'Изменение запрещено'); end"));
    Marks = false;
    Show();
    DoubleClickCell(1, kShow);
    Click(dlg->cbMarks);
    Click(dlg->btn_ok);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Information);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("Изменение запрещено")))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(SettingsChanged);
    EXPECT_FALSE(Marks);
    EXPECT_TRUE(Pending());

    Click(dlg->btn_cancel);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(Marks);
    EXPECT_EQ(ShownInFile(2).toInt(), 0);
}

// Edit opens f_objects modally on the current row, not in add mode. After its OK the list shows
// the new name and both the grid and the dataset stay at row 2.
TEST_F(SettingsDialog, EditedIndicatorIsShownAgainAtItsRow) {
    OpenMetering();
    Show();
    ClickCell(2, kName);
    // WhenModal must be registered before the click that opens the modal dialog, because that
    // click blocks until the dialog closes.
    WhenModal([&](QWidget* modal) {
        EXPECT_EQ(modal, f_objects);
        EXPECT_FALSE(AddMode);
        EXPECT_EQ(f_objects->e_name->text(), QStringLiteral("Район"));
        f_objects->e_name->setText(QStringLiteral("Район Южный"));
        f_objects->btn_ok->click();
    });
    Click(dlg->btn_edit);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Город"),
                                    QStringLiteral("Район Южный")}));
    EXPECT_EQ(Grid()->currentIndex().row(), 2);
    EXPECT_EQ(DM->q_sp.RecNo(), 2);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

// Add opens f_objects in add mode. Inside it, a nested WhenModal answers the picker that
// f_objects' own add button opens by selecting the picker's first row. After both OKs the list has
// four names, the new one last and current, and CurrentSpId is 10.
TEST_F(SettingsDialog, AddedIndicatorIsListedAndMadeCurrent) {
    OpenMetering();
    Show();
    WhenModal([&](QWidget*) {
        EXPECT_TRUE(AddMode);
        f_objects->e_name->setText(QStringLiteral("Новый"));
        WhenModal([](QWidget* modal) {
            auto* picker = qobject_cast<Tf_incl*>(modal);
            picker->dbg_P->selectionModel()->select(
                picker->model->index(0, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
            picker->btn_ok->click();
        });
        f_objects->btn_add_sp->click();
        f_objects->btn_ok->click();
    });
    Click(dlg->btn_add_sp);
    EXPECT_EQ(Names().size(), 4);
    EXPECT_EQ(Names().last(), QStringLiteral("Новый"));
    EXPECT_EQ(CurrentSpId, 10);
    EXPECT_EQ(Grid()->currentIndex().row(), 3);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(SettingsDialog, CancelledEditorLeavesTheListAsItWas) {
    OpenMetering();
    Show();
    // The pending switch on row 0 shows whether the list was reloaded: it survives only if the
    // indicators query was not reopened.
    DoubleClickCell(0, kShow);  // a pending switch shows whether the list was reloaded
    for (QToolButton* button : {dlg->btn_add_sp, dlg->btn_edit}) {
        WhenModal([](QWidget*) { f_objects->btn_cancel->click(); });
        Click(button);
        EXPECT_TRUE(Pending()) << button->objectName().toStdString();
        EXPECT_EQ(Names().size(), 3);
    }
    // 4 rows in the file: the three listed indicators plus the other workstation's, so a cancelled
    // add wrote nothing.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp")), 4);
}

// ---- the main window's menu item ------------------------------------------

class SettingsMenu : public ::testing::Test {
  protected:
    // The reference file is filled through DM's connection, which is then dropped, so the main
    // window opens the file on its own through the connection written into the sandbox program
    // folder. f_settings is made as a child of the form, which is why TearDown does not delete it.
    void SetUp() override {
        ClearSettings();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
        const QString reference = MakeReferenceFile(box);
        WriteTestConnection(box, reference);
        DM = new TDM();
        platform::OpenSqliteFile(TDM::kReferenceConnection, reference);
        FillIndicators();
        platform::DropConnection(TDM::kReferenceConnection);
        form = new TMainForm();
        ASSERT_FALSE(StartupFailed);
        f_settings = new Tf_settings(form);
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        delete form;  // and the dialog with it
        f_settings = nullptr;
        delete DM;
        DM = nullptr;
        platform::SetProgramFolder(QString());
        ClearSettings();
    }

    // Window titles of the form's MDI children, in the order the form returns them.
    QStringList Captions() const {
        QStringList list;
        for (TMDIChild* child : form->Children()) {
            list << child->windowTitle();
        }
        return list;
    }

    Sandbox box;
    MessageCapture messages;
    TMainForm* form = nullptr;
};

// At start only the shown indicators, Завод and Район, have windows. Switching Город on and
// pressing OK rebuilds three windows. Month mode with the date 20 March gives a period starting on
// 1 March and 20 × 24 = 480 hours. Timer1 gets 5 × 60000 ms and Timer2 gets 7 × 1000 ms.
TEST_F(SettingsMenu, OkRebuildsTheWindowsForTheChosenPeriodAndSetsTheTimers) {
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Район")}));
    form->cbSlideShow->click();  // the slide show timer runs
    form->rbMonth->setChecked(true);
    // Signals are blocked so that setting the date does not rebuild the windows before the menu
    // item is triggered.
    form->DateEdit1->blockSignals(true);
    form->DateEdit1->SetDate(QDate(2026, 3, 20));
    form->DateEdit1->blockSignals(false);
    WhenModal([](QWidget* modal) {
        auto* d = qobject_cast<Tf_settings*>(modal);
        ASSERT_NE(d, nullptr);
        QTest::mouseDClick(
            d->zvkDBGrid1->viewport(), Qt::LeftButton, {},
            d->zvkDBGrid1->visualRect(d->zvkDBGrid1->Model()->index(1, kShow)).center());
        d->cbAutoRefresh->setChecked(true);
        TypeInto(d->SpinEdit1, QStringLiteral("5"));
        TypeInto(d->SpinEdit2, QStringLiteral("7"));
        d->btn_ok->click();
    });
    form->N4->trigger();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Город"),
                                       QStringLiteral("Район")}));
    EXPECT_EQ(PeriodBegin, platform::WallClock(QDate(2026, 3, 1)));
    EXPECT_EQ(HourCount, 20 * 24);
    EXPECT_EQ(RefreshTime, 5);
    EXPECT_EQ(form->Timer1->interval(), 5 * 60000);
    EXPECT_EQ(form->Timer2->interval(), 7000);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

// Cancel leaves the windows and the period untouched even though month mode was chosen, and the
// typed 30 is discarded. The timers are still set from the globals: 4 minutes gives 240000 ms, and
// 9 seconds gives 9000 ms on a slide-show timer that stays stopped.
TEST_F(SettingsMenu, CancelOnlyReadsTheTimersAgain) {
    const QList<TMDIChild*> before = form->Children();
    const QDateTime periodBegin = PeriodBegin;
    form->rbMonth->setChecked(true);
    RefreshTime = 4;
    SlideShowTime = 9;
    ASSERT_FALSE(form->Timer2->isActive());
    WhenModal([](QWidget* modal) {
        auto* d = qobject_cast<Tf_settings*>(modal);
        ASSERT_NE(d, nullptr);
        TypeInto(d->SpinEdit1, QStringLiteral("30"));
        d->btn_cancel->click();
    });
    form->N4->trigger();
    EXPECT_EQ(form->Children(), before);
    EXPECT_EQ(PeriodBegin, periodBegin);
    EXPECT_EQ(form->Timer1->interval(), 4 * 60000);
    EXPECT_EQ(form->Timer2->interval(), 9000);
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(SettingsMenu, ItemFollowsTheWindowMenu) {
    const QList<QAction*> menus = form->menuBar()->actions();
    int window = -1;
    // Finds the window menu by its text; if several menus match, the last one is kept. The
    // settings menu must come right after it, with N4 and N5 as its first two items.
    for (int i = 0; i < menus.size(); ++i) {
        if (menus[i]->text() == QStringLiteral("&Окно")) {
            window = i;
        }
    }
    ASSERT_GE(window, 0);
    ASSERT_GT(menus.size(), window + 1);
    EXPECT_EQ(menus[window + 1]->text(), QStringLiteral("Настройки"));
    EXPECT_EQ(menus[window + 1]->menu()->actions().mid(0, 2),
              (QList<QAction*>{form->N4, form->N5}));
    EXPECT_EQ(form->N4->text(), QStringLiteral("Общие настройки"));
    EXPECT_EQ(form->N5->text(), QStringLiteral("Ввод плановых величин"));
}

}  // namespace
