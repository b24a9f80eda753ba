// The day view of the interval edition with one-minute values (1440 rows) and
// 20 feeders: one refresh of the window, drawn into an image of a screen's
// size, against the bare SQL that sums the same values into the 1440
// intervals. SQLite always; PostgreSQL when KVADROL_TEST_PG (with
// KVADROL_TEST_PG_USER and KVADROL_TEST_PG_PASSWORD) names a server. The two
// benchmarks of an engine run interleaved in one process, and the ratio of
// their medians is printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/u_dm.h"
#include "db/schema.h"
#include "monitor3/Childwin.h"
#include "monitor3/u_config.h"
#include "platform/compname.h"
#include "platform/sessions.h"
#include "platform/sql.h"
#include "platform/wall_clock.h"
#include "tests/test_support_core.h"
#include "tools/demo_data.h"

using namespace interval;

namespace {

const QDate kDay(2026, 12, 10);
constexpr int kFeeders = 20;

// One metering database with its reference file and the data module's
// connections to both.
struct Engine {
    std::string name;
    QString meteringConnectString;
    QString user;
    QString password;
    QString referencePath;
    int indicatorId = 0;
    int sybRnk = 0;
    int nOb = 0;
};

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

// Fills the metering database behind `connection` and a new reference file
// with the demo network of one day and the bench indicator.
void Fill(Engine& engine, const QString& connection) {
    engine.referencePath =
        Dir().filePath(QString::fromStdString(engine.name) + QStringLiteral("-reference.db"));
    schema::CreateReferenceFile(engine.referencePath);
    platform::OpenSqliteFile(QStringLiteral("bench_ref"), engine.referencePath);
    demo::DemoOptions options;
    options.now = platform::WallClock(kDay, QTime(23, 59));
    options.days = 1;
    options.compName = platform::ComputerName();
    demo::FillMetering(connection, options);
    demo::FillReference(QStringLiteral("bench_ref"), options);
    demo::BenchIndicatorOptions bench;
    bench.feederCount = kFeeders;
    bench.firstDay = bench.lastDay = kDay;
    bench.compName = options.compName;
    bench.shortIntervals = true;
    engine.indicatorId = demo::AddBenchIndicator(QStringLiteral("bench_ref"), connection, bench);
    QSqlQuery q(QSqlDatabase::database(connection));
    q.exec(QStringLiteral("select max(syb_rnk), max(n_ob) from obekt"));
    q.next();
    engine.sybRnk = q.value(0).toInt();
    engine.nOb = q.value(1).toInt();
    platform::DropConnection(QStringLiteral("bench_ref"));
}

std::vector<Engine> MakeEngines() {
    std::vector<Engine> engines;
    Engine sqlite;
    sqlite.name = "sqlite";
    const QString meteringPath = Dir().filePath(QStringLiteral("metering.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "create");
        db.setDatabaseName(meteringPath);
        db.open();
    }
    platform::DropConnection(QStringLiteral("create"));
    sqlite.meteringConnectString = QStringLiteral("sqlite:") + meteringPath;
    platform::OpenSqliteFile(QStringLiteral("bench_meter"), meteringPath);
    Fill(sqlite, QStringLiteral("bench_meter"));
    platform::DropConnection(QStringLiteral("bench_meter"));
    engines.push_back(sqlite);

    if (testing_support::PgAvailable()) {
        Engine pg;
        pg.name = "postgresql";
        pg.meteringConnectString = testing_support::MakePgMetering();
        pg.user = testing_support::Pg().user;
        pg.password = testing_support::Pg().password;
        testing_support::OpenFixtureConnection(QStringLiteral("bench_meter"),
                                               pg.meteringConnectString);
        Fill(pg, QStringLiteral("bench_meter"));
        platform::DropConnection(QStringLiteral("bench_meter"));
        engines.push_back(pg);
    } else {
        std::fprintf(stderr,
                     "PostgreSQL skipped: KVADROL_TEST_PG, KVADROL_TEST_PG_USER and "
                     "KVADROL_TEST_PG_PASSWORD name no server\n");
    }
    return engines;
}

// The data module connected to an engine's databases.
void Connect(const Engine& engine) {
    delete DM;
    DM = new TDM();
    DM->OS_vemta.LogonDatabase = engine.meteringConnectString;
    DM->OS_vemta.LogonUsername = engine.user;
    DM->OS_vemta.LogonPassword = engine.password;
    DM->OS_vemta.LogOn();
    DM->OS_kor_acs.DatabasePath = engine.referencePath;
    DM->OS_kor_acs.Open();
}

Bounds DayView() {
    Bounds bounds = *ComputeBounds(kDay, false, 0, 1);
    bounds.currentHourPicked = false;
    return bounds;
}

void BM_DayViewT1Window(benchmark::State& state, const Engine* engine) {
    Connect(*engine);
    TMDIChild window(monitor::IndicatorInfo{engine->indicatorId, QStringLiteral("bench"), 3});
    window.resize(1600, 900);
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    const Bounds bounds = DayView();
    for (auto _ : state) {
        window.RefreshData(bounds);
        QPainter painter(&image);
        window.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (window.Rows.size() != 1440 || window.LastIndex != 1439) {
        state.SkipWithError("the window did not show the whole day");
    }
    state.counters["rows"] = static_cast<double>(window.Rows.size());
}

void BM_DayViewT1BareSql(benchmark::State& state, const Engine* engine) {
    Connect(*engine);
    QSqlQuery q(DM->OS_vemta.Database());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("select n_inter, sum(val*60/1) from buf_v_ob "
                       "where syb_rnk = :s and n_ob = :o and interv = 1 and n_gr_ty = 1 "
                       "and dd_mm_yyyy between :b and :e and n_inter between 1 and 1440 "
                       "group by n_inter"));
    std::vector<double> sums;
    const QVariant day = platform::DbDateTimeParam(platform::WallClock(kDay));
    for (auto _ : state) {
        q.bindValue(QStringLiteral(":s"), engine->sybRnk);
        q.bindValue(QStringLiteral(":o"), engine->nOb);
        q.bindValue(QStringLiteral(":b"), day);
        q.bindValue(QStringLiteral(":e"), day);
        if (!q.exec()) {
            state.SkipWithError("query failed");
            break;
        }
        sums.clear();
        while (q.next()) {
            sums.push_back(q.value(1).toDouble());
        }
        benchmark::DoNotOptimize(sums.data());
    }
    state.counters["rows"] = static_cast<double>(sums.size());
}

// Keeps the median of every benchmark for the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Repetitions of both benchmarks in random interleaving, unless the
    // command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=9";
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i) {
        repetitionsGiven |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    }
    args.push_back(interleave.data());
    if (!repetitionsGiven) {
        args.push_back(repetitions.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    std::vector<Engine> engines;
    try {
        engines = MakeEngines();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench set-up failed: %s\n", e.what());
        return 1;
    }
    ClearSettings();
    TypeInterval = 1;
    Dimention = 1;
    ShowRD = ShowCorridor = ShowCorridorInLegend = true;
    for (const Engine& engine : engines) {
        benchmark::RegisterBenchmark(("DayViewT1Window/" + engine.name).c_str(), BM_DayViewT1Window,
                                     &engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DayViewT1BareSql/" + engine.name).c_str(),
                                     BM_DayViewT1BareSql, &engine)
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Engine& engine : engines) {
        const auto window = reporter.medians.find("DayViewT1Window/" + engine.name);
        const auto bare = reporter.medians.find("DayViewT1BareSql/" + engine.name);
        if (window != reporter.medians.end() && bare != reporter.medians.end() &&
            bare->second > 0) {
            std::printf("%s: window %.2f ms, bare SQL %.2f ms, ratio %.2f\n", engine.name.c_str(),
                        window->second, bare->second, window->second / bare->second);
        }
    }
    benchmark::Shutdown();
    delete DM;
    DM = nullptr;
    return 0;
}
