// What the main windows of both monitors do alike: the refresh of all
// windows and the rebuild, on real databases whose server or files
// misbehave, and the window commands. One table of cases, run for the hourly
// monitor and for the interval edition.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/u_dm.h"
#include "dialogs/u_limits.h"
#include "dialogs/zvkDBGrid.h"
#include "hourly/Childwin.h"
#include "hourly/Main.h"
#include "hourly/core/u_config.h"
#include "interval/Childwin.h"
#include "interval/Main.h"
#include "interval/core/u_config.h"
#include "platform/chart.h"
#include "platform/core/compname.h"
#include "platform/core/connect_string.h"
#include "platform/core/db_waits.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/timer.h"
#include "platform/core/wall_clock.h"
#include "platform/dataset_model.h"
#include "platform/date_edit.h"
#include "platform/logon_dialog.h"
#include "platform/messages.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using platform::ExecSql;

namespace {

const QString kGaveUp = QStringLiteral("База данных занята или не отвечает");
const QString kBusy = QStringLiteral("база данных занята: данные заблокированы другой программой");
const QString kNoAnswer = QStringLiteral("сервер базы данных не ответил вовремя");

// A box that says first that the three windows were not updated and why, in
// plain words, with what the database said below.
void ExpectNotUpdatedBecause(const QString& text, const QString& reason) {
    EXPECT_EQ(text.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("Окна «Показатель 1», «Показатель 2», «Показатель 3» не обновлены: ") +
                  reason + QLatin1Char('.'))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1Char('\n') + kGaveUp)) << text.toStdString();
}
const QString kFixture = QStringLiteral("path_fixture");

// A value of the test feeder in the metering table's own numbering of a
// day's slots, and the line a report names it with after the indicator.
struct SlotValue {
    int number;
    const char* valueSql;
    const char* line;
};

// What differs between the two monitors for these tests.
struct Edition {
    const char* name;
    QString meteringTable;
    // Settings cleared and the main window's globals as at program start.
    std::function<void()> reset;
    // What the edition needs stored before it starts.
    std::function<void()> storeSettings;
    std::function<monitor::MdiFrame*()> make;
    std::function<bool()> startupFailed;
    // Writes the value `valueSql` (an SQL expression) of the test feeder into
    // the first half-hour or interval of what the frame shows.
    std::function<void(monitor::MdiFrame*, const QString& valueSql)> writeValue;
    // The window's alarm, where the edition has one.
    std::function<bool(monitor::MdiFrame*)> alarmOn;
    // The refresh timer's tick with the automatic refresh on.
    std::function<void(monitor::MdiFrame*)> tick;
    // The refresh timer firing every `ms` with the automatic refresh on.
    std::function<void(monitor::MdiFrame*, int ms)> runTimer;
    // Writes a value of the test feeder into its slot of `day`.
    std::function<void(const QDate& day, const SlotValue&)> writeSlot;
    // Shows the whole of `day`: the hourly monitor's day view, the interval
    // edition's "Сутки".
    std::function<void(monitor::MdiFrame*, const QDate& day)> showWholeDay;
    // Values left out on the autumn clock-change day, 25.10.2026.
    std::vector<SlotValue> autumnValues;
    // What the first window shows of the metering values: the sum of its
    // rows' consumption or power.
    std::function<double(monitor::MdiFrame*)> shownTotal;
};

template <class Child>
double ShownTotal(monitor::MdiFrame* frame) {
    double total = 0;
    for (const auto& row : static_cast<Child*>(frame->Windows().value(0))->Rows) {
        total += row.fact.value_or(0.0);
    }
    return total;
}

void WriteHalfHour(monitor::MdiFrame* frame, const QString& valueSql) {
    ExecSql(kFixture,
            QStringLiteral("insert into buf_v_int values (1, 10, 1, 1, :d, 1, %1)").arg(valueSql),
            {{QStringLiteral("d"),
              platform::DbDateTimeParam(platform::WallClock(frame->SelectedDate()))}});
}

void WriteInterval(monitor::MdiFrame* frame, const QString& valueSql) {
    // The first three-minute interval of the picked hour.
    const int hour = static_cast<interval::TMainForm*>(frame)->cb_interval->currentIndex();
    ExecSql(
        kFixture,
        QStringLiteral("insert into buf_v_ob values (1, 10, 1, 1, 3, :n, :d, %1)").arg(valueSql),
        {{QStringLiteral("n"), hour * 20 + 1},
         {QStringLiteral("d"),
          platform::DbDateTimeParam(platform::WallClock(frame->SelectedDate()))}});
}

void WriteSlot(const QString& insert, const QDate& day, const SlotValue& value) {
    ExecSql(kFixture, insert.arg(QString::fromLatin1(value.valueSql)),
            {{QStringLiteral("n"), value.number},
             {QStringLiteral("d"), platform::DbDateTimeParam(platform::WallClock(day))}});
}

const Edition kHourly{
    "hourly",
    QStringLiteral("buf_v_int"),
    [] {
        hourly::ClearSettings();
        hourly::StartupFailed = false;
        hourly::Destroying = false;
        hourly::ViewMode = 0;
    },
    [] {},
    []() -> monitor::MdiFrame* { return new hourly::TMainForm(); },
    [] { return hourly::StartupFailed; },
    WriteHalfHour,
    [](monitor::MdiFrame*) { return false; },
    [](monitor::MdiFrame* frame) {
        hourly::AutoRefresh = true;
        static_cast<hourly::TMainForm*>(frame)->Timer1Timer();
    },
    [](monitor::MdiFrame* frame, int ms) {
        hourly::AutoRefresh = true;
        frame->Timer1->SetIntervalMs(ms);
        frame->Timer1->SetEnabled(true);
    },
    [](const QDate& day, const SlotValue& value) {
        WriteSlot(QStringLiteral("insert into buf_v_int values (1, 10, 1, 1, :d, :n, %1)"), day,
                  value);
    },
    [](monitor::MdiFrame* frame, const QDate& day) { frame->DateEdit1->SetDate(day); },
    {{12, "9e999", "25.10.2026, 04:00-05:00: значение inf не учтено, так как это не число."},
     {7, "'abc'",
      "25.10.2026, 02:00-03:00 (второй раз): значение «abc» не учтено, так как это не число."},
     {50, "-1e301",
      "25.10.2026, 23:00-00:00: значение -1e+301 не учтено, так как по модулю оно не меньше "
      "1e+300."}},
    ShownTotal<hourly::TMDIChild>,
};

const Edition kInterval{
    "interval",
    QStringLiteral("buf_v_ob"),
    [] {
        interval::ClearSettings();
        interval::StartupFailed = false;
        interval::Destroying = false;
        interval::ViewMode = 0;
    },
    [] {
        platform::Registry reg;
        reg.OpenKey(interval::kSettingsKey, true);
        reg.WriteInteger(QStringLiteral("TypeInterval"), 3);
    },
    []() -> monitor::MdiFrame* { return new interval::TMainForm(); },
    [] { return interval::StartupFailed; },
    WriteInterval,
    [](monitor::MdiFrame* frame) {
        return static_cast<interval::TMainForm*>(frame)->t_Alarm->isActive();
    },
    [](monitor::MdiFrame* frame) {
        interval::AutoRefresh = true;
        static_cast<interval::TMainForm*>(frame)->Timer1Timer();
    },
    [](monitor::MdiFrame* frame, int ms) {
        interval::AutoRefresh = true;
        frame->Timer1->SetIntervalMs(ms);
        frame->Timer1->SetEnabled(true);
    },
    [](const QDate& day, const SlotValue& value) {
        WriteSlot(QStringLiteral("insert into buf_v_ob values (1, 10, 1, 1, 3, :n, :d, %1)"), day,
                  value);
    },
    [](monitor::MdiFrame* frame, const QDate& day) {
        frame->rbMonth->click();
        frame->DateEdit1->SetDate(day);
    },
    {{61, "9e999",
      "25.10.2026, 02:00-02:03 (второй раз): значение inf не учтено, так как это не число."},
     {81, "'abc'", "25.10.2026, 03:00-03:03: значение «abc» не учтено, так как это не число."},
     {500, "-1e301",
      "25.10.2026, 23:57-24:00: значение -1e+301 не учтено, так как по модулю оно не меньше "
      "1e+300."}},
    ShownTotal<interval::TMDIChild>,
};

// Sends SIGCONT to a stopped process however the test ends.
class StoppedProcess {
  public:
    explicit StoppedProcess(int pid) : pid_(pid) { stopped_ = ::kill(pid_, SIGSTOP) == 0; }
    ~StoppedProcess() {
        if (stopped_) {
            ::kill(pid_, SIGCONT);
        }
    }
    bool stopped() const { return stopped_; }

  private:
    int pid_;
    bool stopped_ = false;
};

// A monitor with three shown indicators of one feeder each, on a reference
// file and a metering database of either engine.
class Frame : public ::testing::TestWithParam<const Edition*> {
  protected:
    void SetUp() override {
        edition().reset();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
        referencePath = MakeReferenceFile(box);
        platform::OpenSqliteFile(kRef, referencePath);
        for (int id = 1; id <= 3; ++id) {
            ExecSql(kRef, QStringLiteral("insert into vemta_sp values (:id, :n, 2, :c, 1)"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("n"), QStringLiteral("Показатель %1").arg(id)},
                     {QStringLiteral("c"), platform::ComputerName()}});
            ExecSql(kRef,
                    QStringLiteral("insert into vemta_sp_sostav values (:id, 1, 10, 1, 1, 1)"),
                    {{QStringLiteral("id"), id}});
        }
    }
    void TearDown() override {
        delete form;  // with the plan input, where a test made one
        form = nullptr;
        dialogs::f_limits = nullptr;
        delete DM;
        DM = nullptr;
        platform::DropConnection(kRef);
        platform::DropConnection(kFixture);
        platform::DropConnection(kOther);
        platform::SetProgramFolder(QString());
        edition().reset();
    }
    const Edition& edition() const { return *GetParam(); }

    // Starts the monitor on an SQLite metering file, logged on by itself.
    void StartOnSqlite() {
        PrepareSqlite();
        Start();
    }
    // Starts the monitor on this process's PostgreSQL database; the user
    // gives the password in the logon dialog. `statementTimeoutMs`,
    // `lockTimeoutMs`: the server's own limits of the session's statements
    // and of their waits for locks.
    void StartOnPostgres(int statementTimeoutMs = TDM::kStatementTimeoutMs,
                         int lockTimeoutMs = TDM::kLockWaitMs) {
        const QString metering = MakePgMetering();
        OpenFixtureConnection(kFixture, metering);
        WriteConnectionSettings(false, Pg().user, metering, referencePath);
        WhenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<platform::LogonDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->passwordEdit()->setText(Pg().password);
            dialog->accept();
        });
        Start(statementTimeoutMs, lockTimeoutMs);
    }
    void Start(int statementTimeoutMs = TDM::kStatementTimeoutMs,
               int lockTimeoutMs = TDM::kLockWaitMs) {
        Make(statementTimeoutMs, lockTimeoutMs);
        ASSERT_FALSE(edition().startupFailed()) << messages.texts().join(" | ").toStdString();
        form->resize(1200, 800);
        form->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(form->Windows().size(), 3);
        ASSERT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    }

    // The main window made as the program block makes it, not shown yet.
    void Make(int statementTimeoutMs = TDM::kStatementTimeoutMs,
              int lockTimeoutMs = TDM::kLockWaitMs) {
        edition().storeSettings();
        DM = new TDM();
        DM->OS_vemta.StatementTimeoutMs = statementTimeoutMs;
        DM->OS_vemta.LockTimeoutMs = lockTimeoutMs;
        form = edition().make();
    }
    // The SQLite metering file of StartOnSqlite, with its settings.
    void PrepareSqlite() {
        const QString metering = MakeSqliteMetering(box);
        meteringPath = platform::ParseConnectString(metering).path;
        OpenFixtureConnection(kFixture, metering);
        WriteConnectionSettings(true, QStringLiteral("demo"), metering, referencePath);
    }
    // A plan and contract volume of indicator 3 beyond the numbers the
    // monitors compute with, in every hour of `day`.
    void WriteHugePlans(const QDate& day) {
        for (int h = 1; h <= 24; ++h) {
            ExecSql(kRef,
                    QStringLiteral("insert into vemta_kvadrol (id, iddate, \"limit\", limit_rd) "
                                   "values (3, :d, 1.79e308, 1e300)"),
                    {{QStringLiteral("d"),
                      platform::DbDateTimeParam(h == 24 ? platform::WallClock(day, QTime(23, 59))
                                                        : platform::WallClock(day, QTime(h, 0)))}});
        }
    }
    // What a timer's refresh does, as the refresh timer runs it.
    void Tick() {
        const platform::TimerHandlerScope inTimersHandler;
        edition().tick(form);
    }

    // Run while the plan input is open (WithThePlanInputOpenEveryBoxStandsInFrontOfIt).
    void CheckTheBoxesInFrontOfThePlanInput(dialogs::Tf_limits* plan) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plan));
        plan->e_val_ppp->setText(QStringLiteral("0"));
        plan->btn_fill_ppp->click();  // 24 hours to type into
        dialogs::TzvkDBGrid* grid = plan->DBGrid1;
        ASSERT_EQ(grid->Model()->rowCount(), 24);
        grid->setFocus();
        grid->setCurrentIndex(grid->Model()->index(3, 1));
        QTest::keyClicks(grid, QStringLiteral("a"));
        QWidget* editor = grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("bc"));
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, QStringLiteral("«abc» не является числом."));
        EXPECT_TRUE(messages.messages()[0].waits);
        EXPECT_EQ(messages.messages()[0].owner, plan);
        QTest::keyClick(editor, Qt::Key_Escape);

        platform::SetMessageHook(nullptr);  // the real box from here on
        ExecSql(kFixture,
                QStringLiteral("alter table %1 rename to away").arg(edition().meteringTable));
        Tick();
        QMessageBox* box = platform::OpenErrorBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(edition().meteringTable)) << box->text().toStdString();
        ExpectInFrontOf(box, plan);
        ExpectShownWithoutActivating(box);
        EXPECT_EQ(QApplication::activeModalWidget(), plan);
        ClickOkThroughTheWindowSystem(box);
        EXPECT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() == nullptr; }));
        EXPECT_TRUE(plan->isVisible());

        // Asked for by hand it comes again, and stays open as the dialog closes.
        form->RefreshAll();
        ExpectInFrontOf(platform::OpenErrorBox(), plan);
    }

    // Refreshes every window; how long the screen was held.
    qint64 TimedRefresh() {
        QElapsedTimer timer;
        timer.start();
        form->RefreshAll();
        return timer.elapsed();
    }
    int StaleWindows() const {
        int stale = 0;
        for (monitor::IndicatorWindow* window : form->Windows()) {
            stale += window->Stale() ? 1 : 0;
        }
        return stale;
    }
    int BackendPid() const {
        QSqlQuery q(DM->OS_vemta.Database());
        return q.exec(QStringLiteral("select pg_backend_pid()")) && q.next() ? q.value(0).toInt()
                                                                             : 0;
    }
    // A second session that holds the edition's metering table locked.
    void LockMeteringTable() {
        OpenFixtureConnection(kOther, Pg().connectString);
        // Should the monitor wait without limit, the lock still ends.
        ExecSql(kOther, QStringLiteral("SET idle_in_transaction_session_timeout = '20s'"));
        ASSERT_TRUE(QSqlDatabase::database(kOther, false).transaction());
        ExecSql(
            kOther,
            QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(edition().meteringTable));
    }
    void Unlock() { QSqlDatabase::database(kOther, false).rollback(); }

    // The fault that `begin` starts lasts until `end`: the timer's first
    // refresh meets it (one box, the windows stale); the ticks after it hold
    // the screen for a moment only, the windows stale, no box more; the first
    // tick after it ends reads every window, and the ticks run as ever then.
    void ExpectTheScreenHeldOnceUntil(const std::function<void()>& begin,
                                      const std::function<void()>& end) {
        begin();
        QElapsedTimer timer;
        timer.start();
        edition().tick(form);
        const qint64 first = timer.elapsed();
        EXPECT_EQ(StaleWindows(), 3);
        ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
        for (int tick = 0; tick < 3; ++tick) {
            timer.restart();
            edition().tick(form);
            EXPECT_LT(timer.elapsed(), kAMomentMs) << "the first held it " << first << " ms";
            EXPECT_EQ(StaleWindows(), 3);
        }
        EXPECT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();

        end();
        edition().tick(form);
        EXPECT_EQ(StaleWindows(), 0);
        ExecSql(kFixture,
                QStringLiteral("alter table %1 rename to away").arg(edition().meteringTable));
        edition().tick(form);
        EXPECT_EQ(StaleWindows(), 3);
        ExecSql(kFixture,
                QStringLiteral("alter table away rename to %1").arg(edition().meteringTable));
        form->RefreshAll();  // by hand
        EXPECT_EQ(StaleWindows(), 0);
    }

    // How long an automatic refresh may hold the screen while a fault lasts:
    // the probe's short deadline (with a machine loaded by other tests
    // slowing the cut), never the statement's.
    static constexpr qint64 kAMomentMs = TDM::kRefreshDeadlineMs / 3;
    const QString kRef = QStringLiteral("path_ref");
    const QString kOther = QStringLiteral("path_other");
    Sandbox box;
    MessageCapture messages;
    QString referencePath;
    QString meteringPath;
    monitor::MdiFrame* form = nullptr;
};

// A lock held elsewhere is waited for once in a refresh of all windows, and
// for a moment only, far below the statement limit: one box, every window
// marked stale.
TEST_P(Frame, ALockedServerTableHoldsUpARefreshOnceWithOneBox) {
    REQUIRE_PG();
    StartOnPostgres();
    LockMeteringTable();
    const qint64 ms = TimedRefresh();
    // Waiting up to the statement limit would take 4 s, three windows each 12 s.
    EXPECT_LT(ms, TDM::kLockWaitMs + 2000);
    ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
    ExpectNotUpdatedBecause(messages.texts()[0], kBusy);
    EXPECT_EQ(StaleWindows(), 3);

    Unlock();
    TimedRefresh();
    EXPECT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(StaleWindows(), 0);
}

// Without the server's own limits the client cuts the statement off at the
// refresh's deadline; the next refresh logs on again.
TEST_P(Frame, AStatementTheServerDoesNotEndIsCutOffAtTheDeadline) {
    REQUIRE_PG();
    StartOnPostgres(0, 0);
    const int before = BackendPid();
    LockMeteringTable();
    const qint64 ms = TimedRefresh();
    EXPECT_GE(ms, TDM::kRefreshDeadlineMs - 500);
    EXPECT_LT(ms, TDM::kRefreshDeadlineMs + 3000);
    ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
    ExpectNotUpdatedBecause(messages.texts()[0], kNoAnswer);
    // The monitor says that it gave up waiting, and after how long; the
    // driver, which only saw its socket closed, is not taken for the cause.
    const std::optional<double> waited = CutOffAfterSeconds(messages.texts()[0]);
    ASSERT_TRUE(waited) << messages.texts()[0].toStdString();
    EXPECT_GE(*waited, TDM::kRefreshDeadlineMs / 1000.0);
    EXPECT_LE(*waited, ms / 1000.0 + 0.05);
    EXPECT_EQ(StaleWindows(), 3);

    Unlock();
    TimedRefresh();
    EXPECT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(StaleWindows(), 0);
    EXPECT_NE(BackendPid(), before);  // a session of its own again
}

// A stopped backend still answers the kernel's keep-alives: only the client
// can end the wait. The refresh gives the screen back and works on a new
// session.
TEST_P(Frame, AStoppedServerProcessIsLeftAndTheRefreshLogsOnAgain) {
    REQUIRE_PG();
    StartOnPostgres();
    const int before = BackendPid();
    ASSERT_NE(before, 0);
    const StoppedProcess stopped(before);
    ASSERT_TRUE(stopped.stopped());
    const qint64 ms = TimedRefresh();
    EXPECT_LT(ms, 5000);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(StaleWindows(), 0);
    const int after = BackendPid();
    EXPECT_NE(after, 0);
    EXPECT_NE(after, before);
}

TEST_P(Frame, AfterTheServerLostTheSessionTheNextRefreshLogsOnAgain) {
    REQUIRE_PG();
    StartOnPostgres();
    ASSERT_TRUE(EndServerProcessOf(DM->OS_vemta.ConnectionName()));
    TimedRefresh();
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_TRUE(DM->OS_vemta.Connected());
    EXPECT_EQ(StaleWindows(), 0);
}

// A file locked by another program is waited for once in a refresh of all
// windows, whichever of the two databases it is.
TEST_P(Frame, ALockedFileHoldsUpARefreshOnceWithOneBox) {
    StartOnSqlite();
    for (const QString& path : {referencePath, meteringPath}) {
        SCOPED_TRACE(path.toStdString());
        const int boxes = static_cast<int>(messages.messages().size());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOther);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        const qint64 ms = TimedRefresh();
        // The whole wait of a refresh; three windows waiting each 2 s took 6 s.
        EXPECT_LT(ms, TDM::kLockWaitMs + 1500);
        ASSERT_EQ(static_cast<int>(messages.messages().size()), boxes + 1);
        ExpectNotUpdatedBecause(messages.texts().back(), kBusy);
        EXPECT_EQ(StaleWindows(), 3);
        platform::DropConnection(kOther);
        TimedRefresh();
        EXPECT_EQ(static_cast<int>(messages.messages().size()), boxes + 1);
        EXPECT_EQ(StaleWindows(), 0);
    }
}

// A database file that another program replaces (a new file renamed over
// the old one, as exporters write) is read afresh at the next refresh; one
// that is removed leaves the windows stale with a box naming it, and never
// gets an empty file in its place; once a file is back the windows are
// current again. Both files, metering and reference.
TEST_P(Frame, AReplacedOrRemovedDatabaseFileIsNoticedAtTheNextRefresh) {
    StartOnSqlite();
    edition().writeValue(form, QStringLiteral("5"));
    form->RefreshAll();
    const double shown = edition().shownTotal(form);
    ASSERT_NE(shown, 0.0);
    const QString kNew = QStringLiteral("path_new");
    struct Case {
        const char* what;
        QString path;
        // Makes the file that replaces it at `replacement`.
        std::function<void(const QString& replacement)> make;
        double ratio;  // of the total shown afterwards to that shown before
    };
    const Case cases[] = {
        {"metering", meteringPath,
         [&](const QString& replacement) {
             MakeSqliteMetering(box, QFileInfo(replacement).fileName());
             OpenFixtureConnection(kFixture, QStringLiteral("sqlite:") + replacement);
             edition().writeValue(form, QStringLiteral("7"));
             platform::DropConnection(kFixture);
         },
         7.0 / 5.0},
        {"reference", referencePath,
         [&](const QString& replacement) {
             MakeReferenceFile(box, QFileInfo(replacement).fileName());
             platform::OpenSqliteFile(kNew, replacement);
             for (int id = 1; id <= 3; ++id) {
                 ExecSql(kNew, QStringLiteral("insert into vemta_sp values (:id, :n, 2, :c, 1)"),
                         {{QStringLiteral("id"), id},
                          {QStringLiteral("n"), QStringLiteral("Показатель %1").arg(id)},
                          {QStringLiteral("c"), platform::ComputerName()}});
                 ExecSql(
                     kNew,
                     QStringLiteral("insert into vemta_sp_sostav values (:id, 1, 10, 1, 1, -1)"),
                     {{QStringLiteral("id"), id}});
             }
             platform::DropConnection(kNew);
         },
         -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double before = edition().shownTotal(form);
        const QString replacement = c.path + QStringLiteral(".new");
        c.make(replacement);
        // Renamed over the old one, as one step.
        ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(),
                           QFile::encodeName(c.path).constData()),
                  0);
        form->RefreshAll();
        EXPECT_EQ(StaleWindows(), 0);
        EXPECT_DOUBLE_EQ(edition().shownTotal(form), before * c.ratio);
        const double replaced = edition().shownTotal(form);

        const size_t boxes = messages.messages().size();
        const QString away = c.path + QStringLiteral(".away");
        ASSERT_TRUE(QFile::rename(c.path, away));
        form->RefreshAll();
        EXPECT_EQ(StaleWindows(), 3);
        ASSERT_EQ(messages.messages().size(), boxes + 1);
        EXPECT_TRUE(messages.texts().back().contains(QDir::toNativeSeparators(c.path)))
            << messages.texts().back().toStdString();
        EXPECT_FALSE(QFile::exists(c.path)) << "nothing made in its place";

        ASSERT_TRUE(QFile::rename(away, c.path));
        form->RefreshAll();
        EXPECT_EQ(StaleWindows(), 0);
        EXPECT_DOUBLE_EQ(edition().shownTotal(form), replaced);
    }
    OpenFixtureConnection(kFixture, QStringLiteral("sqlite:") + meteringPath);
}

// The box of a refresh's errors waits for nobody: the timer goes on
// refreshing while it is open, the box says what the last refresh could not
// read, and once every window is current again it closes by itself.
TEST_P(Frame, TheTimerKeepsRefreshingWhileTheErrorBoxIsOpen) {
    StartOnSqlite();
    platform::SetMessageHook(nullptr);  // the real box
    ExecSql(kFixture, QStringLiteral("alter table %1 rename to away").arg(edition().meteringTable));
    edition().runTimer(form, 20);
    QTRY_VERIFY_WITH_TIMEOUT(platform::OpenErrorBox() != nullptr, 30000);
    EXPECT_TRUE(platform::OpenErrorBox()->text().contains(edition().meteringTable))
        << platform::OpenErrorBox()->text().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(StaleWindows(), 3);

    ExecSql(kFixture, QStringLiteral("alter table away rename to %1").arg(edition().meteringTable));
    QTRY_COMPARE_WITH_TIMEOUT(StaleWindows(), 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(platform::OpenErrorBox() == nullptr, 30000);
    form->Timer1->SetEnabled(false);
}

// A fault that lasts holds the screen once, for the refresh that first met
// it; while it lasts, the timer's refreshes probe the databases for a moment
// and leave the windows marked as not current, without another box; the
// first tick after it ends reads every window. A refresh by hand runs in
// full all the same.
TEST_P(Frame, ALockedTableWithTheServersLimitsHoldsTheScreenOnce) {
    REQUIRE_PG();
    StartOnPostgres();
    ExpectTheScreenHeldOnceUntil([this] { LockMeteringTable(); }, [this] { Unlock(); });
}

TEST_P(Frame, ALockedTableWithoutTheServersLimitsHoldsTheScreenOnce) {
    REQUIRE_PG();
    StartOnPostgres(0, 0);
    ExpectTheScreenHeldOnceUntil([this] { LockMeteringTable(); }, [this] { Unlock(); });
}

TEST_P(Frame, ALockedFileHoldsTheScreenOnce) {
    StartOnSqlite();
    ExpectTheScreenHeldOnceUntil(
        [this] {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kOther);
            db.setDatabaseName(meteringPath);
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        },
        [this] { platform::DropConnection(kOther); });
}

// A server that has to be logged on to again but does not answer (a network
// that drops packets, a server process that stopped) is not logged on to
// while it stays silent: the timer's refreshes hold the screen for a moment
// only; once it answers, a tick logs on and reads every window.
TEST_P(Frame, AServerThatDoesNotAnswerIsNotLoggedOnToUntilItDoes) {
    REQUIRE_PG();
    StartOnPostgres();
    // A port that takes connections and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(silent, 16), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int silentPort = ntohs(address.sin_port);

    // The session lost, and its server silent from now on.
    QSqlDatabase session = DM->OS_vemta.Database();
    const int port = session.port();
    const QString alias = DM->OS_vemta.LogonDatabase;
    session.setPort(silentPort);
    DM->OS_vemta.LogonDatabase = QStringLiteral("postgresql://127.0.0.1:%1/%2")
                                     .arg(silentPort)
                                     .arg(platform::ParseConnectString(alias).database);
    ASSERT_TRUE(EndServerProcessOf(DM->OS_vemta.ConnectionName()));
    edition().tick(form);  // meets the lost session
    EXPECT_EQ(StaleWindows(), 3);
    QElapsedTimer timer;
    for (int tick = 0; tick < 3; ++tick) {
        timer.restart();
        edition().tick(form);
        EXPECT_LT(timer.elapsed(), kAMomentMs);
        EXPECT_EQ(StaleWindows(), 3);
    }

    // It answers again.
    session.setPort(port);
    DM->OS_vemta.LogonDatabase = alias;
    edition().runTimer(form, 100);
    QTRY_COMPARE_WITH_TIMEOUT(StaleWindows(), 0, 15000);
    form->Timer1->SetEnabled(false);
    ::close(silent);
}

// A metering value that is no number is reported once, when it first turns
// up, in one box for all windows, naming the indicator and where the value
// stands; not again while it stays.
TEST_P(Frame, AValueThatIsNoNumberIsReportedOnceWhenItTurnsUp) {
    StartOnSqlite();
    edition().writeValue(form, QStringLiteral("9e999"));  // infinite in SQLite
    form->RefreshAll();
    ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
    const QString text = messages.texts()[0];
    for (int id = 1; id <= 3; ++id) {
        EXPECT_TRUE(text.contains(QStringLiteral("Показатель %1: ").arg(id))) << text.toStdString();
    }
    const QString day = form->SelectedDate().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_TRUE(text.contains(day + QStringLiteral(", "))) << text.toStdString();
    EXPECT_EQ(StaleWindows(), 0);

    for (int i = 0; i < 3; ++i) {
        form->RefreshAll();
    }
    EXPECT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();

    // Another one is new.
    ExecSql(kFixture, QStringLiteral("update %1 set val = 'abc'").arg(edition().meteringTable));
    form->RefreshAll();
    ASSERT_EQ(messages.messages().size(), 2u) << messages.texts().join(" | ").toStdString();
    EXPECT_TRUE(messages.texts()[1].contains(QStringLiteral("abc")));
}

// On the day the clock goes back, values left out are named by the clock
// hour or interval they belong to (the metering table numbers the slots in
// real time), the doubled hour by its pass, each in one wording after its
// indicator.
TEST_P(Frame, ValuesLeftOutOnTheAutumnClockChangeDayAreNamedByTheirClockTime) {
    StartOnSqlite();
    const QDate autumn(2026, 10, 25);
    for (const SlotValue& value : edition().autumnValues) {
        edition().writeSlot(autumn, value);
    }
    edition().showWholeDay(form, autumn);
    ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
    const QStringList lines = messages.texts()[0].split(QLatin1Char('\n'));
    for (int id = 1; id <= 3; ++id) {
        for (const SlotValue& value : edition().autumnValues) {
            const QString line =
                QStringLiteral("Показатель %1: ").arg(id) + QString::fromUtf8(value.line);
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\nin\n"
                                              << messages.texts()[0].toStdString();
        }
    }
    EXPECT_EQ(StaleWindows(), 0);
}

// A plan beyond the numbers the monitors compute with is left out and
// reported: no corridor, deviation or axis beyond every number, no alarm.
TEST_P(Frame, APlanBeyondTheLargestNumberIsLeftOutAndReported) {
    StartOnSqlite();
    WriteHugePlans(form->SelectedDate());
    edition().writeValue(form, QStringLiteral("5"));
    form->RefreshAll();
    ASSERT_EQ(messages.messages().size(), 1u) << messages.texts().join(" | ").toStdString();
    const QString text = messages.texts()[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Показатель 3: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "ППП: значение 1.79e+308 не учтено, так как по модулю оно не меньше 1e+300.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("РД: значение 1e+300 не учтено, так как по модулю оно не меньше 1e+300.")))
        << text.toStdString();
    // The window refreshed last, which decides the alarm.
    monitor::IndicatorWindow* window = form->Windows()[2];
    EXPECT_EQ(window->Grid->Cell(1, 2), QString());  // no plan
    EXPECT_EQ(window->Grid->Cell(1, 3), QString());  // so no deviation
    const platform::ValueAxis& axis = window->Chart->Model().LeftAxis();
    EXPECT_TRUE(std::isfinite(axis.Maximum()) && std::isfinite(axis.Minimum()));
    EXPECT_LT(axis.Maximum(), 1e300);
    EXPECT_FALSE(edition().alarmOn(form));

    form->RefreshAll();
    EXPECT_EQ(messages.messages().size(), 1u) << "not again while it stays";
}

// The plan input (a dialog of both editions) open over the main window: a
// value the user types that is no number waits in a box in front of the
// dialog; what the timer's refresh could not read goes to the box that does
// not wait, which stands in front of the dialog too, leaves the keyboard
// where the user types and can be closed there. When the dialog closes while
// that box is open, the box stays in front of the main window.
TEST_P(Frame, WithThePlanInputOpenEveryBoxStandsInFrontOfIt) {
    StartOnSqlite();
    dialogs::f_limits = new dialogs::Tf_limits(form);
    bool ran = false;
    WhenModal([&](QWidget* modal) {
        auto* plan = qobject_cast<dialogs::Tf_limits*>(modal);
        if (plan != nullptr) {
            CheckTheBoxesInFrontOfThePlanInput(plan);
        } else {
            ADD_FAILURE() << "not the plan input";
        }
        ran = true;
        dialogs::f_limits->btn_cancel->click();
    });
    form->N5->trigger();
    ASSERT_TRUE(ran);
    QMessageBox* box = platform::OpenErrorBox();
    ASSERT_NE(box, nullptr) << "the box went with the dialog";
    ExpectInFrontOf(box, form);
    ClickOkThroughTheWindowSystem(box);
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() == nullptr; }));
}

// At start the first loading leaves values out; the main window is shown
// maximised once its windows are built, after the box was asked for: the box
// appears when the main window is on the screen, in front of it.
TEST_P(Frame, AtStartTheBoxOfValuesLeftOutStandsInFrontOfTheMainWindow) {
    PrepareSqlite();
    WriteHugePlans(platform::WallClockNow().date());
    platform::SetMessageHook(nullptr);  // the real box
    Make();
    ASSERT_FALSE(edition().startupFailed());
    const BoxShowings showings(form);
    form->ShowMaximizedOnScreen();
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() != nullptr; }, 30000));
    EXPECT_TRUE(platform::OpenErrorBox()->text().contains(QStringLiteral("1.79e+308")))
        << platform::OpenErrorBox()->text().toStdString();
    EXPECT_EQ(showings.shown, 1);
    EXPECT_TRUE(showings.windowExposed);
    ExpectInFrontOf(platform::OpenErrorBox(), form);
    ClickOkThroughTheWindowSystem(platform::OpenErrorBox());
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::OpenErrorBox() == nullptr; }));
}

// "&Каскадом": each window most of the area large, one title bar further
// right and down than the one before, the active one in front.
TEST_P(Frame, CascadeGivesEachWindowMostOfTheArea) {
    StartOnSqlite();
    const QList<monitor::IndicatorWindow*> windows = form->Windows();
    form->mdiArea->setActiveSubWindow(form->SubWindowOf(windows[0]));
    form->WindowCascade1->trigger();
    const QSize area = form->mdiArea->viewport()->size();
    const int step = form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                form->SubWindowOf(windows[0]));
    ASSERT_GT(step, 0);
    const QRect expected[] = {
        {2 * step, 2 * step, area.width() - 2 * step, area.height() - 2 * step},
        {0, 0, area.width() - 2 * step, area.height() - 2 * step},
        {step, step, area.width() - 2 * step, area.height() - 2 * step}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form->SubWindowOf(windows[i])->geometry(), expected[i]) << i;
    }
    EXPECT_EQ(form->ActiveChild(), windows[0]);
    EXPECT_GT(expected[0].width(), area.width() * 3 / 4);
}

// "В&осстановить все" arranges the minimised windows along the bottom; a
// minimised window picked from the window list comes back.
TEST_P(Frame, MinimisedWindowsLineUpAtTheBottomAndComeBackFromTheWindowList) {
    StartOnSqlite();
    const QList<monitor::IndicatorWindow*> windows = form->Windows();
    form->WindowMinimizeAll1->trigger();
    for (monitor::IndicatorWindow* window : windows) {
        QMdiSubWindow* sub = form->SubWindowOf(window);
        ASSERT_TRUE(sub->isMinimized());
        sub->move(200, 100);  // dragged about by the user
    }
    form->WindowArrangeAll1->trigger();
    const int bottom = form->mdiArea->viewport()->height();
    int left = 0;
    for (monitor::IndicatorWindow* window : windows) {
        const QMdiSubWindow* sub = form->SubWindowOf(window);
        EXPECT_TRUE(sub->isMinimized());
        EXPECT_EQ(sub->geometry().bottom() + 1, bottom);
        EXPECT_EQ(sub->x(), left);
        left += sub->width();
    }

    QMenu* menu = nullptr;
    for (QAction* a : form->menuBar()->actions()) {
        if (a->text() == QStringLiteral("&Окно")) {
            menu = a->menu();
        }
    }
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5 + 1 + 3);
    actions[7]->trigger();
    EXPECT_FALSE(form->SubWindowOf(windows[1])->isMinimized());
    EXPECT_EQ(form->ActiveChild(), windows[1]);
    EXPECT_TRUE(form->SubWindowOf(windows[0])->isMinimized());
}

INSTANTIATE_TEST_SUITE_P(Editions, Frame, ::testing::Values(&kHourly, &kInterval),
                         [](const ::testing::TestParamInfo<const Edition*>& info) {
                             return std::string(info.param->name);
                         });

}  // namespace
