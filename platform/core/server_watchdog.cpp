#include "server_watchdog.h"

#include <libpq-fe.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>

#include <cstring>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform::server_watchdog {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
const Socket kNoSocket = INVALID_SOCKET;
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
#endif

// The socket of an open connection to a PostgreSQL server, as the driver
// holds it; none once the driver has closed it.
std::optional<Socket> ServerSocket(const QString& connectionName) {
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
    return static_cast<Socket>(socket);
}

// The watchdog does not keep the connection's socket number: the driver
// closes its socket by itself when the server ends the session, and the
// number goes to whatever socket or file the process opens next, while the
// watchdog's thread may just be shutting it down. It keeps a reference of
// its own instead, a duplicate of the number: it refers to the same socket,
// so that shutting it down ends the connection's wait as well; no one else
// gets its number while the watchdog holds it; and the socket it refers to
// stays that socket (closed for the driver, if the driver closed it) until
// the watchdog lets it go. Whatever the driver does meanwhile, a shutdown
// through it reaches the armed connection's socket and nothing else.
Socket OwnReference(Socket socket) {
#ifdef _WIN32
    WSAPROTOCOL_INFOW info;
    if (WSADuplicateSocketW(socket, GetCurrentProcessId(), &info) != 0) {
        return kNoSocket;
    }
    return WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
#else
    return ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
#endif
}

void Release(Socket own) {
#ifdef _WIN32
    ::closesocket(own);
#else
    ::close(own);
#endif
}

// Whether the driver's socket is the one the watchdog holds a reference to.
// The socket behind the reference cannot go away meanwhile, so no other
// socket can look like it.
bool SameSocket(Socket driver, Socket own) {
#ifdef _WIN32
    sockaddr_storage a{};
    sockaddr_storage b{};
    int aLength = sizeof a;
    int bLength = sizeof b;
    return ::getsockname(driver, reinterpret_cast<sockaddr*>(&a), &aLength) == 0 &&
           ::getsockname(own, reinterpret_cast<sockaddr*>(&b), &bLength) == 0 &&
           aLength == bLength && std::memcmp(&a, &b, static_cast<size_t>(aLength)) == 0;
#else
    struct stat a {};
    struct stat b {};
    return ::fstat(driver, &a) == 0 && ::fstat(own, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
#endif
}

// Whether the server has already ended the session (or the connection
// failed): a call waiting on the socket returns by itself, there is
// nothing to cut off.
bool SessionEnded(Socket own) {
#ifdef _WIN32
    (void)own;
    return false;
#else
    pollfd p{own, POLLIN, 0};
#ifdef POLLRDHUP
    p.events |= POLLRDHUP;
    const short ended = POLLRDHUP | POLLHUP | POLLERR;
#else
    const short ended = POLLHUP | POLLERR;
#endif
    return ::poll(&p, 1, 0) > 0 && (p.revents & ended) != 0;
#endif
}

void ShutDown(Socket own) {
#ifdef _WIN32
    ::shutdown(own, SD_BOTH);
#else
    ::shutdown(own, SHUT_RDWR);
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

    // `socket`: the driver's socket of the connection, none when it has no
    // open one.
    void Arm(const QString& name, std::optional<Socket> socket, Clock::time_point since,
             Clock::time_point deadline) {
        {
            const std::lock_guard lock(mutex_);
            cut_.remove(name);
            auto it = armed_.find(name);
            if (it != armed_.end() && socket && SameSocket(*socket, it->own)) {
                it->since = since;
                it->deadline = deadline;
            } else {
                if (it != armed_.end()) {
                    Release(it->own);
                    armed_.erase(it);
                }
                // Without a reference of its own (no socket, or no number
                // left) the connection is not watched.
                const Socket own = socket ? OwnReference(*socket) : kNoSocket;
                if (own == kNoSocket) {
                    return;
                }
                armed_.insert(name, {own, since, deadline});
            }
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { Watch(); });
            }
        }
        wake_.notify_all();
    }

    // Forgets the connection unless `socket`, the driver's socket of it
    // now, is still the one it was armed with.
    void DisarmUnless(const QString& name, std::optional<Socket> socket) {
        const std::lock_guard lock(mutex_);
        const auto it = armed_.find(name);
        if (it != armed_.end() && !(socket && SameSocket(*socket, it->own))) {
            Release(it->own);
            armed_.erase(it);
        }
    }

    std::optional<Clock::duration> CutAfter(const QString& name) {
        const std::lock_guard lock(mutex_);
        const auto it = cut_.constFind(name);
        if (it == cut_.constEnd()) {
            return std::nullopt;
        }
        return *it;
    }

  private:
    struct Armed {
        Socket own = kNoSocket;  // the watchdog's own reference
        Clock::time_point since;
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
                    if (!SessionEnded(it->own)) {
                        ShutDown(it->own);
                        cut_.insert(it.key(), now - it->since);
                    }
                    Release(it->own);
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
    QHash<QString, Clock::duration> cut_;  // how long each had waited
};

}  // namespace

void Arm(const QString& connectionName, Clock::time_point since, Clock::time_point deadline) {
    Watchdog::Instance().Arm(connectionName, ServerSocket(connectionName), since, deadline);
}

void Disarm(const QString& connectionName) {
    Watchdog::Instance().DisarmUnless(connectionName, std::nullopt);
}

void DisarmIfClosed(const QString& connectionName) {
    Watchdog::Instance().DisarmUnless(connectionName, ServerSocket(connectionName));
}

std::optional<Clock::duration> CutAfter(const QString& connectionName) {
    return Watchdog::Instance().CutAfter(connectionName);
}

bool WasCut(const QString& connectionName) {
    return CutAfter(connectionName).has_value();
}

}  // namespace platform::server_watchdog
