#include "server_watchdog.h"

#include <libpq-fe.h>

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace platform::server_watchdog {

namespace {

// The socket of an open connection to a PostgreSQL server.
std::optional<qintptr> ServerSocket(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) {
        return std::nullopt;
    }
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL")) {
        return std::nullopt;
    }
    const QVariant handle = db.driver()->handle();
    // The driver's handle is the libpq connection (its type named after the
    // structure behind PGconn).
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                              qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
        return std::nullopt;
    }
    PGconn* connection = *static_cast<PGconn* const*>(handle.data());
    const int socket = connection != nullptr ? PQsocket(connection) : -1;
    if (socket < 0) {
        return std::nullopt;
    }
    return socket;
}

void ShutDown(qintptr socket) {
#ifdef _WIN32
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
#else
    ::shutdown(static_cast<int>(socket), SHUT_RDWR);
#endif
}

class Watchdog {
  public:
    // Never destroyed: connections may be closed while the program ends,
    // and the thread ends with the process.
    static Watchdog& Instance() {
        static Watchdog* watchdog = new Watchdog();
        return *watchdog;
    }

    void Arm(const QString& name, qintptr socket, Clock::time_point deadline) {
        {
            const std::lock_guard lock(mutex_);
            armed_.insert(name, {socket, deadline});
            cut_.remove(name);
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { Watch(); });
            }
        }
        wake_.notify_all();
    }

    // Once this returns the socket is never touched again: the owner may
    // close it.
    void Disarm(const QString& name) {
        const std::lock_guard lock(mutex_);
        armed_.remove(name);
    }

    bool WasCut(const QString& name) {
        const std::lock_guard lock(mutex_);
        return cut_.contains(name);
    }

  private:
    struct Armed {
        qintptr socket = -1;
        Clock::time_point deadline;
    };

    Watchdog() = default;

    void Watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::optional<Clock::time_point> next;
            for (const Armed& armed : std::as_const(armed_)) {
                if (!next || armed.deadline < *next) {
                    next = armed.deadline;
                }
            }
            if (!next) {
                wake_.wait(lock);
                continue;
            }
            wake_.wait_until(lock, *next);
            const Clock::time_point now = Clock::now();
            for (auto it = armed_.begin(); it != armed_.end();) {
                if (it->deadline <= now) {
                    // The owner closes the socket only after Disarm, which
                    // waits for this lock: the number is still its socket.
                    ShutDown(it->socket);
                    cut_.insert(it.key());
                    it = armed_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    QHash<QString, Armed> armed_;
    QSet<QString> cut_;
};

}  // namespace

void Arm(const QString& connectionName, Clock::time_point deadline) {
    const std::optional<qintptr> socket = ServerSocket(connectionName);
    if (!socket) {
        return;
    }
    Watchdog::Instance().Arm(connectionName, *socket, deadline);
}

void Disarm(const QString& connectionName) {
    Watchdog::Instance().Disarm(connectionName);
}

bool WasCut(const QString& connectionName) {
    return Watchdog::Instance().WasCut(connectionName);
}

}  // namespace platform::server_watchdog
