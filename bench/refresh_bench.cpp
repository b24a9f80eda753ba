// One refresh of an indicator window over a month (31 days, 744 hours) against
// the bare SQL that sums the same half-hours into hours, on the SQLite demo
// metering database.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>

#include "common/u_config.h"
#include "common/u_dm.h"
#include "db/schema.h"
#include "dialogs/u_incl.h"
#include "monitor/Childwin.h"
#include "platform/compname.h"
#include "platform/dataset_model.h"
#include "platform/errors.h"
#include "platform/sessions.h"
#include "platform/sql.h"
#include "platform/wall_clock.h"
#include "tools/demo_data.h"

using namespace hourly;

namespace {

const QDate kFirstDay(2026, 12, 1);
const QDate kLastDay(2026, 12, 31);

struct BenchData {
    QTemporaryDir dir;
    std::map<int, int> indicatorByFeeders;               // feeder count -> indicator id
    std::map<int, std::pair<int, int>> objectByFeeders;  // feeder count -> syb_rnk, n_ob
};

// Feeders for the picker: one object type with `count` feeders.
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

BenchData* Data() {
    static BenchData* data = [] {
        auto* d = new BenchData;
        const QString meteringPath = d->dir.filePath(QStringLiteral("metering.db"));
        const QString referencePath = d->dir.filePath(QStringLiteral("reference.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "create");
            db.setDatabaseName(meteringPath);
            db.open();
        }
        platform::DropConnection(QStringLiteral("create"));
        schema::CreateReferenceFile(referencePath);
        platform::OpenSqliteFile(QStringLiteral("m"), meteringPath);
        platform::OpenSqliteFile(QStringLiteral("r"), referencePath);
        demo::DemoOptions options;
        options.now = platform::WallClock(kLastDay, QTime(23, 59));
        options.compName = platform::ComputerName();
        demo::FillMetering(QStringLiteral("m"), options);
        demo::FillReference(QStringLiteral("r"), options);
        for (int feeders : {5, 20, 80}) {
            demo::BenchIndicatorOptions bench;
            bench.feederCount = feeders;
            bench.firstDay = kFirstDay;
            bench.lastDay = kLastDay;
            bench.compName = options.compName;
            const int id = demo::AddBenchIndicator(QStringLiteral("r"), QStringLiteral("m"), bench);
            d->indicatorByFeeders[feeders] = id;
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("m")));
            q.exec(QStringLiteral("select max(syb_rnk), max(n_ob) from obekt"));
            q.next();
            d->objectByFeeders[feeders] = {q.value(0).toInt(), q.value(1).toInt()};
        }
        AddPickerFeeders(QStringLiteral("m"), 5000);
        platform::DropConnection(QStringLiteral("m"));
        platform::DropConnection(QStringLiteral("r"));

        ClearSettings();
        ShowRD = ShowCorridor = ShowCorridorInLegend = true;
        Dimention = 1;
        ColorFact = 0x008000;
        DM = new TDM();
        DM->OS_vemta.LogonDatabase = QStringLiteral("sqlite:") + meteringPath;
        DM->OS_vemta.LogOn();
        DM->OS_kor_acs.DatabasePath = referencePath;
        DM->OS_kor_acs.Open();
        return d;
    }();
    return data;
}

// The month of the benchmark data up to its last day, in the month view.
Period MonthPeriod() {
    Period period;
    period.begin = platform::WallClock(kFirstDay);
    period.end = platform::WallClock(kLastDay.addDays(1));
    period.hourCount = static_cast<int>(kFirstDay.daysTo(kLastDay.addDays(1))) * 24;
    period.dayView = false;
    period.selectedDay = kLastDay;
    return period;
}

void BM_RefreshMonth(benchmark::State& state) {
    const int feeders = static_cast<int>(state.range(0));
    monitor::IndicatorInfo indicator;
    indicator.id = Data()->indicatorByFeeders.at(feeders);
    indicator.name = QStringLiteral("bench");
    indicator.allowPercent = 3;
    TMDIChild window(indicator);
    window.resize(1200, 600);
    const Period period = MonthPeriod();
    for (auto _ : state) {
        window.RefreshData(period);
        benchmark::DoNotOptimize(window.Rows.data());
    }
    state.counters["hours"] = static_cast<double>(window.Rows.size());
    state.counters["feeder_hours"] =
        benchmark::Counter(static_cast<double>(feeders) * MonthPeriod().hourCount,
                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RefreshMonth)->Arg(5)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_BareHourSumsQuery(benchmark::State& state) {
    const int feeders = static_cast<int>(state.range(0));
    const auto [sybRnk, nOb] = Data()->objectByFeeders.at(feeders);
    QSqlQuery q(DM->OS_vemta.Database());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("select dd_mm_yyyy, (n_inter_ras + 1) / 2 hh, sum(val) from buf_v_int "
                       "where syb_rnk = :s and n_ob = :o and n_gr_ty = 1 "
                       "and dd_mm_yyyy between :b and :e "
                       "group by dd_mm_yyyy, (n_inter_ras + 1) / 2"));
    std::vector<double> sums;
    for (auto _ : state) {
        q.bindValue(QStringLiteral(":s"), sybRnk);
        q.bindValue(QStringLiteral(":o"), nOb);
        q.bindValue(QStringLiteral(":b"), platform::DbDateTimeParam(MonthPeriod().begin));
        q.bindValue(QStringLiteral(":e"), platform::DbDateTimeParam(MonthPeriod().end.addDays(-1)));
        if (!q.exec()) {
            state.SkipWithError("query failed");
            break;
        }
        sums.clear();
        while (q.next()) {
            sums.push_back(q.value(2).toDouble());
        }
        benchmark::DoNotOptimize(sums.data());
    }
    state.counters["hours"] = static_cast<double>(sums.size());
}
BENCHMARK(BM_BareHourSumsQuery)->Arg(5)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond);

// One keystroke in the feeder picker's filter: the list is queried again.
void BM_FeederFilterKeystroke(benchmark::State& state) {
    Data();
    Tf_incl picker;
    const QStringList typed = {QStringLiteral("ф"), QStringLiteral("ф-1"), QStringLiteral("ф-12"),
                               QStringLiteral("тп-4"), QString()};
    int i = 0;
    int rows = 0;
    for (auto _ : state) {
        picker.e_filter->setText(typed[i++ % typed.size()]);
        rows = picker.model->rowCount();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FeederFilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        Data();
    } catch (const std::exception& e) {
        fprintf(stderr, "bench set-up failed: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
