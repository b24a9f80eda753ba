#include "background_rows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>

#include "db_waits.h"
#include "errors.h"

namespace platform {

namespace {

// Rows handed over at a time: few enough that the asking thread gets the
// first of them soon, enough that it is not woken for every row.
constexpr size_t kBatchRows = 256;

}  // namespace

struct BackgroundRows::Shared {
    std::mutex mutex;
    std::condition_variable wake;     // the reading thread: a statement, or the end
    std::condition_variable arrival;  // the asking thread: rows, or the end of the reading
    bool stop = false;
    // The statement asked for last; the reading thread compares the one it
    // reads with it after every row.
    std::atomic<quint64> latest{0};
    std::optional<Request> pending;  // asked for, not yet begun
    bool reading = false;            // a statement whose end has not been taken
    // Arrived, not yet taken. Its memory is the reading thread's: the asking
    // thread moves rows out and never frees any of it while it takes them
    // (freeing another thread's memory waits for that thread's allocator,
    // which a loaded machine may have stopped in the middle of its work).
    std::vector<Row> waiting;
    bool replaces = false;  // the waiting rows begin with replacing first rows
    bool ended = false;
    QString error;
    // Called apart from the rest, so that the asking thread is never held
    // up by a reading thread that stopped running while it posts.
    std::mutex noticeMutex;
    std::function<void()> arrived;
};

BackgroundRows::BackgroundRows(QString sessionName)
    : sessionName_(std::move(sessionName)), shared_(std::make_unique<Shared>()) {}

BackgroundRows::~BackgroundRows() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        ++shared_->latest;
        shared_->pending.reset();
    }
    StopNotifying();
    shared_->wake.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BackgroundRows::Start(Request request) {
    {
        const std::lock_guard lock(shared_->noticeMutex);
        shared_->arrived = std::move(request.arrived);
    }
    request.arrived = nullptr;
    {
        const std::lock_guard lock(shared_->mutex);
        ++shared_->latest;
        shared_->pending = std::move(request);
        shared_->reading = true;
        shared_->waiting.clear();
        shared_->replaces = false;
        shared_->ended = false;
        shared_->error.clear();
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Run(); });
        }
    }
    shared_->wake.notify_all();
}

void BackgroundRows::Abandon() {
    Rows dropped;  // let go of outside the lock
    {
        const std::lock_guard lock(shared_->mutex);
        ++shared_->latest;
        shared_->pending.reset();
        shared_->reading = false;
        dropped.assign(std::make_move_iterator(shared_->waiting.begin()),
                       std::make_move_iterator(shared_->waiting.end()));
        shared_->waiting.clear();
    }
    StopNotifying();
}

void BackgroundRows::StopNotifying() {
    const std::lock_guard lock(shared_->noticeMutex);
    shared_->arrived = nullptr;
}

RowPiece BackgroundRows::TakeLocked(int most) {
    Shared& s = *shared_;
    RowPiece piece;
    if (!s.reading) {
        piece.ended = true;
        return piece;
    }
    piece.replaces = s.replaces;
    s.replaces = false;
    const size_t count = std::min(s.waiting.size(), static_cast<size_t>(std::max(most, 0)));
    piece.rows.reserve(count);
    const auto taken = s.waiting.begin() + static_cast<std::ptrdiff_t>(count);
    std::move(s.waiting.begin(), taken, std::back_inserter(piece.rows));
    s.waiting.erase(s.waiting.begin(), taken);  // rows moved from hold nothing
    piece.more = !s.waiting.empty();
    if (s.waiting.empty() && s.ended) {
        piece.ended = true;
        piece.error = s.error;
        s.reading = false;
    }
    return piece;
}

RowPiece BackgroundRows::Take(int most) {
    // The reading thread holds the lock only while it hands rows over, but a
    // loaded machine may stop it there for a while: the asking thread does
    // not wait for it and comes back.
    const std::unique_lock lock(shared_->mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        RowPiece piece;
        piece.more = true;
        return piece;
    }
    return TakeLocked(most);
}

RowPiece BackgroundRows::Wait(int most) {
    std::unique_lock lock(shared_->mutex);
    shared_->arrival.wait(
        lock, [this] { return !shared_->reading || !shared_->waiting.empty() || shared_->ended; });
    return TakeLocked(most);
}

void BackgroundRows::Run() {
    for (;;) {
        Request request;
        quint64 id = 0;
        {
            std::unique_lock lock(shared_->mutex);
            shared_->wake.wait(lock, [this] { return shared_->stop || shared_->pending; });
            if (shared_->stop) {
                break;
            }
            request = std::move(*shared_->pending);
            shared_->pending.reset();
            id = shared_->latest;
        }
        Read(request, id);
    }
    DropConnection(sessionName_);
}

bool BackgroundRows::Abandoned(quint64 id) {
    return shared_->latest.load() != id;
}

bool BackgroundRows::Deliver(quint64 id, Rows& rows, bool replaces, bool ended,
                             const QString& error) {
    Shared& s = *shared_;
    bool notice = false;
    {
        const std::lock_guard lock(s.mutex);
        if (s.latest.load() != id || !s.reading) {
            return false;
        }
        const bool wasEmpty = s.waiting.empty();
        if (replaces) {
            s.replaces = true;
        }
        for (Row& row : rows) {
            s.waiting.push_back(std::move(row));
        }
        rows.clear();
        if (ended) {
            s.ended = true;
            s.error = error;
        }
        // The asking thread is told when rows come while it has none to
        // take: it takes all that waited before it asks again.
        notice = ended || (wasEmpty && !s.waiting.empty());
    }
    s.arrival.notify_all();
    if (notice) {
        const std::lock_guard lock(s.noticeMutex);
        if (s.arrived) {
            s.arrived();
        }
    }
    return true;
}

void BackgroundRows::EnsureSession(const Request& request) {
    if (sessionOpen_ && sessionOpening_ == request.sourceOpening &&
        QSqlDatabase::database(sessionName_, false).isOpen()) {
        return;
    }
    sessionOpen_ = false;
    OpenSession(request.source, sessionName_);
    sessionOpen_ = true;
    sessionOpening_ = request.sourceOpening;
}

void BackgroundRows::Read(const Request& request, quint64 id) {
    std::optional<WaitRound> round;
    if (request.serverDeadline.count() > 0) {
        round.emplace(request.serverDeadline);
    }
    Rows rows;
    try {
        EnsureSession(request);
        if (Abandoned(id)) {
            return;
        }
        QSqlQuery query = PrepareSql(sessionName_, request.sql, request.params, true);
        if (!query.exec()) {
            throw FailedStatement(sessionName_, query.lastError());
        }
        const int fields = query.record().count();
        Row row;
        const auto next = [&] {
            if (!NextRow(query)) {
                if (query.lastError().isValid()) {
                    throw FailedStatement(sessionName_, query.lastError());
                }
                return false;
            }
            row.resize(fields);
            for (int i = 0; i < fields; ++i) {
                row[i] = query.value(i);
            }
            return true;
        };
        // The first rows again: handed over only when they differ.
        while (rows.size() < request.known.size() && !Abandoned(id) && next()) {
            rows.push_back(row);
        }
        if (Abandoned(id)) {
            return;
        }
        if (rows != request.known) {
            if (!Deliver(id, rows, true, false)) {
                return;
            }
        }
        rows.clear();
        while (next()) {
            rows.push_back(row);
            if (rows.size() >= kBatchRows && !Deliver(id, rows, false, false)) {
                return;
            }
        }
        Deliver(id, rows, false, true);
    } catch (const std::exception& e) {
        // A session that failed is opened afresh for the next statement.
        sessionOpen_ = false;
        DropConnection(sessionName_);
        rows.clear();
        Deliver(id, rows, false, true, ErrorText(e));
    }
}

}  // namespace platform
