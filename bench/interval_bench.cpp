// The interval edition with one-minute values: one refresh of an indicator
// window in the hour view (62 rows) and in the day view (1440 rows), with 20
// and 200 feeders, until the window, shown at the size of a maximised monitor
// window, has painted it through the event loop; against the best bare SQL
// that sums the same values into the intervals (same day, same interval
// range, same feeders, the indexes the schema has) and against the engine's
// floor (the same rows read, nothing returned). The three run in turns in
// every iteration, in an order reversed from one iteration to the next.
// SQLite always; PostgreSQL when KVADROL_TEST_PG (with KVADROL_TEST_PG_USER and
// KVADROL_TEST_PG_PASSWORD) names a server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/u_dm.h"
#include "interval/Childwin.h"
#include "interval/core/u_config.h"
#include "platform/chart.h"
#include "platform/core/compname.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/string_grid.h"
#include "tools/demo_data.h"

using namespace common;

using namespace interval;

namespace {

const QDate kDay(2026, 12, 10);
constexpr int kHour = 12;
const std::vector<int> kFeederCounts = {20, 200};
// The program's time each benchmark runs for, in s: enough iterations (some
// 30 of the day view of 200 feeders, a hundred and more of the others) that
// the medians of two runs on a quiet machine agree within a few per cent.
constexpr double kMinTime = 3;
constexpr double kLongMinTime = 6;

std::vector<bench::Setup>& Setups() {
    static std::vector<bench::Setup> setups;
    return setups;
}

// The demo network of one day and the bench indicators with their one- and
// three-minute values of that day.
bench::Setup Fill(const bench::Engine& engine) {
    bench::Setup s;
    s.engine = engine;
    const QString metering = QStringLiteral("bench_meter");
    const QString reference = QStringLiteral("bench_ref");
    const auto session = bench::OpenMetering(engine, metering);
    platform::OpenSqliteFile(reference, engine.referencePath);
    demo::DemoOptions options;
    options.now = platform::WallClock(kDay, QTime(23, 59));
    options.days = 1;
    options.compName = platform::ComputerName();
    demo::FillMetering(metering, options);
    demo::FillReference(reference, options);
    for (int feeders : bench::FeederCounts(kFeederCounts)) {
        demo::BenchIndicatorOptions indicator;
        indicator.feederCount = feeders;
        indicator.firstDay = indicator.lastDay = kDay;
        indicator.compName = options.compName;
        indicator.shortIntervals = true;
        bench::AddIndicator(s, reference, metering, indicator);
    }
    if (engine.postgres) {
        // The server plans with the statistics of the data just written.
        platform::ExecSql(metering, QStringLiteral("VACUUM ANALYZE"));
    }
    platform::DropConnection(reference);
    return s;
}

Bounds View(bool hourView) {
    Bounds bounds = *ComputeBounds(kDay, hourView, kHour, 1);
    bounds.currentHourPicked = false;
    return bounds;
}

// The bare SQL: the one-minute values of the indicator's feeders summed into
// the intervals of the view.
std::unique_ptr<bench::Bare> MakeBare(const std::string& key, const bench::Setup& s,
                                      bench::LibraryConnection& connection, int feeders,
                                      const Bounds& bounds) {
    const auto [sybRnk, nOb] = s.objectByFeeders.at(feeders);
    const QVariant day = platform::DbDateTimeParam(bounds.periodBegin);
    bench::BareQuery query;
    query.table = QStringLiteral("buf_v_ob");
    query.where = QStringLiteral(
        "syb_rnk = :s and n_ob = :o and n_gr_ty = 1 and interv = 1 "
        "and dd_mm_yyyy = :d and n_inter between :bi and :ei");
    query.values = {{QStringLiteral(":s"), sybRnk},
                    {QStringLiteral(":o"), nOb},
                    {QStringLiteral(":d"), day},
                    {QStringLiteral(":bi"), bounds.BegInt()},
                    {QStringLiteral(":ei"), bounds.EndInt()}};
    query.feeders = feeders;
    query.groupings = {{QStringLiteral("interval"), QStringLiteral("n_inter")},
                       {QStringLiteral("day-interval"), QStringLiteral("dd_mm_yyyy, n_inter")}};
    query.sum = QStringLiteral("sum(val*60/1)");
    return std::make_unique<bench::Bare>(key, connection, query);
}

void BM_Refresh(benchmark::State& state, std::string key, const bench::Setup* s, bool hourView,
                int feeders) {
    bench::Guarded(state, [&] {
        bench::ConnectDataModule(s->engine);
        bench::LibraryConnection connection(s->engine);
        TMDIChild window(
            monitor::IndicatorInfo{s->indicatorByFeeders.at(feeders), QStringLiteral("bench"), 3});
        const Bounds bounds = View(hourView);
        const std::unique_ptr<bench::Bare> bare = MakeBare(key, *s, connection, feeders, bounds);
        bench::Contest contest;
        bench::RefreshContest(
            state, contest, window, [&] { window.RefreshData(bounds); }, connection, *bare);
        if (window.Rows.size() != static_cast<size_t>(bounds.intervalCount) ||
            window.LastIndex != bounds.intervalCount - 1 || window.Rows.back().count != feeders) {
            state.SkipWithError("the window did not show the whole view");
            return;
        }
        char what[100];
        std::snprintf(what, sizeof what, "%s, %s view T=1, %d feeders", s->engine.name.c_str(),
                      hourView ? "hour" : "day", feeders);
        contest.Report(state, key, what, bare->BestName());
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bench::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        ClearSettings();
        TypeInterval = 1;
        Dimention = 1;
        ShowRD = ShowCorridor = ShowCorridorInLegend = true;
        for (const bench::Engine& e : bench::MakeEngines("interval")) {
            Setups().push_back(Fill(e));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench set-up failed: %s\n", e.what());
        return 1;
    }
    for (const bench::Setup& s : Setups()) {
        int order = 0;
        for (const bool hourView : {true, false}) {
            for (const auto& [feeders, id] : s.indicatorByFeeders) {
                const std::string name = "Refresh/" + s.engine.name +
                                         (hourView ? "/hour/" : "/day/") + std::to_string(feeders);
                char key[100];
                std::snprintf(key, sizeof key, "%s %02d", s.engine.name.c_str(), order++);
                benchmark::RegisterBenchmark(name.c_str(), BM_Refresh, key, &s, hourView, feeders)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(!hourView && feeders >= 200 ? kLongMinTime : kMinTime);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::PrintSummary("Interval edition: what the user waits for against the best bare SQL");
    delete DM;
    DM = nullptr;
    return 0;
}
