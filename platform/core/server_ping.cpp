/*
 * Answers whether a PostgreSQL server accepts connections, using libpq's ping on a detached thread
 * so that the caller waits no longer than `wait`. One shared Question holds the server being
 * asked, whether a question is open and the last answer. ServerAccepts either opens the question
 * and starts Ask, or waits on a question already open about the same server. Ask stores the
 * answer, closes the question and wakes every waiter.
 */
#include "server_ping.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

namespace {

// The question being asked, shared with the thread that asks it: the thread
// may outlive the caller's wait, and the program.
struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    bool open = false;
    std::string server;  // whom it is asked of
    bool accepts = false;
};

// The same Question is reused for every call, so at most one ping is in flight at any time.
std::shared_ptr<Question>& Current() {
    static auto question = std::make_shared<Question>();
    return question;
}

// Gives up connecting after 2 s, the least libpq takes.
constexpr const char* kConnectTimeout = "2";

void Ask(const std::shared_ptr<Question>& question, std::string host, std::string port,
         std::string database) {
    const char* keys[] = {"host", "port", "dbname", "connect_timeout", nullptr};
    // An empty port becomes null so that libpq uses its default port. The trailing nulls end both
    // arrays, and expand_dbname 0 keeps dbname from being read as a connection string.
    const char* values[] = {host.c_str(), port.empty() ? nullptr : port.c_str(), database.c_str(),
                            kConnectTimeout, nullptr};
    const bool accepts = PQpingParams(keys, values, 0) == PQPING_OK;
    const std::lock_guard lock(question->mutex);
    question->accepts = accepts;
    question->open = false;
    question->answered.notify_all();
}

}  // namespace

std::optional<bool> ServerAccepts(const ConnectTarget& target, std::chrono::milliseconds wait) {
    if (target.kind != ConnectTarget::Kind::Postgres) {
        return true;
    }
    const std::string host = target.host.toStdString();
    const std::string port = target.port > 0 ? std::to_string(target.port) : std::string();
    const std::string database = target.database.toStdString();
    // Example: host "db1", no port and database "acs" give "db1:/acs", the key used to tell
    // whether an open question concerns this server.
    const std::string server = host + ':' + port + '/' + database;

    const std::shared_ptr<Question> question = Current();
    std::unique_lock lock(question->mutex);
    if (!question->open) {
        question->open = true;
        question->server = server;
        std::thread(Ask, question, host, port, database).detach();
    } else if (question->server != server) {
        return std::nullopt;
    }
    // The predicate guards against spurious wakeups. On a timeout the question stays open, and a
    // later call waits for its answer.
    if (!question->answered.wait_for(lock, wait, [&] { return !question->open; })) {
        return std::nullopt;
    }
    return question->accepts;
}

}  // namespace platform
