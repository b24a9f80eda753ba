#pragma once

// What the benchmarks share: the databases of both engines, the data module
// pointed at them, waiting until a window has painted itself through the
// event loop, and the contest of the program's path against the best bare
// SQL and the engine's floor, run in turns.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace demo {
struct BenchIndicatorOptions;
}
namespace monitor {
class IndicatorWindow;
}
namespace platform {
class MeteringSession;
}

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
// happen within ten seconds. PaintMs is the time from Loaded until then.
class PaintWatch {
  public:
    PaintWatch(QWidget& window, std::vector<QWidget*> watched);
    ~PaintWatch();
    void Arm();
    void Loaded();
    double Wait();
    double PaintMs() const { return paintedMs_ - loadedMs_; }

    // Called by the application after `widget` has painted itself.
    static void Painted(QObject* widget);

  private:
    std::vector<QWidget*> watched_;
    std::vector<bool> painted_;
    QElapsedTimer timer_;
    double loadedMs_ = 0;
    double paintedMs_ = 0;
};

// The size of a maximised monitor window on a 1280×1024 screen.
inline constexpr int kWindowWidth = 1272;
inline constexpr int kWindowHeight = 924;

// A statement prepared once on the data module's metering connection, run
// with its values and read to the end; the rows read are counted.
class BareStatement {
  public:
    BareStatement(QString name, const QString& sql,
                  std::vector<std::pair<QString, QVariant>> values);
    int Run();
    const QString& Name() const { return name_; }
    const QString& Sql() const { return sql_; }

  private:
    QString name_;
    QString sql_;
    std::vector<std::pair<QString, QVariant>> values_;
    QSqlQuery query_;
};

// The bare SQL a good engineer would write for the rows of a benchmark's
// indicator, whose feeders (numbered 1..feeders) are all those of one object
// and all receipt: the table's rows of the object and the period, the
// feeders selected in several ways (the whole object, a list, a range and on
// PostgreSQL an array) and summed in several groupings; the fastest of them
// (the smallest of a few runs each, chosen once per `key`) is the best bare
// SQL. The floor reads the same rows as the best and returns only their count.
struct BareQuery {
    QString table;
    QString where;  // the conditions other than the feeder numbers
    std::vector<std::pair<QString, QVariant>> values;
    int feeders = 0;
    std::vector<std::pair<QString, QString>> groupings;  // name, grouping expression
    QString sum;                                         // "sum(val)"
};

class Bare {
  public:
    Bare(const std::string& key, bool postgres, const BareQuery& query);
    BareStatement& Best() { return candidates_[best_]; }
    BareStatement& Floor() { return floor_[best_]; }

  private:
    std::vector<BareStatement> candidates_;
    std::vector<BareStatement> floor_;
    std::size_t best_ = 0;
};

// The program's path against the best bare SQL and the floor, timed in turns
// in every iteration, in an order that is reversed from one iteration to the
// next, so that all see the same load of the machine.
class Contest {
  public:
    // `program` gives the time the user waited, in ms, or throws when it
    // could not do its work (the benchmark then stops with an error).
    void Run(benchmark::State& state, const std::function<double()>& program,
             const std::function<void()>& bare, const std::function<void()>& floor);
    // Runs the benchmark's iterations: in each, `settle` (not timed), then
    // the program's `step` until `paint` has seen the window painted, and the
    // bare SQL and the floor, in turns.
    void RunPainted(benchmark::State& state, PaintWatch& paint, const std::function<void()>& settle,
                    const std::function<void()>& step, const std::function<void()>& bare,
                    const std::function<void()>& floor);

    // Counters of the benchmark, and the line of the summary table:
    // what | program median (min) | painting | bare | floor | ratio median (min).
    void Report(benchmark::State& state, const std::string& key, const std::string& what,
                const std::string& bareName);

  private:
    std::vector<double> program_;
    std::vector<double> paint_;  // the part of the program's time spent painting
    std::vector<double> bare_;
    std::vector<double> floor_;
    std::vector<double> ratios_;
    bool reversed_ = false;
};

// The refreshes of an indicator window, shown and painted, against the best
// bare SQL and its floor: `refresh` loads the window's data once before the
// window is shown and then in every iteration.
void RefreshContest(benchmark::State& state, Contest& contest, monitor::IndicatorWindow& window,
                    const std::function<void()>& refresh, Bare& bare);

// Runs a benchmark's body; an error stops the benchmark with its text.
template <class Body>
void Guarded(benchmark::State& state, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The summary table, printed by PrintSummary at the end.
std::map<std::string, std::string>& SummaryLines();
void PrintSummary(const char* title);

}  // namespace bench
