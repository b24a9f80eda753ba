#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <utility>
#include <vector>

#include "common/core/connection_settings.h"
#include "common/u_dm.h"
#include "hourly/Childwin.h"
#include "hourly/Main.h"
#include "hourly/core/u_config.h"
#include "platform/core/compname.h"
#include "platform/core/dataset.h"
#include "platform/core/db_waits.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/registry.h"
#include "platform/core/server_watchdog.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/logon_dialog.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using platform::ExecSql;
using platform::Registry;
namespace server_watchdog = platform::server_watchdog;

namespace {

const QString kGaveUp = QStringLiteral("База данных занята или не отвечает");

// Runs `statement` and gives the text of the error it throws (empty text
// when it does not throw) and how long it took.
struct Outcome {
    QString error;
    qint64 ms = 0;
};
template <class F>
Outcome Timed(F&& statement) {
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    try {
        statement();
    } catch (const platform::DatabaseError& e) {
        outcome.error = e.text();
    }
    outcome.ms = timer.elapsed();
    return outcome;
}

// A value read on a named connection.
QVariant Scalar(const QString& connection, const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(sql) || !q.next()) {
        return QVariant();
    }
    return q.value(0);
}

// The busy-wait budget of a test, put back afterwards.
class BusyWait {
  public:
    explicit BusyWait(int ms) : saved_(platform::BusyWaitMs()) { platform::SetBusyWaitMs(ms); }
    ~BusyWait() { platform::SetBusyWaitMs(saved_); }

  private:
    int saved_;
};

// A second connection that holds a reference file locked, as another
// program in the middle of writing it.
class FileLock {
  public:
    explicit FileLock(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            << q.lastError().text().toStdString();
    }
    ~FileLock() { Release(); }
    void Release() {
        if (QSqlDatabase::contains(kName)) {
            QSqlQuery(QSqlDatabase::database(kName, false)).exec(QStringLiteral("ROLLBACK"));
            platform::DropConnection(kName);
        }
    }

  private:
    const QString kName = QStringLiteral("other_program");
};

TEST(SqliteWaits, ALockedFileIsWaitedForOnceInARoundAndAgainAfterIt) {
    Sandbox box;
    const QString ref = MakeReferenceFile(box);
    const QString c = QStringLiteral("w_ref");
    platform::OpenSqliteFile(c, ref);
    const BusyWait budget(400);
    FileLock lock(ref);
    const auto read = [&] {
        platform::DataSet q(c, QStringLiteral("select * from vemta_sp"));
        q.Open();
    };

    const Outcome alone = Timed(read);
    EXPECT_TRUE(alone.error.startsWith(kGaveUp)) << alone.error.toStdString();
    EXPECT_GE(alone.ms, 350);

    {
        const platform::WaitRound round;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 6; ++i) {
            const Outcome o = Timed(read);
            EXPECT_TRUE(o.error.startsWith(kGaveUp)) << i << " " << o.error.toStdString();
        }
        EXPECT_LT(timer.elapsed(), 1600);  // one wait for all six, not six
        {
            // A refresh from the event loop of an error box is a round of its own.
            const platform::WaitRound nested;
            EXPECT_GE(Timed(read).ms, 350);
        }
        EXPECT_LT(Timed(read).ms, 300);
    }
    EXPECT_GE(Timed(read).ms, 350);  // after the round a statement waits again

    lock.Release();
    EXPECT_TRUE(Timed(read).error.isEmpty());
    platform::DropConnection(c);
}

// A session of this process's PostgreSQL database with a short statement
// timeout, and a second connection to hold locks.
class PostgresWaits : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PgAvailable()) {
            return;
        }
        metering = MakePgMetering();
        session.LogonUsername = Pg().user;
        session.LogonPassword = Pg().password;
        session.LogonDatabase = metering;
        session.StatementTimeoutMs = 800;
        session.LogOn();
        session.LogonPassword.clear();
        OpenFixtureConnection(kOther, metering);
        // Should the session wait without limit, the lock still ends.
        ExecSql(kOther, QStringLiteral("SET idle_in_transaction_session_timeout = '8s'"));
    }
    void TearDown() override {
        platform::DropConnection(kOther);
        session.LogOff();
    }
    void LockMeteringTable() {
        ASSERT_TRUE(QSqlDatabase::database(kOther, false).transaction());
        ExecSql(kOther, QStringLiteral("LOCK TABLE buf_v_int IN ACCESS EXCLUSIVE MODE"));
    }
    void Unlock() { QSqlDatabase::database(kOther, false).rollback(); }

    const QString kOther = QStringLiteral("w_other");
    Sandbox box;
    QString metering;
    platform::MeteringSession session{QStringLiteral("w_pg")};
};

TEST_F(PostgresWaits, ALockedTableEndsTheStatementAndTheRoundGoesOnWithoutWaiting) {
    REQUIRE_PG();
    EXPECT_EQ(Scalar(session.ConnectionName(), QStringLiteral("show statement_timeout")),
              QStringLiteral("800ms"));
    LockMeteringTable();
    const auto read = [&] {
        ExecSql(session.ConnectionName(), QStringLiteral("select count(*) from buf_v_int"));
    };
    {
        const platform::WaitRound round;
        const Outcome first = Timed(read);
        EXPECT_TRUE(first.error.startsWith(kGaveUp)) << first.error.toStdString();
        EXPECT_LT(first.ms, 3000);
        for (int i = 0; i < 5; ++i) {
            const Outcome o = Timed(read);
            EXPECT_EQ(o.error, first.error);
            EXPECT_LT(o.ms, 500);  // no second wait
        }
        // The session itself is not lost: nothing to log on again.
        EXPECT_TRUE(session.Alive());
    }
    Unlock();
    EXPECT_TRUE(Timed(read).error.isEmpty());
}

// What the server does not end, the client does: a statement still running
// at the round's deadline is cut off, the session's further statements of the
// round fail at once, and the session is lost (logged on again later); other
// sessions stay.
TEST_F(PostgresWaits, AStatementPastTheRoundsDeadlineIsCutOffByTheClient) {
    REQUIRE_PG();
    session.StatementTimeoutMs = 0;  // the server sets no limit
    session.LogonPassword = Pg().password;
    session.LogOn();
    session.LogonPassword.clear();
    const QString c = session.ConnectionName();
    int pid = 0;
    struct Case {
        const char* what;
        std::function<void()> hold;  // what the server does meanwhile
    };
    bool stopped = false;
    const Case cases[] = {
        {"a statement that runs long", [] {}},
        {"a server process that stopped",
         [&] {
             pid = Scalar(c, QStringLiteral("select pg_backend_pid()")).toInt();
             stopped = pid > 0 && ::kill(pid, SIGSTOP) == 0;
             ASSERT_TRUE(stopped);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.hold();
        {
            const platform::WaitRound round{std::chrono::milliseconds(800)};
            const Outcome cut = Timed([&] {
                ExecSql(c, stopped ? QStringLiteral("select 1")
                                   : QStringLiteral("select pg_sleep(30)"));
            });
            EXPECT_TRUE(cut.error.startsWith(kGaveUp)) << cut.error.toStdString();
            // It says that the monitor gave up, and after how long.
            const std::optional<double> waited = CutOffAfterSeconds(cut.error);
            ASSERT_TRUE(waited) << cut.error.toStdString();
            EXPECT_GE(*waited, 0.8);
            EXPECT_LE(*waited, cut.ms / 1000.0 + 0.05);
            EXPECT_GE(cut.ms, 700);
            EXPECT_LT(cut.ms, 5000);
            const Outcome next = Timed([&] { ExecSql(c, QStringLiteral("select 1")); });
            EXPECT_EQ(next.error, cut.error);
            EXPECT_LT(next.ms, 500);
        }
        EXPECT_FALSE(session.Alive());  // lost: the next round logs on again
        // A session of this process that the round did not use is left
        // alone (here it could be holding the very lock waited for).
        EXPECT_TRUE(Timed([&] { ExecSql(kOther, QStringLiteral("select 1")); }).error.isEmpty());
        session.Reopen();
        EXPECT_TRUE(Timed([&] { ExecSql(c, QStringLiteral("select 1")); }).error.isEmpty());
    }
    if (stopped) {
        ::kill(pid, SIGCONT);
    }
}

// The port of an open PostgreSQL connection of this process, as the server
// sees it.
int ClientPortOf(const QString& connection) {
    return Scalar(connection, QStringLiteral("select inet_client_port()")).toInt();
}

// The number of a socket of this process on the port; -1 when none is.
int SocketNumberOnPort(int port) {
    for (int number = 0; port > 0 && number < 1024; ++number) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(number, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            continue;
        }
        if ((address.ss_family == AF_INET &&
             ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port) == port) ||
            (address.ss_family == AF_INET6 &&
             ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port) == port)) {
            return number;
        }
    }
    return -1;
}

// Sockets opened as the next sockets of the process would be, until one of
// them gets a given number; all closed at the end.
class SocketPairs {
  public:
    ~SocketPairs() {
        for (const auto& [a, b] : pairs_) {
            ::close(a);
            ::close(b);
        }
    }
    bool OpenUntil(int number) {
        for (int i = 0; i < 100; ++i) {
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
                return false;
            }
            pairs_.emplace_back(ends[0], ends[1]);
            if (ends[0] == number || ends[1] == number) {
                numbered_ = pairs_.back();
                return true;
            }
        }
        return false;
    }
    // Whether the pair with that number still carries data both ways.
    bool Work() const {
        return Carries(numbered_.first, numbered_.second) &&
               Carries(numbered_.second, numbered_.first);
    }

  private:
    static bool Carries(int from, int to) {
        const char sent = 'k';
        char received = 0;
        return ::send(from, &sent, 1, MSG_NOSIGNAL) == 1 &&
               ::recv(to, &received, 1, MSG_DONTWAIT) == 1 && received == sent;
    }
    std::vector<std::pair<int, int>> pairs_;
    std::pair<int, int> numbered_{-1, -1};
};

// A session that the server ends in the middle of a round is no longer
// watched, however the monitor notices the end: the number of its socket,
// which the next socket of the process gets, is left alone at the round's
// deadline, and the session's statements fail as what they are, not as cut
// off by the monitor, also when the monitor notices the end only after the
// deadline.
TEST_F(PostgresWaits, ASessionTheServerEndsInARoundIsNoLongerWatched) {
    REQUIRE_PG();
    const QString c = session.ConnectionName();
    struct Case {
        const char* what;
        std::function<void()> notice;  // how the monitor notices the end, if it does
    };
    const auto statement = [&] {
        EXPECT_FALSE(Timed([&] { ExecSql(c, QStringLiteral("select 1")); }).error.isEmpty());
    };
    // A call of the driver's own, such as freeing a prepared statement.
    const auto driverCall = [&] {
        QSqlQuery query(QSqlDatabase::database(c, false));
        EXPECT_FALSE(query.exec(QStringLiteral("select 1")));
    };
    const Case cases[] = {
        {"a statement of the round fails", statement},
        {"the driver fails, a statement of the round finds the session closed",
         [&] {
             driverCall();
             statement();
         }},
        {"the driver fails, the watchdog is armed again",
         [&] {
             driverCall();
             const auto now = server_watchdog::Clock::now();
             server_watchdog::Arm(c, now, now + std::chrono::seconds(1));
         }},
        {"nothing notices it before the deadline", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        session.Reopen();
        OpenFixtureConnection(kOther, metering);
        const platform::WaitRound round{std::chrono::milliseconds(1500)};
        ExecSql(c, QStringLiteral("select 1"));  // watched from here on
        const int port = ClientPortOf(c);
        const int number = SocketNumberOnPort(port);
        ASSERT_GE(number, 0);
        ASSERT_TRUE(EndServerProcessOf(c));
        SocketPairs sockets;
        if (k.notice) {
            k.notice();
            // Nothing of the process keeps the ended session's socket.
            EXPECT_EQ(SocketNumberOnPort(port), -1);
            ASSERT_TRUE(sockets.OpenUntil(number));
        }
        // Another session of the round is cut off at the deadline.
        const Outcome other =
            Timed([&] { ExecSql(kOther, QStringLiteral("select pg_sleep(30)")); });
        EXPECT_TRUE(CutOffAfterSeconds(other.error)) << other.error.toStdString();
        EXPECT_TRUE(!k.notice || sockets.Work());
        const Outcome later = Timed([&] { ExecSql(c, QStringLiteral("select 1")); });
        EXPECT_FALSE(later.error.isEmpty());
        EXPECT_FALSE(later.error.startsWith(kGaveUp)) << later.error.toStdString();
    }
}

// A round interrupted by another (a refresh from the event loop of a box)
// stands still meanwhile: its time runs on from where it stopped.
TEST_F(PostgresWaits, ARoundsDeadlineStandsStillWhileAnotherRoundRuns) {
    REQUIRE_PG();
    const QString c = session.ConnectionName();
    const platform::WaitRound outer{std::chrono::milliseconds(600)};
    {
        const platform::WaitRound inner;
        EXPECT_TRUE(
            Timed([&] { ExecSql(c, QStringLiteral("select pg_sleep(0.7)")); }).error.isEmpty());
    }
    EXPECT_TRUE(Timed([&] { ExecSql(c, QStringLiteral("select 1")); }).error.isEmpty());
    EXPECT_TRUE(session.Alive());
}

// Without automatic logon the session is opened again with what the logon
// dialog gave at the start.
TEST_F(PostgresWaits, ALostSessionIsLoggedOnAgainAtTheNextRefresh) {
    REQUIRE_PG();
    {
        Registry reg;
        reg.OpenKey(conn::kKey, true);
        reg.WriteBool(conn::kAutoConnectVemta, false);
    }
    TDM dm;
    dm.OS_vemta.LogonUsername = Pg().user;
    dm.OS_vemta.LogonPassword = Pg().password;
    dm.OS_vemta.LogonDatabase = metering;
    dm.OS_vemta.LogOn();
    dm.OS_vemta.LogonPassword.clear();
    const QString c = dm.OS_vemta.ConnectionName();
    const int before = Scalar(c, QStringLiteral("select pg_backend_pid()")).toInt();
    ASSERT_TRUE(EndServerProcessOf(c));
    {
        const platform::WaitRound round = dm.BeginRefresh();
        const Outcome o =
            Timed([&] { ExecSql(c, QStringLiteral("select count(*) from buf_v_int")); });
        EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    }
    EXPECT_NE(Scalar(c, QStringLiteral("select pg_backend_pid()")).toInt(), before);
    EXPECT_EQ(Scalar(c, QStringLiteral("show statement_timeout")), QStringLiteral("4s"));
}

}  // namespace
