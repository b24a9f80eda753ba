// What the dispatcher waits for, against what the database needs for it:
//
// - one refresh of an indicator window, drawn (table and chart painted into an
//   image of a window's size), against the bare SQL that sums the same
//   half-hours into hours; the two run in turns in every iteration, and the
//   ratio of each pair is reported;
// - one keystroke in the feeder picker's filter, drawn.
//
// Both on the SQLite demo engine and, when KVADROL_TEST_PG (with
// KVADROL_TEST_PG_USER and KVADROL_TEST_PG_PASSWORD) names a server, on
// PostgreSQL (a database of this process is made there and dropped again).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "common/u_config.h"
#include "common/u_dm.h"
#include "db/schema.h"
#include "dialogs/u_incl.h"
#include "monitor/Childwin.h"
#include "paired_timing.h"
#include "platform/compname.h"
#include "platform/connect_string.h"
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
const std::vector<int> kFeederCounts = {5, 20, 80, 1000};
constexpr int kPickerFeeders = 20000;
const QSize kWindowSize(1280, 600);

// One database engine with the benchmark's data.
struct Engine {
    QString name;
    QString meteringAlias;  // connect string of the metering database
    QString user;
    QString password;
    QString referencePath;
    std::map<int, int> indicatorByFeeders;               // feeder count -> indicator id
    std::map<int, std::pair<int, int>> objectByFeeders;  // feeder count -> syb_rnk, n_ob
};

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

std::vector<Engine>& Engines() {
    static std::vector<Engine> engines;
    return engines;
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

void FillEngine(Engine& e, const QString& metering) {
    const QString reference = QStringLiteral("bench_ref");
    schema::CreateReferenceFile(e.referencePath);
    platform::OpenSqliteFile(reference, e.referencePath);
    demo::DemoOptions options;
    options.now = platform::WallClock(kLastDay, QTime(23, 59));
    options.compName = platform::ComputerName();
    options.days = 3;
    demo::FillMetering(metering, options);
    demo::FillReference(reference, options);
    for (int feeders : kFeederCounts) {
        demo::BenchIndicatorOptions bench;
        bench.feederCount = feeders;
        bench.firstDay = kFirstDay;
        bench.lastDay = kLastDay;
        bench.compName = options.compName;
        e.indicatorByFeeders[feeders] = demo::AddBenchIndicator(reference, metering, bench);
        QSqlQuery q(QSqlDatabase::database(metering));
        q.exec(QStringLiteral("select max(syb_rnk), max(n_ob) from obekt"));
        q.next();
        e.objectByFeeders[feeders] = {q.value(0).toInt(), q.value(1).toInt()};
    }
    AddPickerFeeders(metering, kPickerFeeders);
    platform::DropConnection(reference);
}

Engine MakeSqlite() {
    Engine e;
    e.name = QStringLiteral("sqlite");
    const QString path = Dir().filePath(QStringLiteral("metering.db"));
    e.meteringAlias = QStringLiteral("sqlite:") + path;
    e.referencePath = Dir().filePath(QStringLiteral("reference_sqlite.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "create");
        db.setDatabaseName(path);
        db.open();
    }
    platform::DropConnection(QStringLiteral("create"));
    platform::OpenSqliteFile(QStringLiteral("m"), path);
    FillEngine(e, QStringLiteral("m"));
    platform::DropConnection(QStringLiteral("m"));
    return e;
}

QString g_pgAdmin;
QString g_pgDatabase;

void OpenPg(const QString& name, const QString& connectString, const Engine& e) {
    const platform::ConnectTarget t = platform::ParseConnectString(connectString);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(t.host);
    db.setPort(t.port);
    db.setDatabaseName(t.database);
    db.setUserName(e.user);
    db.setPassword(e.password);
    if (!db.open()) {
        throw platform::DatabaseError(db.lastError().text());
    }
}

void DropPgDatabase() {
    Engine admin;
    admin.user = qEnvironmentVariable("KVADROL_TEST_PG_USER");
    admin.password = qEnvironmentVariable("KVADROL_TEST_PG_PASSWORD");
    try {
        platform::DropConnection(QStringLiteral("OS_vemta"));
        OpenPg(QStringLiteral("pg_drop"), g_pgAdmin, admin);
        platform::ExecSql(QStringLiteral("pg_drop"),
                          QStringLiteral("DROP DATABASE IF EXISTS %1").arg(g_pgDatabase));
        platform::DropConnection(QStringLiteral("pg_drop"));
    } catch (...) {
    }
}

std::unique_ptr<Engine> MakePostgres() {
    g_pgAdmin = qEnvironmentVariable("KVADROL_TEST_PG");
    if (g_pgAdmin.isEmpty()) {
        std::printf("PostgreSQL skipped: KVADROL_TEST_PG is not set\n");
        return nullptr;
    }
    auto e = std::make_unique<Engine>();
    e->name = QStringLiteral("postgresql");
    e->user = qEnvironmentVariable("KVADROL_TEST_PG_USER");
    e->password = qEnvironmentVariable("KVADROL_TEST_PG_PASSWORD");
    e->referencePath = Dir().filePath(QStringLiteral("reference_pg.db"));
    g_pgDatabase = QStringLiteral("kvbench_%1").arg(QCoreApplication::applicationPid());
    OpenPg(QStringLiteral("pg_admin"), g_pgAdmin, *e);
    platform::ExecSql(QStringLiteral("pg_admin"),
                      QStringLiteral("DROP DATABASE IF EXISTS %1").arg(g_pgDatabase));
    platform::ExecSql(QStringLiteral("pg_admin"),
                      QStringLiteral("CREATE DATABASE %1").arg(g_pgDatabase));
    platform::DropConnection(QStringLiteral("pg_admin"));
    std::atexit(DropPgDatabase);
    const platform::ConnectTarget t = platform::ParseConnectString(g_pgAdmin);
    e->meteringAlias =
        QStringLiteral("postgresql://%1:%2/%3").arg(t.host).arg(t.port).arg(g_pgDatabase);
    OpenPg(QStringLiteral("m"), e->meteringAlias, *e);
    FillEngine(*e, QStringLiteral("m"));
    platform::ExecSql(QStringLiteral("m"), QStringLiteral("ANALYZE"));
    platform::DropConnection(QStringLiteral("m"));
    return e;
}

// Points the data module at an engine (done outside the timed part).
void Activate(const Engine& e) {
    static const Engine* active = nullptr;
    if (active == &e) {
        return;
    }
    DM->OS_vemta.LogOff();
    DM->OS_vemta.LogonDatabase = e.meteringAlias;
    DM->OS_vemta.LogonUsername = e.user;
    DM->OS_vemta.LogonPassword = e.password;
    DM->OS_vemta.LogOn();
    DM->OS_kor_acs.Close();
    DM->OS_kor_acs.DatabasePath = e.referencePath;
    DM->OS_kor_acs.Open();
    active = &e;
}

Period MonthPeriod() {
    Period period;
    period.begin = platform::WallClock(kFirstDay);
    period.end = platform::WallClock(kLastDay.addDays(1));
    period.hourCount = static_cast<int>(kFirstDay.daysTo(kLastDay.addDays(1))) * 24;
    period.dayView = false;
    period.selectedDay = kLastDay;
    return period;
}

Period DayPeriod() {
    Period period;
    period.begin = platform::WallClock(kLastDay);
    period.end = platform::WallClock(kLastDay.addDays(1));
    period.hourCount = 24;
    period.dayView = true;
    period.selectedDay = kLastDay;
    return period;
}

// The ratios printed at the end, one line per case (the last run of each).
std::map<std::string, std::string>& Summary() {
    static std::map<std::string, std::string> lines;
    return lines;
}

// The bare SQL: the half-hours of the indicator's feeders (all on one object)
// summed into the hours of the period, fetched.
class BareHourSums {
  public:
    BareHourSums(std::pair<int, int> object, const Period& period) : object_(object) {
        query_ = QSqlQuery(DM->OS_vemta.Database());
        query_.setForwardOnly(true);
        query_.prepare(
            QStringLiteral("select dd_mm_yyyy, (n_inter_ras + 1) / 2 hh, sum(val) from buf_v_int "
                           "where syb_rnk = :s and n_ob = :o and n_gr_ty = 1 "
                           "and dd_mm_yyyy between :b and :e "
                           "group by dd_mm_yyyy, (n_inter_ras + 1) / 2"));
        begin_ = platform::DbDateTimeParam(period.begin);
        end_ = platform::DbDateTimeParam(period.end.addDays(-1));
    }

    int Run() {
        query_.bindValue(QStringLiteral(":s"), object_.first);
        query_.bindValue(QStringLiteral(":o"), object_.second);
        query_.bindValue(QStringLiteral(":b"), begin_);
        query_.bindValue(QStringLiteral(":e"), end_);
        if (!query_.exec()) {
            throw platform::DatabaseError(query_.lastError().text());
        }
        sums_.clear();
        while (query_.next()) {
            sums_.push_back(query_.value(2).toDouble());
        }
        query_.finish();
        return static_cast<int>(sums_.size());
    }

  private:
    std::pair<int, int> object_;
    QSqlQuery query_;
    QVariant begin_;
    QVariant end_;
    std::vector<double> sums_;
};

void BM_Refresh(benchmark::State& state, std::string name, const Engine* engine, bool month,
                int feeders) {
    Activate(*engine);
    const Period period = month ? MonthPeriod() : DayPeriod();
    monitor::IndicatorInfo indicator;
    indicator.id = engine->indicatorByFeeders.at(feeders);
    indicator.name = QStringLiteral("bench");
    indicator.allowPercent = 3;
    TMDIChild window(indicator);
    window.resize(kWindowSize);
    window.show();
    QImage image(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    BareHourSums bare(engine->objectByFeeders.at(feeders), period);
    PairedTiming pairs;
    std::vector<double> drawMs;
    QElapsedTimer drawTimer;
    for (auto _ : state) {
        pairs.Run(
            state,
            [&] {
                window.RefreshData(period);
                drawTimer.start();
                QPainter painter(&image);
                window.render(&painter);
                drawMs.push_back(static_cast<double>(drawTimer.nsecsElapsed()) / 1e6);
            },
            [&] { benchmark::DoNotOptimize(bare.Run()); });
    }
    pairs.SetCounters(state);
    state.counters["draw_ms"] = Median(drawMs);
    state.counters["rows"] = static_cast<double>(window.Rows.size());
    char line[200];
    std::snprintf(line, sizeof line,
                  "%-10s %-5s %5d feeders: refresh %7.1f ms (drawing %5.1f), bare %7.1f ms, "
                  "ratio median %.2f, min %.2f",
                  engine->name.toUtf8().constData(), month ? "month" : "day", feeders,
                  pairs.ProgramMedian(), Median(drawMs), pairs.BareMedian(), pairs.RatioMedian(),
                  pairs.RatioMin());
    Summary()[name] = line;
}

// The bare baseline of a keystroke: the picker's own statement, prepared once,
// run with the filter and stepped through to its last row.
class BareFeederList {
  public:
    BareFeederList() {
        query_ = QSqlQuery(DM->OS_vemta.Database());
        query_.setForwardOnly(true);
        query_.prepare(DM->q_fider.Sql());
    }

    int Run(const QString& filter) {
        query_.bindValue(QStringLiteral(":filter"), filter);
        if (!query_.exec()) {
            throw platform::DatabaseError(query_.lastError().text());
        }
        int rows = 0;
        while (query_.next()) {
            ++rows;
        }
        query_.finish();
        return rows;
    }

  private:
    QSqlQuery query_;
};

// One keystroke that matches every feeder: the list is queried again and the
// dialog drawn.
void BM_FeederFilterKeystroke(benchmark::State& state, std::string name, const Engine* engine) {
    Activate(*engine);
    Tf_incl picker;
    picker.resize(700, 500);
    picker.show();
    QImage image(picker.size(), QImage::Format_ARGB32_Premultiplied);
    const QStringList typed = {QStringLiteral("ф"), QStringLiteral("Ф")};
    BareFeederList bare;
    int i = 0;
    int rows = 0;
    PairedTiming pairs;
    std::vector<double> restMs;  // reading the rest of the list when idle
    QElapsedTimer restTimer;
    for (auto _ : state) {
        const QString filter = typed[i++ % typed.size()];
        pairs.Run(
            state,
            [&] {
                picker.e_filter->setText(filter);
                QPainter painter(&image);
                picker.render(&painter);
            },
            [&] { benchmark::DoNotOptimize(bare.Run(filter)); });
        restTimer.start();
        while (DM->q_fider.HasUnreadRows()) {
            QCoreApplication::processEvents();
        }
        restMs.push_back(static_cast<double>(restTimer.nsecsElapsed()) / 1e6);
        rows = picker.model->rowCount();
    }
    pairs.SetCounters(state);
    state.counters["rows"] = rows;
    state.counters["rest_ms"] = Median(restMs);
    char line[240];
    std::snprintf(line, sizeof line,
                  "%-10s picker keystroke over %d feeders: shown %.1f ms (+%.1f ms idle for the "
                  "rest), bare %.1f ms, ratio median %.2f, min %.2f",
                  engine->name.toUtf8().constData(), rows, pairs.ProgramMedian(), Median(restMs),
                  pairs.BareMedian(), pairs.RatioMedian(), pairs.RatioMin());
    Summary()[name] = line;
}

void RegisterAll() {
    for (const Engine& e : Engines()) {
        const std::string engine = e.name.toStdString();
        for (const bool month : {true, false}) {
            for (int feeders : kFeederCounts) {
                const std::string name =
                    "Refresh/" + engine + (month ? "/month/" : "/day/") + std::to_string(feeders);
                benchmark::RegisterBenchmark(name.c_str(), BM_Refresh, name, &e, month, feeders)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(feeders >= 1000 ? 3.0 : 1.0);
            }
        }
        const std::string picker = "FeederFilterKeystroke/" + engine;
        benchmark::RegisterBenchmark(picker.c_str(), BM_FeederFilterKeystroke, picker, &e)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        ClearSettings();
        ShowRD = ShowCorridor = ShowCorridorInLegend = true;
        Dimention = 1;
        ColorFact = 0x008000;
        ColorPPP = 0x0000FF;
        ColorRD = 0xFF00FF;
        ColorCor = 0xFF0000;
        DM = new TDM();
        Engines().push_back(MakeSqlite());
        if (auto pg = MakePostgres()) {
            Engines().push_back(*pg);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench set-up failed: %s\n", e.what());
        return 1;
    }
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nRatios (program path drawn / bare SQL), interleaved per iteration:\n");
    for (const auto& [name, line] : Summary()) {
        std::printf("%s\n", line.c_str());
    }
    delete DM;
    DM = nullptr;
    return 0;
}
