/*
 * Tests the hourly monitor's main frame and its startup routine with Google Test and Qt. The
 * MainWindow fixture seeds a reference SQLite file with indicators for this computer and one
 * other, and points the connection settings at it. Start() then builds TDM and a TestMainForm
 * whose windows are CountingChild instances that count refreshes and can throw or run a hook
 * mid-refresh. Tests drive the date editor, mode buttons, timers, slide show and tiling, and check
 * captions, period globals, refresh counts, geometries and captured messages. ProgramStart runs
 * StartHourlyMonitor against a sandboxed program folder, and both fixtures reset the shared
 * globals before and after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "common/connect_databases.h"
#include "common/core/Kor_func.h"
#include "common/core/connection_settings.h"
#include "common/u_dm.h"
#include "dialogs/u_incl.h"
#include "dialogs/u_objects.h"
#include "dialogs/u_prop_fider.h"
#include "hourly/Childwin.h"
#include "hourly/Main.h"
#include "hourly/Program.h"
#include "hourly/core/u_config.h"
#include "platform/chart.h"
#include "platform/core/compname.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "test_support.h"

using namespace dialogs;

using namespace common;

using namespace testing_support;
using namespace hourly;
using platform::ExecSql;
using platform::Registry;

namespace {

// An indicator window that counts its refreshes and fails on demand.
class CountingChild : public TMDIChild {
  public:
    using TMDIChild::TMDIChild;
    // The count goes up before the hook and before the throw, so a refresh that fails still
    // counts; FailingWindowRefresh relies on this when it expects {2, 2, 2} although window 3
    // threw.
    void RefreshData(const Period& period) override {
        ++refreshes;
        if (duringRefresh) {
            duringRefresh();
        }
        // Only the window whose IndicatorId matches throws, and it throws before the base refresh
        // runs, so the frame's error handling gets the database text that the tests compare word
        // for word.
        if (IndicatorId == failingId) {
            throw platform::DatabaseError(QStringLiteral("no such table: buf_v_int"));
        }
        TMDIChild::RefreshData(period);
    }
    // Per window, starting at 0; the build itself adds one, which is why a freshly started frame
    // reads {1, 1, 1}.
    int refreshes = 0;
    // -1 matches none of the seeded ids (1 to 5 and 9), so by default no window fails;
    // ResetMainState puts it back.
    static inline int failingId = -1;
    // Runs inside every refresh, as the user's input or a timer might.
    static inline std::function<void()> duringRefresh;
};

// Overriding the window factory makes every window the frame builds a CountingChild, which is what
// lets Refreshes() use static_cast on each child.
class TestMainForm : public TMainForm {
  public:
    TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator) override {
        return new CountingChild(indicator);
    }
};

// Clears the stored settings and every global the tests touch, including the CountingChild
// statics, so one test's failing id or hook cannot leak into the next.
void ResetMainState() {
    ClearSettings();
    StartupFailed = false;
    Destroying = false;
    ViewMode = 0;
    CountingChild::failingId = -1;
    CountingChild::duringRefresh = nullptr;
}

class MainWindow : public ::testing::Test {
  protected:
    // Each row is id, name, allowed percent, workstation and show_default; the tests show that
    // only show_default 1 yields a window, so ids 1, 3 and 5 appear, while 2 (0) and 4 (5) do not.
    void SetUp() override {
        ResetMainState();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
        referencePath = MakeReferenceFile(box);
        const QString c = QStringLiteral("fixture_ref");
        platform::OpenSqliteFile(c, referencePath);
        // Rows carry this computer's name in lower case so they belong to this workstation; the
        // row inserted below with another workstation must never produce a window.
        const QString me = platform::ComputerName().toLower();
        struct Row {
            int id;
            const char* name;
            int percent;
            int show;
        };
        for (const Row& r : {Row{1, "Завод", 2, 1}, Row{2, "Скрытый", 3, 0}, Row{3, "Город", 5, 1},
                             Row{4, "Пятерка", 2, 5}, Row{5, "Район", 4, 1}}) {
            ExecSql(c, QStringLiteral("insert into vemta_sp values (:id, :n, :p, :c, :s)"),
                    {{QStringLiteral("id"), r.id},
                     {QStringLiteral("n"), QString::fromUtf8(r.name)},
                     {QStringLiteral("p"), r.percent},
                     {QStringLiteral("c"), me},
                     {QStringLiteral("s"), r.show}});
        }
        ExecSql(c, QStringLiteral("insert into vemta_sp values (9, 'Чужой', 2, 'OTHER-WS', 1)"));
        // The fixture's own connection is dropped before the frame opens the same file under its
        // own connection.
        platform::DropConnection(c);
        // These connection settings switch on automatic connection and point both databases at
        // sandbox SQLite files, so Start() reaches working databases.
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteBool(conn::kAutoConnectVemta, true);
        reg.WriteString(conn::kUsernameVemta, QStringLiteral("demo"));
        reg.WriteString(conn::kAliasVemta, MakeSqliteMetering(box));
        reg.WriteString(conn::kDbPathKorvane, referencePath);
    }

    // form is deleted before DM, and both are nulled so a later Start() or TearDown never deletes
    // them twice; the timer-interval test relies on the nulling when it deletes and rebuilds
    // inside its loop.
    void TearDown() override {
        delete form;
        form = nullptr;
        delete DM;
        DM = nullptr;
        platform::SetProgramFolder(QString());
        ResetMainState();
    }

    // Uses a separate connection name and drops it at once; the change is seen only when the frame
    // next runs BuildWindows or Start.
    void SetIndicatorShown(int id, int show) {
        const QString c = QStringLiteral("fixture_ref2");
        platform::OpenSqliteFile(c, referencePath);
        ExecSql(c, QStringLiteral("update vemta_sp set show_default = :s where id = :id"),
                {{QStringLiteral("s"), show}, {QStringLiteral("id"), id}});
        platform::DropConnection(c);
    }

    // Creates and shows the main window as the program block does.
    void Start() {
        // DM is created first because the frame's constructor reads through it; StartupFailed is
        // set when that construction fails, which would make every later check meaningless.
        DM = new TDM();
        form = new TestMainForm();
        ASSERT_FALSE(StartupFailed);
        form->resize(1200, 800);
        form->show();
        QCoreApplication::processEvents();
    }

    // Captions, Refreshes and Geometries all follow the order of form->Children(), so their lists
    // line up index by index.
    QStringList Captions() const {
        QStringList list;
        for (TMDIChild* child : form->Children()) {
            list << child->windowTitle();
        }
        return list;
    }
    QList<int> Refreshes() const {
        QList<int> list;
        for (TMDIChild* child : form->Children()) {
            list << static_cast<CountingChild*>(child)->refreshes;
        }
        return list;
    }
    QList<QRect> Geometries() const {
        QList<QRect> list;
        for (TMDIChild* child : form->Children()) {
            // Geometry is taken from the MDI sub-window wrapping the child, because tiling moves
            // the wrapper rather than the child itself.
            list << form->SubWindowOf(child)->geometry();
        }
        return list;
    }

    Sandbox box;
    MessageCapture messages;
    QString referencePath;
    TestMainForm* form = nullptr;
};

// Windows follow the query order 1, 3, 5, take tags 0, 1, 2, and the last one built becomes
// CurrentId; the period starts as today with 24 hours.
TEST_F(MainWindow, BuildsOneWindowPerShownIndicatorInQueryOrder) {
    Start();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("Завод"), QStringLiteral("Город"),
                                       QStringLiteral("Район")}));
    QList<int> tags;
    for (TMDIChild* child : form->Children()) {
        tags << child->Tag;
    }
    EXPECT_EQ(tags, (QList<int>{0, 1, 2}));
    TMDIChild* city = form->Children()[1];
    EXPECT_EQ(city->IndicatorId, 3);
    EXPECT_EQ(city->IndicatorName, QStringLiteral("Город"));
    EXPECT_EQ(city->AllowPercent, 5.0);
    EXPECT_EQ(CurrentId, 5);                        // the last one made current
    EXPECT_EQ(Refreshes(), (QList<int>{1, 1, 1}));  // each loads once while created
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(form->DateEdit1->Date(), platform::WallClockNow().date());
    EXPECT_EQ(PeriodBegin, platform::WallClock(platform::WallClockNow().date()));
    EXPECT_EQ(HourCount, 24);
}

// The period runs from the first of the month (month mode) or from the date itself (day mode) up
// to the next day; for example March 31 in month mode gives March 1 to April 1, 31 days times 24 =
// 744 hours.
TEST_F(MainWindow, PeriodOfDayAndMonth) {
    Start();
    struct Case {
        bool month;
        QDate date;
        QDate begin;
        int hours;
    };
    const Case cases[] = {
        {false, {2026, 3, 1}, {2026, 3, 1}, 24},     {true, {2026, 3, 1}, {2026, 3, 1}, 24},
        {true, {2026, 3, 31}, {2026, 3, 1}, 744},    {false, {2026, 3, 31}, {2026, 3, 31}, 24},
        {true, {2026, 10, 25}, {2026, 10, 1}, 600},  {true, {2024, 2, 29}, {2024, 2, 1}, 696},
        {false, {2026, 12, 31}, {2026, 12, 31}, 24},
    };
    for (const Case& c : cases) {
        (c.month ? form->rbMonth : form->rbDay)->setChecked(true);
        form->DateEdit1->SetDate(c.date);
        EXPECT_EQ(PeriodBegin, platform::WallClock(c.begin)) << c.date.toString().toStdString();
        EXPECT_EQ(PeriodEnd, platform::WallClock(c.date.addDays(1)));
        EXPECT_EQ(HourCount, c.hours);
        EXPECT_EQ(PeriodBegin.timeSpec(), Qt::UTC);
    }
}

// A click on the mode button already pressed does not refresh, but setting a date always does,
// even the same date; switching mode refreshes once and sets ViewMode.
TEST_F(MainWindow, ModeButtonsRefreshOnlyOnChangeCalendarAlways) {
    Start();
    form->rbDay->click();  // already pressed
    EXPECT_EQ(Refreshes(), (QList<int>{1, 1, 1}));
    form->DateEdit1->SetDate(QDate(2026, 3, 31));
    EXPECT_EQ(Refreshes(), (QList<int>{2, 2, 2}));
    form->rbMonth->click();
    EXPECT_EQ(Refreshes(), (QList<int>{3, 3, 3}));
    EXPECT_EQ(HourCount, 744);
    EXPECT_EQ(ViewMode, 1);
    form->rbMonth->click();
    EXPECT_EQ(Refreshes(), (QList<int>{3, 3, 3}));
    form->DateEdit1->SetDate(QDate(2026, 3, 31));  // the same date again
    EXPECT_EQ(Refreshes(), (QList<int>{4, 4, 4}));
    form->rbDay->click();
    EXPECT_EQ(HourCount, 24);
    EXPECT_EQ(Refreshes(), (QList<int>{5, 5, 5}));
}

// A tick refreshes only when AutoRefresh is on and the shown date is today; in every other case it
// skips the refresh, yet Timer1 keeps running.
TEST_F(MainWindow, RefreshTimerOnlyForTodayWithAutoRefresh) {
    Start();
    const QDate today = platform::WallClockNow().date();
    struct Case {
        bool autoRefresh;
        QDate date;
        bool refreshes;
    };
    for (const Case& c : {Case{true, today, true}, Case{true, today.addDays(-1), false},
                          Case{false, today, false}, Case{false, today.addDays(-3), false}}) {
        AutoRefresh = c.autoRefresh;
        form->DateEdit1->SetDate(c.date);
        const int before = Refreshes()[0];
        form->Timer1Timer();
        EXPECT_EQ(Refreshes()[0] - before, c.refreshes ? 1 : 0)
            << c.autoRefresh << " " << c.date.toString().toStdString();
    }
    EXPECT_TRUE(form->Timer1->isActive());
}

// RefreshTime is stored in minutes and SlideShowTime in seconds: 5 becomes 300000 ms and 7 becomes
// 7000 ms; unchecking the slide show box clears SlideShow and stops Timer2.
TEST_F(MainWindow, TimersFollowTheSettings) {
    Registry reg;
    reg.OpenKey(kSettingsKey, true);
    reg.WriteInteger(QStringLiteral("RefreshTime"), 5);
    reg.WriteInteger(QStringLiteral("SlideShowTime"), 7);
    reg.WriteBool(QStringLiteral("SlideShow"), true);
    reg.CloseKey();
    Start();
    EXPECT_EQ(form->Timer1->interval(), 5 * 60000);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer2->interval(), 7000);
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_TRUE(form->cbSlideShow->isChecked());
    form->cbSlideShow->click();
    EXPECT_FALSE(SlideShow);
    EXPECT_FALSE(form->Timer2->isActive());
}

// Zero or negative stops the timer, and larger values are converted unchanged until the
// milliseconds exceed an int, which is then held at 2147483647; for example 71583 minutes times
// 60000 = 4294980000 ms.
TEST_F(MainWindow, TimerIntervalsAsStoredUpToTheLongestATimerHolds) {
    struct Case {
        int refreshTime;
        int slideShowTime;
        bool refreshRuns;
        int refreshMs;
        bool slideRuns;
        int slideMs;
    };
    const Case cases[] = {
        {0, 0, false, 0, false, 0},                       // 0: the timer does not fire
        {-5, -1, false, 0, false, 0},                     // below 0 likewise
        {75, 90, true, 75 * 60000, true, 90000},          // above the dialog's 60: as stored
        {100000, 3600, true, 2147483647, true, 3600000},  // held at the longest
        {71583, 61, true, 2147483647, true, 61000},       // would overflow an int
        {1, 1, true, 60000, true, 1000},
    };
    for (const Case& c : cases) {
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        reg.WriteInteger(QStringLiteral("RefreshTime"), c.refreshTime);
        reg.WriteInteger(QStringLiteral("SlideShowTime"), c.slideShowTime);
        reg.WriteBool(QStringLiteral("SlideShow"), true);
        reg.CloseKey();
        // Each case builds a fresh frame from the settings just written, then deletes it and DM so
        // the next Start() does not read an old timer.
        Start();
        const auto what = testing::Message() << c.refreshTime << "/" << c.slideShowTime;
        EXPECT_EQ(form->Timer1->isActive(), c.refreshRuns) << what;
        EXPECT_EQ(form->Timer2->isActive(), c.slideRuns) << what;
        if (c.refreshRuns) {
            EXPECT_EQ(form->Timer1->interval(), c.refreshMs) << what;
        }
        if (c.slideRuns) {
            EXPECT_EQ(form->Timer2->interval(), c.slideMs) << what;
        }
        EXPECT_EQ(RefreshTime, c.refreshTime) << "the setting itself is kept";
        delete form;
        form = nullptr;
        delete DM;
        DM = nullptr;
    }
}

// During a refresh the frame and an open dialog stay enabled, so neither loses focus or
// activation, yet user input sent meanwhile must not start a nested refresh.
TEST_F(MainWindow, ARefreshKeepsFocusAndActivationAndIgnoresInputMeanwhile) {
    Start();
    form->activateWindow();
    QWidget* editor =
        form->DateEdit1->focusProxy() ? form->DateEdit1->focusProxy() : form->DateEdit1;
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    auto* other = new QDialog(form);  // a dialog open over the frame
    other->show();
    other->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), other);
    bool frameEnabled = false;
    bool dialogEnabled = false;
    int nested = 0;
    // The hook runs inside the first window's RefreshData, so it samples the enabled state
    // mid-refresh and measures any refresh that the click or key would start.
    CountingChild::duringRefresh = [&] {
        frameEnabled = form->isEnabled();
        dialogEnabled = other->isEnabled();
        // A click and a key of the user while the windows refresh go nowhere.
        const int before = Refreshes().value(0);
        QTest::mouseClick(form->btn_refresh, Qt::LeftButton);
        QTest::keyClick(form, Qt::Key_N, Qt::ControlModifier);
        nested += Refreshes().value(0) - before;
    };
    // Here the dialog is active; the check afterwards shows that the refresh did not move
    // activation back to the frame.
    form->RefreshAll();
    CountingChild::duringRefresh = nullptr;
    EXPECT_TRUE(frameEnabled) << "disabling the frame would take its focus away";
    EXPECT_TRUE(dialogEnabled);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(QApplication::activeWindow(), other);
    other->close();
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form);
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    // A second refresh, now with the frame active and the date editor focused, must leave both
    // where they were.
    form->RefreshAll();
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(QApplication::activeWindow(), form);
    // Afterwards the frame takes input again.
    const int before = Refreshes().value(0);
    // A click after the refresh does reach the button, which shows the frame no longer ignores
    // input once the refresh is over.
    QTest::mouseClick(form->btn_refresh, Qt::LeftButton);
    EXPECT_EQ(Refreshes().value(0), before + 1);
    delete other;
}

// With all five shown, each grid must fit every row without scrolling, each chart must keep at
// least its minimum hinted height, and no two sub-windows may overlap.
TEST_F(MainWindow, FiveWindowsKeepTheirTablesWholeAndTheirChartsUsable) {
    SetIndicatorShown(2, 1);
    SetIndicatorShown(4, 1);
    Start();
    form->resize(1280, 800);
    form->BuildWindows();
    QCoreApplication::processEvents();
    const QList<TMDIChild*> children = form->Children();
    ASSERT_EQ(children.size(), 5);
    const QList<QRect> g = Geometries();
    for (int i = 0; i < children.size(); ++i) {
        TMDIChild* w = children[i];
        // Each row takes its default height plus one pixel, and the horizontal scroll bar's height
        // is taken off the grid height before comparing.
        const int tableHeight = w->Grid->RowCount() * (w->Grid->DefaultRowHeight() + 1);
        EXPECT_GE(w->Grid->height() - w->Grid->ScrollBarHeight(), tableHeight) << i;
        EXPECT_GE(w->Chart->height(), w->Chart->minimumSizeHint().height()) << i;
        for (int j = 0; j < i; ++j) {
            EXPECT_FALSE(g[i].intersects(g[j])) << i << " and " << j;
        }
    }
}

// Three windows are tiled side by side across the full viewport height; a refresh or a resize
// re-tiles them even after a cascade.
TEST_F(MainWindow, ThreeWindowsSideBySideOthersOneAboveTheOther) {
    Start();
    QList<QRect> g = Geometries();
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0].top(), g[1].top());
    EXPECT_EQ(g[1].top(), g[2].top());
    EXPECT_LT(g[0].left(), g[1].left());
    EXPECT_LT(g[1].left(), g[2].left());
    EXPECT_EQ(g[0].height(), form->mdiArea->viewport()->height());

    // A refresh tiles three windows again.
    form->mdiArea->cascadeSubWindows();
    form->RefreshAll();
    EXPECT_EQ(Geometries(), g);

    // Resize tiles them too.
    form->mdiArea->cascadeSubWindows();
    form->resize(1000, 700);
    QCoreApplication::processEvents();
    g = Geometries();
    EXPECT_EQ(g[0].top(), g[2].top());
    // The widths add up to the viewport width exactly, so the tiling leaves no gap after the
    // resize.
    EXPECT_EQ(g[0].width() + g[1].width() + g[2].width(), form->mdiArea->viewport()->width());

    for (int shownCount : {2, 4}) {
        // For four windows, ids 4 and 5 are both shown, giving 1, 3, 4, 5; for two, id 4 gets
        // show_default 5 and id 5 gets 0, leaving 1 and 3.
        SetIndicatorShown(4, shownCount == 4 ? 1 : 5);
        SetIndicatorShown(5, shownCount == 4 ? 1 : 0);
        form->BuildWindows();
        QCoreApplication::processEvents();  // the area's scroll bars follow
        g = Geometries();
        ASSERT_EQ(g.size(), shownCount);
        for (int i = 1; i < shownCount; ++i) {
            EXPECT_EQ(g[i].left(), g[0].left());
            // bottom() + 1 means each window starts on the row right below the previous one,
            // stacked with no gap and no overlap.
            EXPECT_EQ(g[i].top(), g[i - 1].bottom() + 1);
            EXPECT_EQ(g[i].width(), form->mdiArea->viewport()->width());
        }
        // Refresh does not re-tile them.
        form->mdiArea->cascadeSubWindows();
        const QList<QRect> cascaded = Geometries();
        form->RefreshAll();
        EXPECT_EQ(Geometries(), cascaded);
    }
}

// A forward step goes to the next tag and wraps to 0 when that tag equals the window count; a step
// with false does not move.
TEST_F(MainWindow, SlideShowWrapsAndStopsAtAGap) {
    Start();
    QList<TMDIChild*> children = form->Children();
    auto activate = [&](TMDIChild* child) {
        form->mdiArea->setActiveSubWindow(form->SubWindowOf(child));
    };
    activate(children[2]);
    form->SlideShowStep(true);
    EXPECT_EQ(form->ActiveChild(), children[0]);  // wraps to tag 0
    form->SlideShowStep(true);
    EXPECT_EQ(form->ActiveChild(), children[1]);
    form->SlideShowStep(false);
    EXPECT_EQ(form->ActiveChild(), children[1]);

    // The user closes tag 1: the rotation stops where the following tag has gone.
    form->SubWindowOf(children[1])->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->Children().size(), 2);
    activate(children[0]);
    form->SlideShowStep(true);
    EXPECT_EQ(form->ActiveChild(), children[0]);
    // With two windows left, tag 2's successor is 3, which neither equals the count 2 (so no wrap)
    // nor belongs to any window, so the active window stays.
    activate(children[2]);  // tag 2: 3 is not the number of windows, and no window has it
    form->SlideShowStep(true);
    EXPECT_EQ(form->ActiveChild(), children[2]);
}

// With all three shown rows hidden, building, stepping, refreshing and resizing an empty frame
// must show no message and leave the refresh timer running.
TEST_F(MainWindow, EmptyWorkstationGetsAnEmptyFrame) {
    for (int id : {1, 3, 5}) {
        SetIndicatorShown(id, 0);
    }
    Start();
    EXPECT_TRUE(form->Children().isEmpty());
    form->SlideShowStep(true);  // nothing to rotate
    form->RefreshAll();
    form->FormResize();
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(messages.messages().empty());
}

// Window 3 throws, yet all three windows refresh again, exactly one error message names the window
// and quotes the database text, and the frame stays enabled.
TEST_F(MainWindow, FailingWindowRefreshIsShownAndTheOthersStillRefresh) {
    Start();
    CountingChild::failingId = 3;
    form->RefreshAll();
    EXPECT_EQ(Refreshes(), (QList<int>{2, 2, 2}));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("Окно «Город» не обновлено: база данных сообщила об ошибке.\n"
                             "Сообщение базы данных:\n"
                             "no such table: buf_v_int"));
    EXPECT_TRUE(form->isEnabled());

    // Through the refresh button, the same.
    form->btn_refresh->click();
    // A refresh through the button reports the same fault once more, because a refresh by hand
    // always shows it.
    EXPECT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(form->isEnabled());
}

// A fault the user has seen (the box closed on it) is not shown again by the
// timer's refreshes while it stays the same; the timer still refreshes, and a
// refresh by hand shows it again.
TEST_F(MainWindow, ASeenFaultIsNotShownAgainByTheTimerButByHand) {
    Start();
    CountingChild::failingId = 3;
    form->RefreshAll();
    ASSERT_EQ(messages.messages().size(), 1u);
    AutoRefresh = true;
    // This clears the record the timer path keeps of automatic refreshes, so the tick below is
    // treated as the timer's own.
    form->Automatic() = monitor::AutomaticRefreshes();  // however long the first one took
    form->Timer1Timer();
    // The tick refreshes every window, failing one included, but does not report the fault again
    // because it is unchanged.
    EXPECT_EQ(Refreshes(), (QList<int>{3, 3, 3}));  // the tick still refreshed
    EXPECT_EQ(messages.messages().size(), 1u);
    form->RefreshAll();  // by hand: shown again
    EXPECT_EQ(messages.messages().size(), 2u);
}

// A window whose first load fails while the frame is built keeps its place and caption; the build
// goes on with the rest and the error is shown once.
TEST_F(MainWindow, WindowThatCannotLoadStaysAndTheBuildGoesOn) {
    CountingChild::failingId = 1;
    Start();
    EXPECT_EQ(Captions().size(), 3);
    EXPECT_EQ(messages.count(
                  QStringLiteral("Окно «Завод» не обновлено: база данных сообщила об ошибке.\n"
                                 "Сообщение базы данных:\n"
                                 "no such table: buf_v_int")),
              1);
    EXPECT_EQ(Captions()[0], QStringLiteral("Завод"));
    EXPECT_TRUE(form->isEnabled());
}

// Clicking the slide show box turns it on; closing the frame must write that, together with the
// program folder, into the settings.
TEST_F(MainWindow, ClosingSavesTheSettings) {
    Start();
    form->cbSlideShow->click();
    form->close();
    Registry reg;
    reg.OpenKey(kSettingsKey, false);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("SlideShow")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Limits_RD_Directory")), platform::ProgramFolder());
}

TEST_F(MainWindow, ARefreshDuringTheIndicatorEditorLeavesItsCompositionAlone) {
    {
        const QString c = QStringLiteral("fixture_ref3");
        platform::OpenSqliteFile(c, referencePath);
        // Gives indicator 5 a composition row; in AddMode the editor starts with no feeders
        // anyway, so a refresh must not pull this row into it.
        ExecSql(c, QStringLiteral("insert into vemta_sp_sostav values (5, 1, 10, 1, 1, 1)"));
        platform::DropConnection(c);
    }
    Start();
    EditorDialogs dialogs;
    AddMode = true;  // a new indicator: no feeders yet
    bool stayedOpen = false;
    // The callback runs once the editor is modal: a refresh happens as the timer would, OK is
    // rejected because there are no feeders, and cancel then closes the dialog so exec() returns.
    WhenModal([&](QWidget*) {
        form->RefreshAll();  // the refresh timer firing while the editor is open
        f_objects->btn_ok->click();
        stayedOpen = f_objects->isVisible();
        f_objects->btn_cancel->click();
    });
    f_objects->exec();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages.count(QStringLiteral(
                  "В состав контролируемого показателя должен входить хотя бы один фидер")),
              1);
}

// ---- the program block --------------------------------------------------

class ProgramStart : public ::testing::Test {
  protected:
    // Only the program folder is set; no connection settings are written, so a start fails unless
    // a test supplies them.
    void SetUp() override {
        ResetMainState();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
    }
    void TearDown() override {
        // Called even when a start returned false, so anything the start created is torn down
        // before the globals are reset.
        FinishHourlyMonitor();
        platform::SetProgramFolder(QString());
        ResetMainState();
    }
    Sandbox box;
    MessageCapture messages;
};

// With no connections configured, the start fails with two messages, creates neither MainForm nor
// DM, and the settings hold only the 36 defaults.
TEST_F(ProgramStart, UnreachableDatabasesStartTheToolAndEndWithoutSaving) {
    EXPECT_FALSE(StartHourlyMonitor());
    EXPECT_EQ(messages.texts(),
              (QStringList{kConnectFailedMessage, QStringLiteral("Ошибка при вызове")}));
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(DM, nullptr);
    Registry reg;
    reg.OpenKey(kSettingsKey, false);
    EXPECT_EQ(reg.ValueNames().size(), 36);  // defaults only, nothing saved
}

TEST_F(ProgramStart, StandardDialogsSpeakRussian) {
    // Even a start that ends early (no databases here) has loaded Qt's own
    // Russian translations: the tool is started with its dialogs in Russian.
    EXPECT_FALSE(StartHourlyMonitor());
    EXPECT_EQ(StandardDialogTexts().join(" | ").toStdString(),
              StandardDialogTextsInRussian().join(" | ").toStdString());
}

// A script with the tool's name is placed in the program folder; the failed start still launches
// it, so only the connection message appears, and the marker file shows that it ran.
TEST_F(ProgramStart, TheToolIsStartedFromTheOwnFolder) {
#ifndef Q_OS_WIN
    QDir().mkpath(box.path(QStringLiteral("prog")));
    const QString marker = box.path(QStringLiteral("tool-started"));
    QFile script(box.path(QStringLiteral("prog/vemta_logon_acs")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(StartHourlyMonitor());
    EXPECT_EQ(messages.texts(), QStringList{kConnectFailedMessage});
    // The tool runs in its own process, so the test polls for the marker for up to 300 times 10
    // ms, three seconds in all.
    for (int i = 0; i < 300 && !QFileInfo::exists(marker); ++i) {
        QThread::msleep(10);
    }
    EXPECT_TRUE(QFileInfo::exists(marker));
#endif
}

// A text value where a number is stored makes the start fail with one error naming the key, the
// settings file's native path and the stored text, and no main window is made.
TEST_F(ProgramStart, SettingOfTheWrongKindShowsTheRegistryErrorAndEnds) {
    Registry reg;
    reg.OpenKey(kSettingsKey, true);
    reg.WriteString(QStringLiteral("SlideShowTime"), QStringLiteral("ten"));
    reg.CloseKey();
    EXPECT_FALSE(StartHourlyMonitor());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(
        QStringLiteral("Значение «SlideShowTime» в файле настроек ") +
        QDir::toNativeSeparators(box.configFolder() +
                                 QStringLiteral("/Korvane/vemta_Kvadrol.conf")) +
        QStringLiteral(" имеет неверный тип: записано «ten»")))
        << messages.messages()[0].text.toStdString();
    EXPECT_EQ(MainForm, nullptr);
}

// With both databases reachable, the start succeeds and shows the frame maximised, with its
// caption as the window title, an application icon and no message.
TEST_F(ProgramStart, ReachableDatabasesShowTheMaximisedMainWindow) {
    const QString ref = MakeReferenceFile(box);
    Registry reg;
    reg.OpenKey(conn::kKey, true);
    reg.WriteString(conn::kAliasVemta, MakeSqliteMetering(box));
    reg.WriteString(conn::kDbPathKorvane, ref);
    reg.CloseKey();
    ASSERT_TRUE(StartHourlyMonitor());
    ASSERT_NE(MainForm, nullptr);
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(MainForm->isMaximized());
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Квадрол"));
    // The title is exactly the caption, and the program has an icon of its own.
    ASSERT_NE(MainForm->windowHandle(), nullptr);
    EXPECT_EQ(MainForm->windowHandle()->title(), QStringLiteral("Квадрол"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_TRUE(messages.messages().empty());
}

}  // namespace
