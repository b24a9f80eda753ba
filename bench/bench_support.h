#pragma once

// What the benchmarks share: the databases of both engines, the data module
// pointed at them, waiting until a window has painted itself through the
// event loop, and the contest of the program's path against the best bare
// SQL and the engine's floor, run in turns.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/sql.h"

namespace demo {
struct BenchIndicatorOptions;
}
namespace monitor {
class IndicatorWindow;
}
namespace platform {
class MeteringSession;
}
struct sqlite3;
struct pg_conn;

namespace bench {

// One database engine: its metering database (made empty, with the schema)
// and a reference file of its own.
struct Engine {
    std::string name;  // "sqlite" or "postgresql"
    bool postgres = false;
    QString meteringAlias;  // connect string of the metering database
    QString user;
    QString password;
    QString referencePath;
};

// SQLite always; PostgreSQL when KVADROL_TEST_PG (with KVADROL_TEST_PG_USER
// and KVADROL_TEST_PG_PASSWORD) names a server. `tag` names the databases.
// With KVADROL_BENCH_KEEP set to a folder, the SQLite files are made there and
// the PostgreSQL database (kvbench_TAG) is kept, for comparing in the sqlite3
// and psql clients; otherwise both go at the end.
std::vector<Engine> MakeEngines(const std::string& tag);

// A session of that name on the engine's metering database, closed with it.
std::unique_ptr<platform::MeteringSession> OpenMetering(const Engine& engine,
                                                        const QString& connectionName);

// An engine with a benchmark's data: its indicators by feeder count, and the
// object (syb_rnk, n_ob) that holds all the feeders of each.
struct Setup {
    Engine engine;
    std::map<int, int> indicatorByFeeders;
    std::map<int, std::pair<int, int>> objectByFeeders;
};

// Adds a bench indicator (demo::AddBenchIndicator) and notes it in `setup`;
// returns its id.
int AddIndicator(Setup& setup, const QString& referenceConnection,
                 const QString& meteringConnection, const demo::BenchIndicatorOptions& options);

// Points the data module (made when missing) at the engine's databases,
// without a limit on the time a statement may take.
void ConnectDataModule(const Engine& engine);

// The feeder counts to measure: the list in KVADROL_BENCH_FEEDERS
// ("20,1000") when it is set, else `defaults`.
std::vector<int> FeederCounts(const std::vector<int>& defaults);

// The benchmarks' application: it tells the paint watch when a widget has
// finished painting itself.
class Application : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows a top-level window at a wall-screen size and waits for its first
// paint. Then each step of the program starts with Arm, marks the end of its
// work with Loaded and calls Wait, which lets the event loop run until every
// watched widget has painted itself again and gives the time from Arm until
// the last of them finished painting, in ms; it throws when that did not
// happen within ten seconds. DataMs is the time from Arm until Loaded (the
// program's own work before painting), PaintMs the time from Loaded until
// the window was painted.
class PaintWatch {
  public:
    PaintWatch(QWidget& window, std::vector<QWidget*> watched);
    ~PaintWatch();
    void Arm();
    void Loaded();
    double Wait();
    double DataMs() const { return loadedMs_; }
    double PaintMs() const { return paintedMs_ - loadedMs_; }

    // Called by the application after `widget` has painted itself.
    static void Painted(QObject* widget);

  private:
    double MsSinceArmed() const;

    std::vector<QWidget*> watched_;
    std::vector<bool> painted_;
    std::chrono::steady_clock::time_point armed_;
    double loadedMs_ = 0;
    double paintedMs_ = 0;
};

// The size of a maximised monitor window on a 1280×1024 screen.
inline constexpr int kWindowWidth = 1272;
inline constexpr int kWindowHeight = 924;

// The benchmark's own connection to an engine's metering database through
// the engine's C library, with no Qt in between: SQLite's on the same file,
// opened read only, with what the program's connection has (foreign keys on,
// the program's upper()); libpq to the same database with the program's
// session settings (no JIT, a plan for the values given, sums by hash), read
// from the data module's metering session: make it after ConnectDataModule.
class LibraryConnection {
  public:
    explicit LibraryConnection(const Engine& engine);
    ~LibraryConnection();
    LibraryConnection(const LibraryConnection&) = delete;
    LibraryConnection& operator=(const LibraryConnection&) = delete;

    bool Postgres() const { return pg_ != nullptr; }
    sqlite3* Sqlite() const { return sqlite_; }
    pg_conn* Pg() const { return pg_; }

  private:
    sqlite3* sqlite_ = nullptr;
    pg_conn* pg_ = nullptr;
};

// A statement prepared once on a library connection (sqlite3_prepare_v2,
// PQprepare), run with its values and read to the end, every column of every
// row. The values are bound by name (":name" in the text; the name given with
// or without the colon). SQLite's run starts with the vector registers
// cleared (platform::ClearVectorState) and reads the columns with
// sqlite3_column_*; PostgreSQL's runs with PQexecPrepared and reads them with
// PQgetvalue, in text or, when asked, in binary.
class BareStatement {
  public:
    BareStatement(LibraryConnection& connection, QString name, const QString& sql,
                  const platform::SqlParams& values);
    ~BareStatement();
    BareStatement(BareStatement&&) noexcept;
    BareStatement& operator=(BareStatement&&) noexcept;

    // The rows read.
    int Run();
    const QString& Name() const { return name_; }
    void SetBinaryResults(bool binary) { binary_ = binary; }
    bool BinaryResults() const { return binary_; }

  private:
    struct Prepared;
    QString name_;
    std::unique_ptr<Prepared> prepared_;
    bool binary_ = false;
};

// The program's own metering statements of one refresh, exactly as it ran
// them (their texts and values, from monitor::SetRunLog), prepared on a
// library connection and run there one after the other.
class OwnStatements {
  public:
    // Runs `refresh` once with the run log on and keeps what ran on the data
    // module's metering connection.
    OwnStatements(LibraryConnection& connection, const std::function<void()>& refresh);
    // The rows read by all of them.
    int Run();
    std::size_t Count() const { return statements_.size(); }

  private:
    std::vector<BareStatement> statements_;
};

// The bare SQL a good engineer would write for the rows of a benchmark's
// indicator, whose feeders (numbered 1..feeders) are all those of one object
// and all receipt: the table's rows of the object and the period, the
// feeders selected in several ways (the whole object, a list, a range and on
// PostgreSQL an array and, beyond 250 feeders, a union of arrays of 250) and
// summed in several groupings; the fastest of them (the smallest of a few
// runs each, chosen once per `key`; on PostgreSQL then in text or binary,
// whichever is faster) is the best bare SQL. The floor reads the same rows as
// the best and returns only their count.
struct BareQuery {
    QString table;
    QString where;  // the conditions other than the feeder numbers
    platform::SqlParams values;
    int feeders = 0;
    std::vector<std::pair<QString, QString>> groupings;  // name, grouping expression
    QString sum;                                         // "sum(val)"
};

class Bare {
  public:
    Bare(const std::string& key, LibraryConnection& connection, const BareQuery& query);
    BareStatement& Best() { return candidates_[best_]; }
    BareStatement& Floor() { return floor_[best_]; }
    // The best form's name, with "binary" when its results come so.
    std::string BestName() const;

  private:
    std::vector<BareStatement> candidates_;
    std::vector<BareStatement> floor_;
    std::size_t best_ = 0;
};

// The program's path against its own statements run through the library,
// the best bare SQL and the floor, timed in turns in every iteration, in an
// order that is reversed from one iteration to the next, so that all see the
// same load of the machine. Times are taken with a steady clock in
// nanoseconds.
class Contest {
  public:
    // `program` gives the time the user waited, in ms, or throws when it
    // could not do its work (the benchmark then stops with an error); `own`
    // may be empty.
    void Run(benchmark::State& state, const std::function<double()>& program,
             const std::function<void()>& own, const std::function<void()>& bare,
             const std::function<void()>& floor);
    // Runs the benchmark's iterations: in each, `settle` (not timed), then
    // the program's `step` until `paint` has seen the window painted, and its
    // own statements, the bare SQL and the floor, in turns. `afterPainted`
    // (not timed) runs right after the program's turn, before the others
    // have theirs: what the program goes on doing then does not weigh on
    // them.
    void RunPainted(benchmark::State& state, PaintWatch& paint, const std::function<void()>& settle,
                    const std::function<void()>& step, const std::function<void()>& own,
                    const std::function<void()>& bare, const std::function<void()>& floor,
                    const std::function<void()>& afterPainted = {});

    // Counters of the benchmark, and the line of the summary table (see
    // PrintSummary).
    void Report(benchmark::State& state, const std::string& key, const std::string& what,
                const std::string& bareName);

  private:
    std::vector<double> program_;
    std::vector<double> data_;   // the program's step, before painting
    std::vector<double> paint_;  // the part of the program's time spent painting
    std::vector<double> own_;
    std::vector<double> bare_;
    std::vector<double> floor_;
    std::vector<double> ratios_;     // program over bare
    std::vector<double> ownRatios_;  // data over own
    bool reversed_ = false;
};

// The refreshes of an indicator window, shown and painted, against its own
// statements through the library, the best bare SQL and its floor: `refresh`
// loads the window's data twice before the window is shown (the second time
// with the run log on, for its own statements) and then in every iteration.
void RefreshContest(benchmark::State& state, Contest& contest, monitor::IndicatorWindow& window,
                    const std::function<void()>& refresh, LibraryConnection& connection,
                    Bare& bare);

// Runs a benchmark's body; an error stops the benchmark with its text.
template <class Body>
void Guarded(benchmark::State& state, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The summary table, printed by PrintSummary at the end, and the notes
// printed below it.
std::map<std::string, std::string>& SummaryLines();
std::map<std::string, std::string>& SummaryNotes();
void PrintSummary(const char* title);

}  // namespace bench
