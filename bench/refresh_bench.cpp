// What the dispatcher waits for, against what the database needs for it:
//
// - one refresh of an hourly indicator window until the window, shown at the
//   size of a maximised monitor window, has painted it through the event
//   loop; against the best bare SQL that sums the same half-hours (same
//   period, same feeders, the indexes the schema has) into the hours, and
//   against the engine's floor (the same rows read, nothing returned);
// - one keystroke in the feeder picker's filter, until the picker has painted
//   its first rows; against the server's own time for the first page of the
//   picker's statement.
//
// The three run in turns in every iteration, in an order reversed from one
// iteration to the next. SQLite always; PostgreSQL when KVADROL_TEST_PG (with
// KVADROL_TEST_PG_USER and KVADROL_TEST_PG_PASSWORD) names a server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "common/u_dm.h"
#include "dialogs/u_incl.h"
#include "hourly/Childwin.h"
#include "hourly/core/u_config.h"
#include "platform/chart.h"
#include "platform/core/compname.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/dataset_model.h"
#include "platform/string_grid.h"
#include "tools/demo_data.h"

using namespace dialogs;

using namespace common;

using namespace hourly;

namespace {

const QDate kFirstDay(2026, 12, 1);
const QDate kLastDay(2026, 12, 31);
const std::vector<int> kSqliteFeeders = {5, 20, 80, 200, 1000};
const std::vector<int> kPostgresFeeders = {5, 20, 80, 200, 1000, 2000, 4000};
const std::vector<int> kDayFeeders = {20, 1000};
constexpr int kPickerFeeders = 20000;
constexpr int kPickerPage = 100;  // the rows the picker reads at once
// The longest a keystroke should wait for the picker while its list
// completes.
constexpr double kGapGoalMs = 50;
// The program's time each benchmark runs for, in s: enough iterations (some
// 20 of a month of a thousand feeders and more, a hundred and more of the
// others) that the medians of two runs on a quiet machine agree within a few
// per cent.
constexpr double kMinTime = 3;
constexpr double kLongMinTime = 12;

std::vector<bench::Setup>& Setups() {
    static std::vector<bench::Setup> setups;
    return setups;
}

// Feeders for the picker: one object type with `count` feeders, all named so
// that the filter "ф" matches every one of them.
void AddPickerFeeders(const QString& connection, int count) {
    QSqlDatabase db = QSqlDatabase::database(connection);
    db.transaction();
    platform::ExecSql(connection,
                      QStringLiteral("insert into syb_rnk values (900, 'Потребители')"));
    platform::ExecSql(connection, QStringLiteral("insert into obekt values (9000, 900, 'РП-9')"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into fid values (900, 9000, :n, :t)"));
    for (int i = 1; i <= count; ++i) {
        q.bindValue(QStringLiteral(":n"), i);
        q.bindValue(QStringLiteral(":t"), QStringLiteral("Ф-%1 ТП-%2 Линия").arg(i).arg(i % 97));
        q.exec();
    }
    db.commit();
}

bench::Setup Fill(const bench::Engine& engine) {
    bench::Setup s;
    s.engine = engine;
    const QString metering = QStringLiteral("bench_meter");
    const QString reference = QStringLiteral("bench_ref");
    const auto session = bench::OpenMetering(engine, metering);
    platform::OpenSqliteFile(reference, engine.referencePath);
    demo::DemoOptions options;
    options.now = platform::WallClock(kLastDay, QTime(23, 59));
    options.compName = platform::ComputerName();
    options.days = 3;
    demo::FillMetering(metering, options);
    demo::FillReference(reference, options);
    for (int feeders : bench::FeederCounts(engine.postgres ? kPostgresFeeders : kSqliteFeeders)) {
        demo::BenchIndicatorOptions indicator;
        indicator.feederCount = feeders;
        indicator.firstDay = kFirstDay;
        indicator.lastDay = kLastDay;
        indicator.compName = options.compName;
        bench::AddIndicator(s, reference, metering, indicator);
    }
    AddPickerFeeders(metering, kPickerFeeders);
    if (engine.postgres) {
        // The server plans with the statistics of the data just written.
        platform::ExecSql(metering, QStringLiteral("VACUUM ANALYZE"));
    }
    platform::DropConnection(reference);
    return s;
}

Period MonthPeriod() {
    return ComputePeriod(kLastDay, true);
}

Period DayPeriod() {
    return ComputePeriod(kLastDay, false);
}

// The bare SQL for the hours of the period of the indicator's feeders: the
// half-hours summed into the hours, or per half-hour.
std::unique_ptr<bench::Bare> MakeBare(const std::string& key, const bench::Setup& s,
                                      bench::LibraryConnection& connection, int feeders,
                                      const Period& period) {
    const auto [sybRnk, nOb] = s.objectByFeeders.at(feeders);
    bench::BareQuery query;
    query.table = QStringLiteral("buf_v_int");
    query.where = QStringLiteral(
        "syb_rnk = :s and n_ob = :o and n_gr_ty = 1 and dd_mm_yyyy between :b and :e");
    query.values = {{QStringLiteral(":s"), sybRnk},
                    {QStringLiteral(":o"), nOb},
                    {QStringLiteral(":b"), platform::DbDateTimeParam(period.begin)},
                    {QStringLiteral(":e"), platform::DbDateTimeParam(period.end.addDays(-1))}};
    query.feeders = feeders;
    query.groupings = {
        {QStringLiteral("hour"), QStringLiteral("dd_mm_yyyy, (n_inter_ras + 1) / 2")},
        {QStringLiteral("half-hour"), QStringLiteral("dd_mm_yyyy, n_inter_ras")}};
    query.sum = QStringLiteral("sum(val)");
    return std::make_unique<bench::Bare>(key, connection, query);
}

void BM_Refresh(benchmark::State& state, std::string key, const bench::Setup* s, bool month,
                int feeders) {
    bench::Guarded(state, [&] {
        bench::ConnectDataModule(s->engine);
        bench::LibraryConnection connection(s->engine);
        const Period period = month ? MonthPeriod() : DayPeriod();
        TMDIChild window(
            monitor::IndicatorInfo{s->indicatorByFeeders.at(feeders), QStringLiteral("bench"), 3});
        const std::unique_ptr<bench::Bare> bare = MakeBare(key, *s, connection, feeders, period);
        bench::Contest contest;
        bench::RefreshContest(
            state, contest, window, [&] { window.RefreshData(period); }, connection, *bare);
        state.counters["rows"] = static_cast<double>(window.Rows.size());
        char what[100];
        std::snprintf(what, sizeof what, "%s, %s, %d feeders", s->engine.name.c_str(),
                      month ? "month" : "day", feeders);
        contest.Report(state, key, what, bare->BestName());
    });
}

// Whether the picker's list is complete: every row read and shown.
bool ListComplete(const Tf_incl& picker) {
    return !DM->q_fider.HasUnreadRows() && picker.model->rowCount() == DM->q_fider.RecordCount();
}

// Runs the event loop, as the dialog's own, until the picker's list is
// complete, and gives the longest time its ticks of a millisecond were apart,
// in ms: how long a keystroke may have waited for the dialog meanwhile. The
// loop waits between the ticks as the dialog's does (a loop that never waits
// would be put back by the machine's scheduler as one that computes), and
// work that holds it shows as a late tick.
double LongestGapUntilComplete(const Tf_incl& picker) {
    QEventLoop loop;
    QTimer pass;
    pass.setTimerType(Qt::PreciseTimer);
    pass.setInterval(1);
    auto since = std::chrono::steady_clock::now();
    double longest = 0;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - since).count());
        since = now;
        if (ListComplete(picker)) {
            loop.quit();
        }
    });
    pass.start();
    loop.exec();
    return longest;
}

// One keystroke that matches every feeder: the list is queried again and the
// first rows painted. The bare SQL is the picker's own statement for its
// first page. Then, not timed, the rest of the list is read while the event
// loop runs: its longest gap is what a keystroke may have waited for the
// dialog meanwhile (a note below the summary).
void BM_FeederFilterKeystroke(benchmark::State& state, std::string key, const bench::Setup* s) {
    bench::Guarded(state, [&] {
        bench::ConnectDataModule(s->engine);
        bench::LibraryConnection connection(s->engine);
        Tf_incl picker;
        bench::PaintWatch paint(picker, {picker.dbg_P->viewport()});
        const QStringList typed = {QStringLiteral("ф"), QStringLiteral("Ф")};
        const QString page = DM->q_fider.Sql() + QStringLiteral("\nlimit %1").arg(kPickerPage);
        const QString every = QStringLiteral("select count(*) from (%1) t").arg(DM->q_fider.Sql());
        bench::BareStatement bare(connection, QStringLiteral("page"), page,
                                  {{QStringLiteral("filter"), typed[0]}});
        bench::BareStatement floor(connection, QStringLiteral("count"), every,
                                   {{QStringLiteral("filter"), typed[0]}});
        int keystrokes = 0;
        std::vector<double> gaps;
        bench::Contest contest;
        contest.RunPainted(
            state, paint,
            [&] {
                // The list of the showing.
                LongestGapUntilComplete(picker);
            },
            [&] { picker.e_filter->setText(typed[keystrokes++ % typed.size()]); }, {},
            [&] { benchmark::DoNotOptimize(bare.Run()); }, [&] { floor.Run(); },
            [&] { gaps.push_back(LongestGapUntilComplete(picker)); });
        state.counters["rows"] = picker.model->rowCount();
        char what[100];
        std::snprintf(what, sizeof what, "%s, picker, %d feeders: first rows",
                      s->engine.name.c_str(), picker.model->rowCount());
        contest.Report(state, key, what, "page");
        if (!gaps.empty()) {
            std::sort(gaps.begin(), gaps.end());
            state.counters["gap_ms"] = gaps[gaps.size() / 2];
            state.counters["gap_max_ms"] = gaps.back();
            const auto over = std::count_if(gaps.begin(), gaps.end(),
                                            [](double gap) { return gap > kGapGoalMs; });
            char note[300];
            std::snprintf(note, sizeof note,
                          "%s, picker, %d feeders: the dialog's longest wait while its list "
                          "completes after a keystroke, median %.1f ms (max %.1f) over %zu "
                          "keystrokes, %td of them over %.0f ms",
                          s->engine.name.c_str(), picker.model->rowCount(), gaps[gaps.size() / 2],
                          gaps.back(), gaps.size(), over, kGapGoalMs);
            bench::SummaryNotes()[key] = note;
        }
    });
}

void RegisterAll() {
    for (const bench::Setup& s : Setups()) {
        const std::string engine = s.engine.name;
        int order = 0;
        for (const bool month : {true, false}) {
            for (const auto& [feeders, id] : s.indicatorByFeeders) {
                if (!month && std::find(kDayFeeders.begin(), kDayFeeders.end(), feeders) ==
                                  kDayFeeders.end()) {
                    continue;
                }
                const std::string name =
                    "Refresh/" + engine + (month ? "/month/" : "/day/") + std::to_string(feeders);
                char key[100];
                std::snprintf(key, sizeof key, "%s %d %02d", engine.c_str(), month ? 0 : 1,
                              order++);
                benchmark::RegisterBenchmark(name.c_str(), BM_Refresh, key, &s, month, feeders)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(month && feeders >= 1000 ? kLongMinTime : kMinTime);
            }
        }
        const std::string picker = "FeederFilterKeystroke/" + engine;
        benchmark::RegisterBenchmark(picker.c_str(), BM_FeederFilterKeystroke, engine + " 2 picker",
                                     &s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(kMinTime);
    }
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
        ShowRD = ShowCorridor = ShowCorridorInLegend = true;
        Dimention = 1;
        ColorFact = 0x008000;
        ColorPPP = 0x0000FF;
        ColorRD = 0xFF00FF;
        ColorCor = 0xFF0000;
        for (const bench::Engine& e : bench::MakeEngines("hourly")) {
            Setups().push_back(Fill(e));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench set-up failed: %s\n", e.what());
        return 1;
    }
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::PrintSummary("Hourly monitor: what the user waits for against the best bare SQL");
    delete DM;
    DM = nullptr;
    return 0;
}
