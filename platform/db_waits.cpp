/*
 * Limits how long statements wait for busy or locked databases. Each thread keeps a RoundState of
 * its own. A WaitRound object swaps in a fresh state for its lifetime and restores the replaced
 * one when it is destroyed. SqliteBusyWait spends the shared budget of BusyWaitMs() in growing
 * sleeps. FailedStatement records a connection that gave up inside a round, and OpenConnection
 * refuses that connection until the round ends.
 */
#include "db_waits.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <algorithm>
#include <memory>
#include <utility>

#include "sessions.h"

namespace platform {

// Each thread has its own connections, so each has its own round.
struct RoundState {
    bool inRound = false;
    qint64 busySpentMs = 0;
    QHash<QString, QString> gaveUp;  // connection name -> the error it gave up with
};

namespace {

RoundState& Round() {
    thread_local RoundState state;
    return state;
}

int& BusyWaitSlot() {
    // A single budget for all threads, unlike the thread-local round state; SetBusyWaitMs raises
    // negative values to 0.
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
        // SQLite's extended codes carry the primary code in the low byte, so extended busy and
        // locked codes count as well.
        const int primary = code.toInt() & 0xff;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    }
    return false;
}

// The round in force moves into outer_ and a fresh, empty state replaces it. A moved-from
// WaitRound has no outer_ and restores nothing when destroyed.
WaitRound::WaitRound() : outer_(std::make_unique<RoundState>(std::move(Round()))) {
    Round() = RoundState();
    Round().inRound = true;
}

WaitRound::WaitRound(WaitRound&& other) noexcept = default;

WaitRound::~WaitRound() {
    if (outer_) {
        Round() = std::move(*outer_);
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
    // Outside a round the spent time is reset at the first call of each wait, so each statement
    // gets the full budget. Inside a round it keeps adding up.
    if (!round.inRound && count == 0) {
        round.busySpentMs = 0;  // outside a round each wait starts afresh
    }
    const qint64 left = BusyWaitMs() - round.busySpentMs;
    if (left <= 0) {
        // Returning 0 makes SQLite stop waiting and fail the statement as busy.
        return 0;
    }
    // Short steps first: most locks are held for a moment only.
    const int step = static_cast<int>(std::min<qint64>(left, count < 3 ? 2 << count : 20));
    QElapsedTimer timer;
    timer.start();
    sqlite3_sleep(step);
    // Each call counts at least 1 ms, so the budget runs out even when a sleep returns at once.
    round.busySpentMs += std::max<qint64>(timer.elapsed(), 1);
    return 1;
}

QSqlDatabase OpenConnection(const QString& connectionName) {
    const RoundState& round = Round();
    const auto gaveUp = round.gaveUp.constFind(connectionName);
    if (gaveUp != round.gaveUp.constEnd()) {
        throw DatabaseError(*gaveUp);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen()) {
        throw DatabaseError(QStringLiteral("Нет подключения к базе данных"));
    }
    return db;
}

DatabaseError FailedStatement(const QString& connectionName, const QSqlError& error) {
    if (!GaveUpWaiting(connectionName, error)) {
        return DatabaseError(DriverText(error));
    }
    const QString text =
        QStringLiteral(
            "База данных занята или не отвечает: запрос прерван по истечении времени "
            "ожидания\r") +
        DriverText(error);
    RoundState& round = Round();
    if (round.inRound) {
        round.gaveUp.insert(connectionName, text);
    }
    return DatabaseError(text);
}

}  // namespace platform
