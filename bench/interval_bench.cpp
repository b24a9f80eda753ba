// The day view of the interval edition with one-minute values (1440 rows) and
// 20 feeders: one refresh of the window, drawn into an image of a window's
// size, against the bare SQL that sums the same values into the 1440
// intervals. The two run in turns in every iteration, and the ratio of each
// pair is reported. SQLite always; PostgreSQL when KVADROL_TEST_PG (with
// KVADROL_TEST_PG_USER and KVADROL_TEST_PG_PASSWORD) names a server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/u_dm.h"
#include "db/schema.h"
#include "monitor3/Childwin.h"
#include "monitor3/u_config.h"
#include "paired_timing.h"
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
const QSize kWindowSize(1280, 600);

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
        // The server plans with the statistics of the data just written.
        platform::ExecSql(QStringLiteral("bench_meter"), QStringLiteral("ANALYZE"));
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

// The summary printed at the end, one line per engine (of its last run).
std::map<std::string, std::string>& SummaryLines() {
    static std::map<std::string, std::string> lines;
    return lines;
}

// The bare SQL: the one-minute values of the indicator's feeders (all on one
// object) summed into the 1440 intervals of the day, fetched.
class BareIntervalSums {
  public:
    explicit BareIntervalSums(const Engine& engine) : engine_(engine) {
        query_ = QSqlQuery(DM->OS_vemta.Database());
        query_.setForwardOnly(true);
        query_.prepare(
            QStringLiteral("select n_inter, sum(val*60/1) from buf_v_ob "
                           "where syb_rnk = :s and n_ob = :o and interv = 1 and n_gr_ty = 1 "
                           "and dd_mm_yyyy between :b and :e and n_inter between 1 and 1440 "
                           "group by n_inter"));
    }

    int Run() {
        const QVariant day = platform::DbDateTimeParam(platform::WallClock(kDay));
        query_.bindValue(QStringLiteral(":s"), engine_.sybRnk);
        query_.bindValue(QStringLiteral(":o"), engine_.nOb);
        query_.bindValue(QStringLiteral(":b"), day);
        query_.bindValue(QStringLiteral(":e"), day);
        if (!query_.exec()) {
            throw std::runtime_error(query_.lastError().text().toStdString());
        }
        sums_.clear();
        while (query_.next()) {
            sums_.push_back(query_.value(1).toDouble());
        }
        query_.finish();
        return static_cast<int>(sums_.size());
    }

  private:
    const Engine& engine_;
    QSqlQuery query_;
    std::vector<double> sums_;
};

// One iteration: the window refreshed and drawn, then the bare SQL; the time
// of the window is the benchmark's, the ratio of each pair is kept.
void BM_DayViewT1(benchmark::State& state, const Engine* engine) {
    Connect(*engine);
    TMDIChild window(monitor::IndicatorInfo{engine->indicatorId, QStringLiteral("bench"), 3});
    window.resize(kWindowSize);
    window.show();
    QImage image(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    BareIntervalSums bare(*engine);
    const Bounds bounds = DayView();
    PairedTiming pairs;
    for (auto _ : state) {
        pairs.Run(
            state,
            [&] {
                window.RefreshData(bounds);
                QPainter painter(&image);
                window.render(&painter);
            },
            [&] { benchmark::DoNotOptimize(bare.Run()); });
    }
    if (window.Rows.size() != 1440 || window.LastIndex != 1439) {
        state.SkipWithError("the window did not show the whole day");
        return;
    }
    pairs.SetCounters(state);
    char line[200];
    std::snprintf(line, sizeof line,
                  "%-10s day view T=1, %d feeders: window %6.1f ms, bare %6.1f ms, "
                  "ratio median %.2f, min %.2f",
                  engine->name.c_str(), kFeeders, pairs.ProgramMedian(), pairs.BareMedian(),
                  pairs.RatioMedian(), pairs.RatioMin());
    SummaryLines()[engine->name] = line;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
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
        benchmark::RegisterBenchmark(("DayViewT1/" + engine.name).c_str(), BM_DayViewT1, &engine)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [engine, line] : SummaryLines()) {
        std::printf("%s\n", line.c_str());
    }
    benchmark::Shutdown();
    delete DM;
    DM = nullptr;
    return 0;
}
