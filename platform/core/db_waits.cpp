#include "db_waits.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "server_watchdog.h"
#include "sessions.h"

namespace platform {

using server_watchdog::Clock;

// Each thread has its own connections, so each has its own round.
struct RoundState {
    bool inRound = false;
    qint64 busySpentMs = 0;
    std::optional<qint64> busyBudgetMs;    // the round's own, shorter budget
    QHash<QString, DatabaseError> gaveUp;  // connection name -> the error it gave up with
    Clock::time_point started;
    // When the round's statements on servers are cut off, if ever, and the
    // time they have from the start of the round (pauses left out).
    std::optional<Clock::time_point> serverDeadline;
    Clock::duration serverTime{};
    QSet<QString> armed;  // connections watched with that deadline
};

namespace {

RoundState& Round() {
    thread_local RoundState state;
    return state;
}

int& BusyWaitSlot() {
    static int ms = 2000;
    return ms;
}

}  // namespace

bool GaveUpWaiting(const QString& connectionName, const QSqlError& error) {
    const QString driverName = QSqlDatabase::database(connectionName, false).driverName();
    const QString code = error.nativeErrorCode();
    if (driverName == QLatin1String("QPSQL")) {
        // query_canceled (statement_timeout), lock_not_available
        return code == QLatin1String("57014") || code == QLatin1String("55P03");
    }
    if (driverName == QLatin1String("QSQLITE")) {
        const int primary = code.toInt() & 0xff;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    }
    return false;
}

namespace {

// Whether a statement that gave up waiting waited for a lock held elsewhere
// (rather than for a statement that ran too long).
bool LockNotAvailable(const QString& connectionName, const QSqlError& error) {
    const QString driverName = QSqlDatabase::database(connectionName, false).driverName();
    return driverName != QLatin1String("QPSQL") ||
           error.nativeErrorCode() != QLatin1String("57014");
}

// When the round's time on servers began, its pauses left out.
Clock::time_point ServerTimeBegan(const RoundState& round) {
    return *round.serverDeadline - round.serverTime;
}

void DisarmAll(const RoundState& round) {
    for (const QString& name : round.armed) {
        server_watchdog::Disarm(name);
    }
}

void ArmAll(const RoundState& round) {
    if (round.serverDeadline) {
        for (const QString& name : round.armed) {
            server_watchdog::Arm(name, ServerTimeBegan(round), *round.serverDeadline);
        }
    }
}

}  // namespace

WaitRound::WaitRound(std::chrono::milliseconds serverDeadline, std::chrono::milliseconds lockWait)
    : outer_(std::make_unique<RoundState>(std::move(Round()))) {
    // The round this one interrupts stands still until it ends.
    DisarmAll(*outer_);
    Round() = RoundState();
    Round().inRound = true;
    Round().started = Clock::now();
    if (lockWait.count() > 0) {
        Round().busyBudgetMs = lockWait.count();
    }
    if (serverDeadline.count() > 0) {
        // Each connection is watched from its first statement in the round
        // (OpenConnection), so that sessions the round does not use are left
        // alone.
        Round().serverDeadline = Round().started + serverDeadline;
        Round().serverTime = serverDeadline;
    }
}

WaitRound::WaitRound(WaitRound&& other) noexcept = default;

WaitRound::~WaitRound() {
    if (!outer_) {
        return;  // moved from
    }
    DisarmAll(Round());
    const Clock::duration spent = Clock::now() - Round().started;
    Round() = std::move(*outer_);
    if (Round().serverDeadline) {
        *Round().serverDeadline += spent;
        ArmAll(Round());
    }
}

void ArmRoundDeadline(const QString& connectionName) {
    RoundState& round = Round();
    if (round.inRound && round.serverDeadline) {
        round.armed.insert(connectionName);
        server_watchdog::Arm(connectionName, ServerTimeBegan(round), *round.serverDeadline);
    }
}

ShortDeadline::ShortDeadline(QString connectionName, std::chrono::milliseconds limit)
    : connectionName_(std::move(connectionName)) {
    Clock::time_point since = Clock::now();
    Clock::time_point deadline = since + limit;
    const RoundState& round = Round();
    if (round.inRound && round.serverDeadline && *round.serverDeadline < deadline) {
        // The round's time runs out first: it is the round's wait that ends.
        since = ServerTimeBegan(round);
        deadline = *round.serverDeadline;
    }
    server_watchdog::Arm(connectionName_, since, deadline);
}

ShortDeadline::~ShortDeadline() {
    const RoundState& round = Round();
    if (round.inRound && round.serverDeadline && round.armed.contains(connectionName_) &&
        !server_watchdog::WasCut(connectionName_)) {
        server_watchdog::Arm(connectionName_, ServerTimeBegan(round), *round.serverDeadline);
    } else {
        server_watchdog::Disarm(connectionName_);
    }
}

int BusyWaitMs() {
    return BusyWaitSlot();
}

void SetBusyWaitMs(int ms) {
    BusyWaitSlot() = std::max(0, ms);
}

int SqliteBusyWait(void* /*unused*/, int count) {
    RoundState& round = Round();
    if (!round.inRound && count == 0) {
        round.busySpentMs = 0;  // outside a round each wait starts afresh
    }
    const qint64 budget = round.inRound && round.busyBudgetMs
                              ? std::min<qint64>(*round.busyBudgetMs, BusyWaitMs())
                              : BusyWaitMs();
    const qint64 left = budget - round.busySpentMs;
    if (left <= 0) {
        return 0;
    }
    // Short steps first: most locks are held for a moment only.
    const int step = static_cast<int>(std::min<qint64>(left, count < 3 ? 2 << count : 20));
    QElapsedTimer timer;
    timer.start();
    sqlite3_sleep(step);
    round.busySpentMs += std::max<qint64>(timer.elapsed(), 1);
    return 1;
}

QSqlDatabase OpenConnection(const QString& connectionName) {
    const RoundState& round = Round();
    const auto gaveUp = round.gaveUp.constFind(connectionName);
    if (gaveUp != round.gaveUp.constEnd()) {
        throw *gaveUp;
    }
    // A file replaced under the connection is opened afresh; one that is gone
    // is reported as such.
    KeepSqliteFileCurrent(connectionName);
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen()) {
        // Closed under the monitor (the driver closes a session whose server
        // ended it, also in calls of its own): its socket is not watched.
        server_watchdog::Disarm(connectionName);
        throw DatabaseError(QStringLiteral("Нет подключения к базе данных"), DbFault::NoConnection);
    }
    if (round.inRound && round.serverDeadline && !round.armed.contains(connectionName)) {
        ArmRoundDeadline(connectionName);
    }
    return db;
}

namespace {

// "4,5 с": a time in seconds to a tenth, as Russian writes it.
QString SecondsText(Clock::duration time) {
    const qint64 tenths =
        (std::max<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(time).count(), 0) +
         50) /
        100;
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0) {
        text += QLatin1Char(',') + QString::number(tenths % 10);
    }
    return text + QStringLiteral(" с");
}

}  // namespace

DatabaseError FailedStatement(const QString& connectionName, const QSqlError& error) {
    const std::optional<Clock::duration> cutAfter = server_watchdog::CutAfter(connectionName);
    // A socket that the driver closed (the server ended the session) is no
    // longer watched.
    server_watchdog::DisarmIfClosed(connectionName);
    std::optional<DatabaseError> gaveUp;
    if (cutAfter) {
        // The driver only saw its socket closed: the monitor itself gave up.
        gaveUp.emplace(QStringLiteral("База данных занята или не отвечает: монитор прекратил "
                                      "ожидание ответа сервера через %1")
                           .arg(SecondsText(*cutAfter)),
                       DbFault::NoAnswer);
    } else if (GaveUpWaiting(connectionName, error)) {
        gaveUp.emplace(QStringLiteral("База данных занята или не отвечает: запрос прерван по "
                                      "истечении времени ожидания\r") +
                           DriverText(error),
                       LockNotAvailable(connectionName, error) ? DbFault::Busy : DbFault::NoAnswer);
    } else {
        return DatabaseError(DriverText(error), SessionLost(connectionName) ||
                                                        error.type() == QSqlError::ConnectionError
                                                    ? DbFault::NoConnection
                                                    : DbFault::Other);
    }
    RoundState& round = Round();
    if (round.inRound) {
        round.gaveUp.insert(connectionName, *gaveUp);
    }
    return *gaveUp;
}

}  // namespace platform
