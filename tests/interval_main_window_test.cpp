/*
 * Tests the interval edition's main window by building it the way the program block does, inside a
 * sandbox, and driving it through its controls, timer slots and modal dialogs. SetUp fills a
 * reference SQLite file with three objects, two of them shown, and writes the connection settings
 * to the registry. It also swaps the sound player for a hook that only records paths. TestMainForm
 * pins the clock to kNow and makes every indicator window a CountingChild. Those windows count
 * refreshes and prints, keep the last bounds, and can be given a status or a value problem, so
 * each test checks refresh counts, interval bounds and the alarm timer. The loop tests restart the
 * fixture by calling TearDown then SetUp between cases.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "common/core/connection_settings.h"
#include "common/u_dm.h"
#include "dialogs/u_limits.h"
#include "dialogs/u_objects.h"
#include "interval/Childwin.h"
#include "interval/Main.h"
#include "interval/Program.h"
#include "interval/core/u_config.h"
#include "interval/u_lines_param.h"
#include "interval/u_sel_int.h"
#include "interval/u_settings.h"
#include "monitor_shared/About.h"
#include "platform/chart.h"
#include "platform/core/compname.h"
#include "platform/core/desktop.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/date_edit.h"
#include "platform/sound.h"
#include "platform/spin_edit.h"
#include "test_support.h"

using namespace dialogs;

using namespace common;

using namespace testing_support;
using namespace interval;
using platform::ExecSql;
using platform::Registry;
using platform::WallClock;

namespace {

// An indicator window that counts its refreshes and may be given a status.
class CountingChild : public TMDIChild {
  public:
    using TMDIChild::TMDIChild;
    // Counts the call and keeps the bounds, then lets the real refresh fill the rows. Only after
    // that does it overwrite Status with the forced value, so the test's status wins over whatever
    // the base computed.
    void RefreshData(const Bounds& bounds) override {
        ++refreshes;
        lastBounds = bounds;
        TMDIChild::RefreshData(bounds);
        Status = forcedStatus;
        // The problem is thrown last, after rows and status are set. A window that reports a
        // left-out value therefore still carries its status and counts as refreshed.
        if (!problem.isEmpty()) {
            throw monitor::ValueProblems(problem);
        }
    }
    // Counts the call instead of printing, so the print command can be checked per window.
    void PrintChart() override { ++prints; }
    int refreshes = 0;
    int prints = 0;
    Bounds lastBounds;
    // With kNoStatus as default, no window raises the alarm unless a test forces a status.
    int forcedStatus = kNoStatus;
    QString problem;  // a value left out by the refresh
};

// The main window on a clock of the test.
class TestMainForm : public TMainForm {
  public:
    // Every indicator window the form creates comes from here, which is what makes the static_cast
    // in Windows() valid.
    TMDIChild* NewIndicatorWindow(const monitor::IndicatorInfo& indicator) override {
        return new CountingChild(indicator);
    }
    // The form reads the time only through this, and ResetMainState sets it back to kNow before
    // and after each test.
    QDateTime Now() const override { return now; }
    static inline QDateTime now;
};

// At 10:37 the current hour is 10, which is why the hour picker is expected at index 10.
const QDateTime kNow = WallClock({2026, 6, 15}, {10, 37});

// Clears the settings and the globals shared between the form and the tests. It runs in both SetUp
// and TearDown, so a restart inside a loop test begins from the same state.
void ResetMainState() {
    ClearSettings();
    StartupFailed = false;
    Destroying = false;
    ViewMode = 0;
    FirstInterval = LastInterval = IntervalCount = 0;
    TestMainForm::now = kNow;
}

class IntervalMainWindow : public ::testing::Test {
  protected:
    // Each test gets a fresh sandbox with its own program folder and reference file, so databases
    // and settings never leak between tests.
    void SetUp() override {
        ResetMainState();
        box = std::make_unique<Sandbox>();
        platform::SetProgramFolder(box->path(QStringLiteral("prog")));
        const QString referencePath = MakeReferenceFile(*box);
        const QString c = QStringLiteral("fixture_ref");
        platform::OpenSqliteFile(c, referencePath);
        const QString me = platform::ComputerName();
        // The third value is the show flag. The hidden object gets no window, so every started
        // form is expected to have exactly two.
        for (const auto& [id, name, show] :
             {std::tuple{1, "Завод", 1}, std::tuple{2, "Скрытый", 0}, std::tuple{3, "Город", 1}}) {
            ExecSql(c, QStringLiteral("insert into vemta_sp values (:id, :n, 2, :c, :s)"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("n"), QString::fromUtf8(name)},
                     {QStringLiteral("c"), me},
                     {QStringLiteral("s"), show}});
        }
        // The fixture's connection is dropped before the form opens its own on the same file.
        platform::DropConnection(c);
        // Auto-connect plus the two database paths let the data module connect at startup without
        // asking.
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteBool(conn::kAutoConnectVemta, true);
        reg.WriteString(conn::kAliasVemta, MakeSqliteMetering(*box));
        reg.WriteString(conn::kDbPathKorvane, referencePath);
        // Each played sound lands in the sounds list instead of on an audio device, so tests count
        // plays by list size.
        platform::SetSoundHook([this](const QString& path) { sounds << path; });
    }

    // Form and dialogs go before the data module they use, and the sandbox goes last because it
    // holds the database files.
    void TearDown() override {
        DestroyForm();
        delete DM;
        DM = nullptr;
        platform::SetSoundHook(nullptr);
        platform::SetProgramFolder(QString());
        ResetMainState();
        box.reset();
    }

    // The dialogs and the main window, as the program block releases them.
    void DestroyForm() {
        // Every pointer is nulled after its delete, so a second call is harmless. This covers a
        // test that already destroyed the form, or one that never made the dialogs, because
        // deleting a null pointer does nothing.
        delete f_settings;
        f_settings = nullptr;
        delete f_lines_param;
        f_lines_param = nullptr;
        delete AboutBox;
        AboutBox = nullptr;
        delete f_limits;
        f_limits = nullptr;
        delete f_sel_int;
        f_sel_int = nullptr;
        delete form;
        form = nullptr;
    }

    // Stores a setting of the interval edition before the start.
    static void Setting(const char* name, int value) {
        Registry reg;
        reg.OpenKey(kSettingsKey, true);
        reg.WriteInteger(QString::fromLatin1(name), value);
    }

    // Creates and shows the main window as the program block does.
    void Start() {
        // The data module must exist before the form, which reads the databases while it is built.
        DM = new TDM();
        form = new TestMainForm();
        f_sel_int = new Tf_sel_int(form);
        // StartupFailed is checked after the interval-type dialog exists. An ASSERT here returns
        // only from Start, and the captured messages are printed to show why startup failed.
        ASSERT_FALSE(StartupFailed) << messages.texts().join(" | ").toStdString();
        f_limits = new Tf_limits(form);
        f_settings = new Tf_settings(form);
        f_lines_param = new Tf_lines_param(form);
        AboutBox = new monitor::TAboutBox(QStringLiteral("About"), QStringLiteral("Квадрол"), form);
        form->resize(1200, 800);
        form->show();
        // Lets queued show and layout events run before the test inspects the windows.
        QCoreApplication::processEvents();
    }

    // Windows come in the form's own order, which tests use to address the first and second
    // object.
    QList<CountingChild*> Windows() const {
        QList<CountingChild*> list;
        for (TMDIChild* child : form->Children()) {
            list << static_cast<CountingChild*>(child);
        }
        return list;
    }
    QList<int> Refreshes() const {
        QList<int> list;
        for (CountingChild* child : Windows()) {
            list << child->refreshes;
        }
        return list;
    }
    // Affects only the next RefreshData. The Status a window holds now stays until it is refreshed
    // again.
    void ForceStatus(int status) {
        for (CountingChild* child : Windows()) {
            child->forcedStatus = status;
        }
    }
    // The user picks an hour.
    void PickHour(int hour) {
        // setCurrentIndex alone does not emit activated, so the signal is sent by hand to reach
        // the form's handler. A bare setCurrentIndex, as used later, changes the hour without a
        // refresh.
        form->cb_interval->setCurrentIndex(hour);
        emit form->cb_interval->activated(hour);
    }

    std::unique_ptr<Sandbox> box;
    MessageCapture messages;
    QStringList sounds;
    TestMainForm* form = nullptr;
};

// With three-minute intervals an hour has 20, so the count is 60/3+2 = 22. The expected first
// interval, 198, is 10*20-2, and the last is 198+22 = 220.
TEST_F(IntervalMainWindow, OpensInTheHourViewOfTheCurrentHour) {
    Setting("TypeInterval", 3);
    Start();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Квадрол по трехминутным интервалам"));
    EXPECT_EQ(form->cb_interval->currentIndex(), 10);
    EXPECT_EQ(form->cb_interval->count(), 24);
    EXPECT_EQ(form->cb_interval->itemText(23), QStringLiteral("23:00-24:00"));
    EXPECT_EQ(form->DateEdit1->Date(), kNow.date());
    EXPECT_TRUE(form->rbDay->isChecked());
    EXPECT_EQ(form->rbDay->text(), QStringLiteral("Час"));
    EXPECT_EQ(form->rbMonth->text(), QStringLiteral("Сутки"));
    EXPECT_EQ(PeriodBegin, WallClock(kNow.date()));
    EXPECT_EQ(FirstInterval, 198);
    EXPECT_EQ(LastInterval, 220);
    EXPECT_EQ(IntervalCount, 22);
    ASSERT_EQ(Windows().size(), 2);
    EXPECT_EQ(Windows()[0]->windowTitle(), QStringLiteral("Завод"));
    EXPECT_EQ(Windows()[1]->Tag, 1);
    // Each of the two windows was refreshed once while the form started.
    EXPECT_EQ(Refreshes(), (QList<int>{1, 1}));
    EXPECT_EQ(Windows()[0]->Rows.size(), 22u);
    EXPECT_TRUE(Windows()[0]->lastBounds.currentHourPicked);
    // The alarm ticks every 1500 ms but is started only when a refreshed window has a status.
    EXPECT_EQ(form->t_Alarm->interval(), 1500);
    EXPECT_FALSE(form->t_Alarm->isActive());  // no window has a status
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(SoundFolder, platform::ProgramFolder() + QStringLiteral("Sounds/"));
}

TEST_F(IntervalMainWindow, CaptionOfOneMinuteIntervals) {
    Setting("TypeInterval", 1);
    Start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Квадрол по одноминутным интервалам"));
    EXPECT_EQ(IntervalCount, 62);
    EXPECT_EQ(FirstInterval, 598);
}

// Only stored values 1 and 3 skip the dialog; none stored, 0, 5 and -1 all ask. Answering with
// RadioButton2 gives type 3.
TEST_F(IntervalMainWindow, IntervalTypeIsAskedOnlyWhenNoneIsStored) {
    struct Case {
        int stored;  // -100: none stored
        bool asked;
    };
    for (const Case c : {Case{-100, true}, Case{0, true}, Case{5, true}, Case{-1, true},
                         Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.stored);
        if (c.stored != -100) {
            Setting("TypeInterval", c.stored);
        }
        bool asked = false;
        if (c.asked) {
            WhenModal([&asked](QWidget* modal) {
                asked = true;
                auto* dialog = qobject_cast<Tf_sel_int*>(modal);
                ASSERT_NE(dialog, nullptr);
                dialog->RadioButton2->setChecked(true);
                dialog->btn_ok->click();
            });
        }
        Start();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(TypeInterval, c.asked ? 3 : c.stored);
        // 60/TypeInterval+2 gives 22 for type 3 and 62 for type 1.
        EXPECT_EQ(IntervalCount, 60 / TypeInterval + 2);
        EXPECT_EQ(Windows().size(), 2);
        // Restarts the fixture so the next case begins with an empty registry and no form.
        TearDown();
        SetUp();
    }
}

// Pressing OK with nothing chosen, pressing Escape, calling close and calling reject each leave
// the dialog visible. The type stays 0 until a button is checked and OK is pressed.
TEST_F(IntervalMainWindow, TheIntervalTypeDialogHasNoWayOutWithoutAChoice) {
    std::vector<bool> stillOpen;
    WhenModal([&stillOpen](QWidget* modal) {
        auto* dialog = qobject_cast<Tf_sel_int*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Тип интервала"));
        EXPECT_FALSE(dialog->RadioButton1->isChecked());
        EXPECT_FALSE(dialog->RadioButton2->isChecked());
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        dialog->btn_ok->click();  // nothing chosen
        stillOpen.push_back(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        stillOpen.push_back(dialog->isVisible());
        dialog->close();  // a close that is not the dialog's own
        stillOpen.push_back(dialog->isVisible());
        dialog->reject();
        stillOpen.push_back(dialog->isVisible());
        EXPECT_EQ(TypeInterval, 0);
        dialog->RadioButton1->setChecked(true);
        dialog->btn_ok->click();
    });
    Start();
    EXPECT_EQ(stillOpen, (std::vector<bool>{true, true, true, true}));
    // Only the empty OK produces the reminder, so it is counted once.
    EXPECT_EQ(messages.count(QStringLiteral("Выберите тип интервала")), 1);
    EXPECT_EQ(TypeInterval, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Квадрол по одноминутным интервалам"));
    EXPECT_EQ(IntervalCount, 62);
    // The choice is stored at the end.
    form->close();
    Registry reg;
    reg.OpenKey(kSettingsKey, false);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("TypeInterval")), 1);
}

// With the type zeroed after startup, the date change, the hour pick and the view switch each give
// the message, three in all. The interval bounds keep their old values while PeriodBegin still
// follows the calendar, and no rows are read.
TEST_F(IntervalMainWindow, WithoutAnIntervalTypeEveryComputationSaysSo) {
    Setting("TypeInterval", 3);
    Start();
    TypeInterval = 0;
    const int first = FirstInterval;
    form->DateEdit1->SetDate(QDate(2026, 6, 1));
    PickHour(4);
    form->rbMonth->click();
    EXPECT_EQ(messages.count(QStringLiteral("Не выбран тип интервала")), 3);
    EXPECT_EQ(FirstInterval, first);  // the bounds stay as they were
    EXPECT_EQ(PeriodBegin, WallClock({2026, 6, 1}));
    for (CountingChild* child : Windows()) {
        EXPECT_TRUE(child->Rows.empty());  // nothing is read without intervals
    }
}

TEST_F(IntervalMainWindow, ViewsHourPickerAndCalendar) {
    Setting("TypeInterval", 3);
    Start();
    // Clicking the view that is already checked causes no refresh.
    form->rbDay->click();  // already down
    EXPECT_EQ(Refreshes(), (QList<int>{1, 1}));
    PickHour(5);
    EXPECT_EQ(Refreshes(), (QList<int>{2, 2}));
    // Hour 5 gives 5*20-2 = 98, and bounds made from a picked hour are no longer marked as
    // current.
    EXPECT_EQ(FirstInterval, 98);
    EXPECT_FALSE(Windows()[0]->lastBounds.currentHourPicked);

    form->rbMonth->click();
    EXPECT_EQ(Refreshes(), (QList<int>{3, 3}));
    EXPECT_EQ(ViewMode, 1);
    // The day view spans 24 hours of 20 intervals, 480 in all, and the hour picker is disabled in
    // it.
    EXPECT_EQ(IntervalCount, 480);
    EXPECT_FALSE(form->cb_interval->isEnabled());
    EXPECT_EQ(form->cb_interval->currentIndex(), 5);  // it keeps its hour
    for (CountingChild* child : Windows()) {
        EXPECT_FALSE(child->e_prognoz_max->isVisibleTo(child));
        EXPECT_FALSE(child->Label3->isVisibleTo(child));
        EXPECT_EQ(child->Rows.size(), 480u);
    }
    // A second click on the checked day view again causes no refresh.
    form->rbMonth->click();
    EXPECT_EQ(Refreshes(), (QList<int>{3, 3}));

    // A calendar change keeps the picked hour.
    form->DateEdit1->SetDate(QDate(2026, 10, 25));
    EXPECT_EQ(Refreshes(), (QList<int>{4, 4}));
    EXPECT_EQ(ClockChangeKind, kAutumnDay);
    EXPECT_EQ(EndShift, 20);

    form->rbDay->click();
    EXPECT_EQ(Refreshes(), (QList<int>{5, 5}));
    EXPECT_TRUE(form->cb_interval->isEnabled());
    EXPECT_EQ(FirstInterval, 98);
    // The shift that the day view recorded as EndShift shows up as StartShift once the hour view
    // is back.
    EXPECT_EQ(StartShift, 20);
    for (CountingChild* child : Windows()) {
        EXPECT_TRUE(child->e_prognoz_min->isVisibleTo(child));
    }
}

// The tick plays the status sound and swaps the panel colours only while the picked hour is the
// current one. Otherwise it stops the timer and leaves the panels as they are.
TEST_F(IntervalMainWindow, AlarmTickOnlyWhileThePickedHourIsTheCurrentHour) {
    Setting("TypeInterval", 3);
    Start();
    ForceStatus(kOver);
    form->RefreshAll();
    EXPECT_TRUE(form->t_Alarm->isActive());  // a window has a status

    // The slot is called directly, so each call is exactly one tick with no waiting.
    form->t_AlarmTimer();
    EXPECT_TRUE(form->t_Alarm->isActive());  // it goes on while a status stays
    // The played path is SoundFolder joined with the file name the status selects.
    EXPECT_EQ(sounds, QStringList{SoundFolder + QStringLiteral("Perebor.wav")});
    EXPECT_EQ(SoundFileName, QStringLiteral("Perebor.wav"));
    for (CountingChild* child : Windows()) {
        EXPECT_TRUE(child->p_Status->isVisibleTo(child));
        EXPECT_EQ(child->p_Status->text(), QStringLiteral("Перебор"));
    }
    // The panel blinks: its colours swap at every tick.
    const QColor first = Windows()[0]->p_Status->palette().color(QPalette::Window);
    form->t_AlarmTimer();
    EXPECT_NE(Windows()[0]->p_Status->palette().color(QPalette::Window), first);
    EXPECT_EQ(sounds.size(), 2);

    // Another hour picked: the tick switches the alarm off and nothing else.
    form->cb_interval->setCurrentIndex(9);
    // The timer is switched back on by hand, so the next tick can be seen stopping it.
    form->t_Alarm->SetEnabled(true);
    const QColor shown = Windows()[0]->p_Status->palette().color(QPalette::Window);
    form->t_AlarmTimer();
    EXPECT_FALSE(form->t_Alarm->isActive());
    EXPECT_EQ(sounds.size(), 2);
    EXPECT_EQ(Windows()[0]->p_Status->palette().color(QPalette::Window), shown);
    EXPECT_TRUE(Windows()[0]->p_Status->isVisibleTo(Windows()[0]));

    // In the day view the alarm still runs while the kept hour is the current one.
    PickHour(10);
    form->rbMonth->click();
    EXPECT_TRUE(form->t_Alarm->isActive());
    form->t_AlarmTimer();
    EXPECT_TRUE(form->t_Alarm->isActive());
    EXPECT_EQ(sounds.size(), 3);

    // Without the sound the panels blink silently.
    UseSound = false;
    form->t_AlarmTimer();
    EXPECT_EQ(sounds.size(), 3);
    EXPECT_TRUE(form->t_Alarm->isActive());

    // Without a status the panels are hidden and the alarm stops.
    ForceStatus(kNoStatus);
    for (CountingChild* child : Windows()) {
        child->Status = kNoStatus;
    }
    form->t_AlarmTimer();
    EXPECT_FALSE(form->t_Alarm->isActive());
    for (CountingChild* child : Windows()) {
        EXPECT_FALSE(child->p_Status->isVisibleTo(child));
    }
}

// When the first refresh runs, only the first window has a status, and the alarm stays off. When
// the second runs, only the second has one, and the alarm comes on. The expectations show that the
// window refreshed last decides.
TEST_F(IntervalMainWindow, TheWindowRefreshedLastSwitchesTheAlarm) {
    Setting("TypeInterval", 3);
    Start();
    Windows()[0]->forcedStatus = kUnder;
    form->RefreshAll();
    EXPECT_FALSE(form->t_Alarm->isActive());
    Windows()[1]->forcedStatus = kUnder;
    Windows()[0]->forcedStatus = kNoStatus;
    form->btn_refresh->click();
    EXPECT_TRUE(form->t_Alarm->isActive());
}

// The value problem is thrown after the status is set. The alarm still starts, the message is
// shown once and the window is not marked stale.
TEST_F(IntervalMainWindow, AWindowThatLeftAValueOutStillSwitchesTheAlarm) {
    Setting("TypeInterval", 3);
    Start();
    Windows()[1]->forcedStatus = kOver;
    Windows()[1]->problem = QStringLiteral("Значение не является числом: abc");
    form->RefreshAll();
    EXPECT_TRUE(form->t_Alarm->isActive());
    EXPECT_EQ(messages.count(QStringLiteral("Значение не является числом: abc")), 1);
    EXPECT_FALSE(Windows()[1]->Stale());  // what it shows is current
}

TEST_F(IntervalMainWindow, AutomaticRefreshReturnsToNowAndLeavesTheAlarmOff) {
    Setting("TypeInterval", 3);
    Setting("AutoRefresh", 1);
    Setting("RefreshTime", 7);
    Start();
    // RefreshTime is in seconds, so 7 becomes a 7000 ms interval.
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 7000);
    ForceStatus(kOver);
    form->DateEdit1->SetDate(QDate(2026, 6, 1));
    PickHour(3);
    // The picked hour 3 is not the current one, so this tick switches the alarm off.
    form->t_AlarmTimer();  // another hour than the current one
    EXPECT_TRUE(form->t_Alarm->isActive() == false);
    // A refresh with a status starts the alarm again even for a past hour; only the tick checks
    // the hour.
    form->RefreshAll();
    EXPECT_TRUE(form->t_Alarm->isActive());
    const QList<int> before = Refreshes();

    // The automatic refresh moves the calendar back to today and the picker to hour 10, and
    // refreshes each window once. It leaves the alarm off and the panels hidden while the statuses
    // remain, and plays nothing.
    form->Timer1Timer();
    EXPECT_EQ(form->DateEdit1->Date(), kNow.date());
    EXPECT_EQ(form->cb_interval->currentIndex(), 10);
    EXPECT_EQ(FirstInterval, 198);
    EXPECT_EQ(Refreshes(), (QList<int>{before[0] + 1, before[1] + 1}));  // once each
    EXPECT_FALSE(form->t_Alarm->isActive());
    for (CountingChild* child : Windows()) {
        EXPECT_EQ(child->Status, kOver);  // the status stays, unshown
        EXPECT_FALSE(child->p_Status->isVisibleTo(child));
    }
    EXPECT_TRUE(sounds.isEmpty());
}

// Stored seconds are multiplied by 1000. A time of 0 or below leaves the timer off, and 3000000 s,
// beyond what an int of milliseconds holds, is held at 2147483647. An expected interval of -1
// means the interval is not checked.
TEST_F(IntervalMainWindow, TimersFollowTheSettingsInSeconds) {
    struct Case {
        int autoRefresh;
        int refreshTime;
        int slideShow;
        int slideShowTime;
        bool timer1;
        int interval1;
        bool timer2;
        int interval2;
    };
    const Case cases[] = {
        {1, 5, 1, 10, true, 5000, true, 10000},
        {0, 5, 0, 10, false, 5000, false, 10000},
        {1, 0, 1, 0, false, -1, false, -1},                // 0: the timer does not fire
        {1, 100000, 1, 61, true, 100000000, true, 61000},  // as stored
        {1, 75, 1, 90, true, 75000, true, 90000},
        {1, 3000000, 1, 2147483, true, 2147483647, true, 2147483000},  // the longest
        {1, -3, 0, 3, false, -1, false, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refreshTime);
        Setting("TypeInterval", 3);
        Setting("AutoRefresh", c.autoRefresh);
        Setting("RefreshTime", c.refreshTime);
        Setting("SlideShow", c.slideShow);
        Setting("SlideShowTime", c.slideShowTime);
        Start();
        EXPECT_EQ(form->Timer1->isActive(), c.timer1);
        if (c.interval1 > 0) {
            EXPECT_EQ(form->Timer1->interval(), c.interval1);
        }
        EXPECT_EQ(form->Timer2->isActive(), c.timer2);
        if (c.interval2 > 0) {
            EXPECT_EQ(form->Timer2->interval(), c.interval2);
        }
        EXPECT_EQ(form->cbSlideShow->isChecked(), c.slideShow != 0);
        TearDown();
        SetUp();
    }
}

// The plan dialog opens on the form's calendar day. Cancel leaves the windows alone, and OK
// refreshes each window once.
TEST_F(IntervalMainWindow, PlanInputOfTheShownDayOkRefreshesCancelDoesNot) {
    Setting("TypeInterval", 3);
    Start();
    form->DateEdit1->SetDate(QDate(2026, 6, 3));
    const QList<int> before = Refreshes();
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<Tf_limits*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->DP->date(), QDate(2026, 6, 3));  // the interval edition's calendar
        dialog->btn_cancel->click();
    });
    form->N5->trigger();
    EXPECT_EQ(Refreshes(), before);
    // The second callback assumes the modal is the plan dialog, as the first one checked.
    WhenModal([](QWidget* modal) { static_cast<Tf_limits*>(modal)->btn_ok->click(); });
    form->N5->trigger();
    EXPECT_EQ(Refreshes(), (QList<int>{before[0] + 1, before[1] + 1}));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

// While the form lives it is the current program. Its plan settings point at the globals
// themselves, not at copies, and destroying the form clears the current program.
TEST_F(IntervalMainWindow, PlanInputAsksThisProgramsCalendarAndSettings) {
    Setting("TypeInterval", 3);
    Start();
    ASSERT_EQ(program::Current(), form);
    form->DateEdit1->SetDate(QDate(2026, 2, 3));
    EXPECT_EQ(program::Current()->SelectedDate(), QDate(2026, 2, 3));
    const program::PlanInputSettings plan = program::Current()->PlanSettings();
    EXPECT_EQ(plan.limitsDirectory, &LimitsDirectory);
    EXPECT_EQ(plan.limitRdRowNumber, &Limit_RD_RowNumber);
    DestroyForm();
    EXPECT_EQ(program::Current(), nullptr);
}

// The form is built without Start, so no dialogs exist. With the reference file missing, startup
// fails, the connection tool cannot be launched from the sandbox folder, and the form stays
// hidden.
TEST_F(IntervalMainWindow, UnreachableDatabasesStartTheConnectionTool) {
    Setting("TypeInterval", 3);
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteString(conn::kDbPathKorvane, box->path(QStringLiteral("missing.db")));
    }
    DM = new TDM();
    form = new TestMainForm();
    EXPECT_TRUE(StartupFailed);
    EXPECT_EQ(messages.count(QStringLiteral("Ошибка при вызове")), 1);  // no tool in this folder
    EXPECT_FALSE(form->isVisible());
}

// The program block sets the application name to the three-minute caption, while the window title
// follows the stored type 1. Every dialog is parented to the main window, and finishing nulls
// every global pointer and the data module.
TEST_F(IntervalMainWindow, ProgramBlockMakesAndReleasesItsWindowAndDialogs) {
    Setting("TypeInterval", 1);
    ASSERT_TRUE(StartIntervalMonitor());
    ASSERT_NE(MainForm, nullptr);
    EXPECT_EQ(QCoreApplication::applicationName(),
              QStringLiteral("Квадрол по трехминутным интервалам"));
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Квадрол по одноминутным интервалам"));
    EXPECT_EQ(f_sel_int->parent(), MainForm);
    EXPECT_EQ(f_limits->parent(), MainForm);
    EXPECT_EQ(f_settings->parent(), MainForm);
    EXPECT_EQ(f_lines_param->parent(), MainForm);
    EXPECT_EQ(f_objects->parent(), MainForm);
    EXPECT_EQ(AboutBox->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(program::Current(), MainForm);
    FinishIntervalMonitor();
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(f_sel_int, nullptr);
    EXPECT_EQ(f_limits, nullptr);
    EXPECT_EQ(f_settings, nullptr);
    EXPECT_EQ(f_lines_param, nullptr);
    EXPECT_EQ(AboutBox, nullptr);
    EXPECT_EQ(f_objects, nullptr);
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(program::Current(), nullptr);
}

// ---- commands -------------------------------------------------------------------

QMenu* MenuNamed(QMainWindow* form, const QString& title) {
    // Matches the exact title, ampersand included, and returns null when no top-level menu has it.
    for (QAction* a : form->menuBar()->actions()) {
        if (a->text() == title) {
            return a->menu();
        }
    }
    return nullptr;
}

// Texts of a menu's items ("-" for a separator), hidden ones in brackets.
QStringList Items(QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions()) {
        const QString text = a->isSeparator() ? QStringLiteral("-") : a->text();
        // A hidden separator therefore appears as "[-]".
        list << (a->isVisible() ? text : QLatin1Char('[') + text + QLatin1Char(']'));
    }
    return list;
}

TEST_F(IntervalMainWindow, MenusOfThisEdition) {
    Setting("TypeInterval", 3);
    Start();
    QStringList titles;
    for (QAction* a : form->menuBar()->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("&Файл"), QStringLiteral("&Окно"),
                           QStringLiteral("Настройки"), QStringLiteral("О &программе...")}));
    EXPECT_EQ(Items(MenuNamed(form, QStringLiteral("&Файл"))),
              (QStringList{QStringLiteral("&Новый"), QStringLiteral("Обновить"),
                           QStringLiteral("[Настройки]"), QStringLiteral("Печать активного окна"),
                           QStringLiteral("[Загрузить данные из файла НП АТС (Excel) ]"),
                           QStringLiteral("-"), QStringLiteral("&Выход")}));
    EXPECT_EQ(
        Items(MenuNamed(form, QStringLiteral("Настройки"))),
        (QStringList{QStringLiteral("Общие настройки"), QStringLiteral("Ввод плановых величин"),
                     QStringLiteral("[Ввод температуры]"), QStringLiteral("Параметры линий"),
                     QStringLiteral("[-]"), QStringLiteral("[Настройка бегущей строки]")}));
    // The hidden items do nothing.
    const QList<TMDIChild*> windows = form->Children();
    form->N7->trigger();
    form->N8->trigger();
    form->FileExit1->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Children(), windows);
    EXPECT_TRUE(form->isVisible());
    // The test-data button is there but never shown, and has no hint.
    bool shown = true;
    for (QAction* a : form->ToolBar1->actions()) {
        if (form->ToolBar1->widgetForAction(a) == form->ToolButton9) {
            shown = a->isVisible();
        }
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(form->ToolButton9->toolTip().isEmpty());
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(IntervalMainWindow, GeneralSettingsOkRebuildsCancelOnlySetsTheTimers) {
    Setting("TypeInterval", 3);
    Start();
    // Windows are told apart by a mark, not by their address: a new window
    // may take the place of a deleted one.
    for (CountingChild* w : Windows()) {
        // A dynamic property marks the old windows. A rebuilt window lacks it even when it reuses
        // a freed address.
        w->setProperty("madeBefore", true);
    }
    ASSERT_FALSE(form->Timer1->isActive());
    WhenModal([](QWidget* modal) {
        auto* d = qobject_cast<Tf_settings*>(modal);
        ASSERT_NE(d, nullptr);
        d->cbAutoRefresh->setChecked(true);
        d->SpinEdit1->SetValue(9);
        d->SpinEdit2->SetValue(4);
        d->RadioButton1->setChecked(true);
        d->btn_ok->click();
    });
    // OK applies the 9 s refresh and 4 s slide times and switches to one-minute intervals. The
    // windows are rebuilt with 62 rows.
    form->N4->trigger();
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 9000);
    EXPECT_EQ(form->Timer2->interval(), 4000);
    EXPECT_EQ(TypeInterval, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Квадрол по одноминутным интервалам"));
    EXPECT_EQ(IntervalCount, 62);
    ASSERT_EQ(Windows().size(), 2);
    EXPECT_FALSE(Windows()[0]->property("madeBefore").isValid());  // rebuilt
    EXPECT_EQ(Windows()[0]->Rows.size(), 62u);

    // Cancel takes no control over, yet the timers follow the settings.
    const QList<CountingChild*> rebuilt = Windows();
    for (CountingChild* w : rebuilt) {
        w->setProperty("rebuilt", true);
    }
    // The globals are set directly, so the timers after Cancel must come from them (off, 3000 ms)
    // and not from the checkbox ticked in the dialog.
    AutoRefresh = false;
    RefreshTime = 3;
    WhenModal([](QWidget* modal) {
        auto* d = qobject_cast<Tf_settings*>(modal);
        ASSERT_NE(d, nullptr);
        d->cbAutoRefresh->setChecked(true);
        d->btn_cancel->click();
    });
    form->N4->trigger();
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 3000);
    EXPECT_EQ(Windows(), rebuilt);
    for (CountingChild* w : Windows()) {
        EXPECT_TRUE(w->property("rebuilt").toBool());  // the same windows
    }
    // Each rebuilt window has been refreshed only the once it was made.
    EXPECT_EQ(Refreshes(), (QList<int>{1, 1}));
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

// Cancel discards the colour. OK stores it and refreshes each window once, and ColorAVG keeps red
// in the low byte, so RGB 10,20,30 hex becomes 0x302010.
TEST_F(IntervalMainWindow, LineColoursOkRefreshesCancelDoesNot) {
    Setting("TypeInterval", 3);
    Start();
    WhenModal([](QWidget* modal) {
        auto* d = qobject_cast<Tf_lines_param*>(modal);
        ASSERT_NE(d, nullptr);
        d->p_avg->SetColor(QColor(0x10, 0x20, 0x30));
        d->btn_cancel->click();
    });
    form->N10->trigger();
    EXPECT_EQ(Refreshes(), (QList<int>{1, 1}));
    WhenModal([](QWidget* modal) {
        auto* d = qobject_cast<Tf_lines_param*>(modal);
        d->p_avg->SetColor(QColor(0x10, 0x20, 0x30));
        d->btn_ok->click();
    });
    form->N10->trigger();
    EXPECT_EQ(Refreshes(), (QList<int>{2, 2}));
    EXPECT_EQ(ColorAVG, 0x302010);
    EXPECT_EQ(Windows()[0]->Chart->Model().Series(TMDIChild::kAverage).Color(),
              QColor(0x10, 0x20, 0x30));
}

TEST_F(IntervalMainWindow, PrintAboutBoxAndTheConfiguredDocument) {
    Setting("TypeInterval", 3);
    Start();
    // Printing reaches only the active subwindow, here the second one.
    form->mdiArea->setActiveSubWindow(form->SubWindowOf(Windows()[1]));
    form->N6->trigger();
    EXPECT_EQ(Windows()[0]->prints, 0);
    EXPECT_EQ(Windows()[1]->prints, 1);

    bool shown = false;
    WhenModal([&shown](QWidget* modal) {
        auto* box = qobject_cast<monitor::TAboutBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = true;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("About"));
        EXPECT_EQ(box->Label2->text(), QStringLiteral("Квадрол"));
        // The about box is closed through its own button so the modal returns.
        box->SpeedButton1->click();
    });
    form->Help1->trigger();
    EXPECT_TRUE(shown);

    QList<QUrl> opened;
    // The opener hook records the URL instead of starting a browser and reports success.
    platform::SetDesktopOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    {
        Registry reg(Registry::Root::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Korvane\\"), true));
        reg.WriteString(QStringLiteral("url_path"), QStringLiteral("https://example.org/kvadrol"));
    }
    // N2 is hidden but still works when triggered, opening the URL stored under url_path.
    EXPECT_FALSE(form->N2->isVisible());
    form->N2->trigger();
    // The hook is reset before the check, so a failed expectation does not leave it set for later
    // tests.
    platform::SetDesktopOpener(nullptr);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/kvadrol"))});
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

// Rows of the test feeder in the metering database.
int TestRows(int interv, const QDate& day) {
    // Counts rows of the fixed feeder keys for one interval type on one day, using the same date
    // parameter form as the writer.
    QSqlQuery q = platform::PrepareSql(
        TDM::kMeteringConnection,
        QStringLiteral("select count(*) from buf_v_ob where syb_rnk = 6 and n_ob = 1565 and "
                       "n_fid = 401 and n_gr_ty = 1 and interv = :i and dd_mm_yyyy = :d"),
        {{QStringLiteral("i"), interv},
         {QStringLiteral("d"), platform::DbDateTimeParam(WallClock(day))}});
    q.exec();
    q.next();
    return q.value(0).toInt();
}

TEST_F(IntervalMainWindow, TestDataButtonWritesTheCalendarsDayUpToNow) {
    Setting("TypeInterval", 3);
    Start();
    const QList<int> before = Refreshes();
    // The signal is emitted directly because the button is never shown and cannot be clicked.
    emit form->ToolButton9->clicked();  // the hidden button, as its handler sees a click
    const QDate today = kNow.date();    // 10:37
    // At 10:37 there are 10*60+37 = 637 one-minute intervals. The 212 three-minute ones (637/3,
    // rounded down) are dated seven days earlier.
    EXPECT_EQ(TestRows(1, today), 637);
    EXPECT_EQ(TestRows(3, today.addDays(-7)), 212);
    EXPECT_EQ(Refreshes(), before);  // nothing is refreshed afterwards

    // For a past day the whole day is written: 1440 one-minute rows and 480 three-minute rows a
    // week before.
    form->DateEdit1->SetDate(QDate(2026, 5, 2));
    form->GenerateTestData();
    EXPECT_EQ(TestRows(1, QDate(2026, 5, 2)), 1440);
    EXPECT_EQ(TestRows(3, QDate(2026, 4, 25)), 480);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(IntervalMainWindow, TestDataThatCannotBeCommittedSaysCommit) {
    Setting("TypeInterval", 3);
    Start();
    // Every interval number must be listed in a table that lists none; the
    // database checks it at the commit only.
    const QString c = TDM::kMeteringConnection;
    // The deferred reference lets every insert pass and fails only at commit, since the listed
    // table stays empty.
    ExecSql(c, QStringLiteral("create table listed_intervals (n integer primary key)"));
    ExecSql(c, QStringLiteral("drop table buf_v_ob"));
    ExecSql(c, QStringLiteral("create table buf_v_ob (syb_rnk integer not null, n_ob integer "
                              "not null, n_fid integer not null, n_gr_ty integer not null, "
                              "interv integer not null, n_inter integer not null references "
                              "listed_intervals (n) deferrable initially deferred, "
                              "dd_mm_yyyy text not null, val double precision)"));
    form->GenerateTestData();
    // The failure shows only the word commit, no rows remain and the windows are not refreshed.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("commit")});
    EXPECT_EQ(TestRows(1, kNow.date()), 0);
    // The windows go on reading.
    form->RefreshAll();
    // Reading afterwards adds no message.
    EXPECT_EQ(messages.messages().size(), 1u);
}

TEST(AlarmSound, TheProgramFolderHasItAndPlayingNeverFails) {
    // The sound is looked up in bin/Sounds next to the test binary's folder.
    const QString wav =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Sounds/Perebor.wav");
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << wav.toStdString();
    const QByteArray head = file.read(12);
    // A WAV file starts with RIFF in bytes 0-3 and has WAVE in bytes 8-11.
    EXPECT_TRUE(head.startsWith("RIFF"));
    EXPECT_EQ(head.mid(8, 4), QByteArray("WAVE"));
    EXPECT_GT(file.size(), 1000);
    // Played for real (a machine without an audio device plays nothing), a
    // missing file included: no error, no wait.
    platform::PlaySoundFile(wav);
    platform::PlaySoundFile(wav);
    platform::PlaySoundFile(QStringLiteral("/nowhere/Perebor.wav"));
    QCoreApplication::processEvents();
    SUCCEED();
}

}  // namespace
