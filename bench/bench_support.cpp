#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "common/u_dm.h"
#include "db/schema.h"
#include "monitor_shared/IndicatorWindow.h"
#include "platform/chart.h"
#include "platform/core/connect_string.h"
#include "platform/core/errors.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/string_grid.h"
#include "tools/demo_data.h"

using namespace common;

namespace bench {

namespace {

QString KeepFolder() {
    return qEnvironmentVariable("KVADROL_BENCH_KEEP");
}

QString Folder() {
    static QTemporaryDir temporary;
    const QString keep = KeepFolder();
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        return keep;
    }
    return temporary.path();
}

// A session of the PostgreSQL server's own database, for making and dropping
// the benchmark's databases.
std::unique_ptr<platform::MeteringSession> AdminSession(const QString& name) {
    auto session = std::make_unique<platform::MeteringSession>(name);
    session->LogonDatabase = qEnvironmentVariable("KVADROL_TEST_PG");
    session->LogonUsername = qEnvironmentVariable("KVADROL_TEST_PG_USER");
    session->LogonPassword = qEnvironmentVariable("KVADROL_TEST_PG_PASSWORD");
    session->LogOn();
    return session;
}

// The PostgreSQL databases made here, dropped at exit unless kept.
std::vector<QString>& PgDatabases() {
    static std::vector<QString> names;
    return names;
}

void DropPgDatabases() {
    try {
        delete DM;
        DM = nullptr;
        const auto admin = AdminSession(QStringLiteral("bench_pg_drop"));
        for (const QString& name : PgDatabases()) {
            platform::ExecSql(admin->ConnectionName(),
                              QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        }
    } catch (...) {
    }
}

Engine MakeSqlite(const std::string& tag) {
    Engine e;
    e.name = "sqlite";
    const QString base = QString::fromStdString(tag);
    const QString path = QDir(Folder()).filePath(base + QStringLiteral("-metering.db"));
    QFile::remove(path);
    e.meteringAlias = QStringLiteral("sqlite:") + path;
    e.referencePath = QDir(Folder()).filePath(base + QStringLiteral("-reference-sqlite.db"));
    QFile::remove(e.referencePath);
    schema::CreateReferenceFile(e.referencePath);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench_create");
        db.setDatabaseName(path);
        if (!db.open()) {
            throw platform::DatabaseError(db.lastError().text());
        }
    }
    schema::CreateMeteringTables(QStringLiteral("bench_create"));
    platform::DropConnection(QStringLiteral("bench_create"));
    return e;
}

bool MakePostgres(const std::string& tag, Engine& e) {
    const QString admin = qEnvironmentVariable("KVADROL_TEST_PG");
    if (admin.isEmpty()) {
        std::printf("PostgreSQL skipped: KVADROL_TEST_PG is not set\n");
        return false;
    }
    e.name = "postgresql";
    e.postgres = true;
    e.user = qEnvironmentVariable("KVADROL_TEST_PG_USER");
    e.password = qEnvironmentVariable("KVADROL_TEST_PG_PASSWORD");
    const QString base = QString::fromStdString(tag);
    e.referencePath = QDir(Folder()).filePath(base + QStringLiteral("-reference-pg.db"));
    QFile::remove(e.referencePath);
    schema::CreateReferenceFile(e.referencePath);
    const QString database =
        KeepFolder().isEmpty()
            ? QStringLiteral("kvbench_%1_%2").arg(base).arg(QCoreApplication::applicationPid())
            : QStringLiteral("kvbench_%1").arg(base);
    {
        const auto session = AdminSession(QStringLiteral("bench_pg_admin"));
        platform::ExecSql(session->ConnectionName(),
                          QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        platform::ExecSql(session->ConnectionName(),
                          QStringLiteral("CREATE DATABASE %1").arg(database));
    }
    if (KeepFolder().isEmpty()) {
        if (PgDatabases().empty()) {
            std::atexit(DropPgDatabases);
        }
        PgDatabases().push_back(database);
    }
    const platform::ConnectTarget t = platform::ParseConnectString(admin);
    e.meteringAlias = QStringLiteral("postgresql://%1:%2/%3").arg(t.host).arg(t.port).arg(database);
    const auto session = OpenMetering(e, QStringLiteral("bench_create"));
    schema::CreateMeteringTables(session->ConnectionName());
    return true;
}

}  // namespace

std::vector<Engine> MakeEngines(const std::string& tag) {
    std::vector<Engine> engines{MakeSqlite(tag)};
    Engine pg;
    if (MakePostgres(tag, pg)) {
        engines.push_back(pg);
    }
    if (!KeepFolder().isEmpty()) {
        for (const Engine& e : engines) {
            std::printf("kept: %s metering %s, reference %s\n", e.name.c_str(),
                        e.meteringAlias.toUtf8().constData(), e.referencePath.toUtf8().constData());
        }
    }
    return engines;
}

std::unique_ptr<platform::MeteringSession> OpenMetering(const Engine& engine,
                                                        const QString& connectionName) {
    auto session = std::make_unique<platform::MeteringSession>(connectionName);
    session->LogonDatabase = engine.meteringAlias;
    session->LogonUsername = engine.user;
    session->LogonPassword = engine.password;
    session->LogOn();
    return session;
}

int AddIndicator(Setup& setup, const QString& referenceConnection,
                 const QString& meteringConnection, const demo::BenchIndicatorOptions& options) {
    const int id = demo::AddBenchIndicator(referenceConnection, meteringConnection, options);
    QSqlQuery q(QSqlDatabase::database(meteringConnection));
    q.exec(QStringLiteral("select max(syb_rnk), max(n_ob) from obekt"));
    q.next();
    setup.indicatorByFeeders[options.feederCount] = id;
    setup.objectByFeeders[options.feederCount] = {q.value(0).toInt(), q.value(1).toInt()};
    return id;
}

void ConnectDataModule(const Engine& engine) {
    if (DM == nullptr) {
        DM = new TDM();
    }
    DM->OS_vemta.LogOff();
    // A loaded machine may take longer than the program lets a statement
    // take; the benchmark measures, whatever it takes.
    DM->OS_vemta.StatementTimeoutMs = 0;
    DM->OS_vemta.LogonDatabase = engine.meteringAlias;
    DM->OS_vemta.LogonUsername = engine.user;
    DM->OS_vemta.LogonPassword = engine.password;
    DM->OS_vemta.LogOn();
    DM->OS_kor_acs.Close();
    DM->OS_kor_acs.DatabasePath = engine.referencePath;
    DM->OS_kor_acs.Open();
}

std::vector<int> FeederCounts(const std::vector<int>& defaults) {
    const QString listed = qEnvironmentVariable("KVADROL_BENCH_FEEDERS");
    if (listed.isEmpty()) {
        return defaults;
    }
    std::vector<int> counts;
    for (const QString& part : listed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        counts.push_back(part.trimmed().toInt());
    }
    return counts;
}

namespace {

PaintWatch* g_watch = nullptr;

constexpr int kArrayChunk = 250;

double MsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

bool Application::notify(QObject* receiver, QEvent* event) {
    const bool paint = event->type() == QEvent::Paint;
    const bool result = QApplication::notify(receiver, event);
    if (paint) {
        PaintWatch::Painted(receiver);
    }
    return result;
}

PaintWatch::PaintWatch(QWidget& window, std::vector<QWidget*> watched)
    : watched_(std::move(watched)), painted_(watched_.size(), false) {
    g_watch = this;
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    Arm();
    Wait();
}

PaintWatch::~PaintWatch() {
    g_watch = nullptr;
}

void PaintWatch::Painted(QObject* widget) {
    if (g_watch == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < g_watch->watched_.size(); ++i) {
        if (g_watch->watched_[i] == widget) {
            g_watch->painted_[i] = true;
        }
    }
    if (std::all_of(g_watch->painted_.begin(), g_watch->painted_.end(), [](bool p) { return p; })) {
        g_watch->paintedMs_ = MsOf(g_watch->timer_);
    }
}

void PaintWatch::Arm() {
    std::fill(painted_.begin(), painted_.end(), false);
    timer_.start();
    loadedMs_ = 0;
    paintedMs_ = 0;
}

void PaintWatch::Loaded() {
    loadedMs_ = MsOf(timer_);
}

double PaintWatch::Wait() {
    while (!std::all_of(painted_.begin(), painted_.end(), [](bool p) { return p; })) {
        if (timer_.elapsed() > 10000) {
            throw std::runtime_error("the window was not painted within 10 s");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return paintedMs_;
}

BareStatement::BareStatement(QString name, const QString& sql,
                             std::vector<std::pair<QString, QVariant>> values)
    : name_(std::move(name)), sql_(sql), values_(std::move(values)) {
    query_ = QSqlQuery(DM->OS_vemta.Database());
    query_.setForwardOnly(true);
    if (!query_.prepare(sql)) {
        throw std::runtime_error(query_.lastError().text().toStdString());
    }
}

int BareStatement::Run() {
    for (const auto& [name, value] : values_) {
        query_.bindValue(name, value);
    }
    if (!query_.exec()) {
        throw std::runtime_error(query_.lastError().text().toStdString());
    }
    int rows = 0;
    const int columns = query_.record().count();
    while (query_.next()) {
        for (int c = 0; c < columns; ++c) {
            QVariant v = query_.value(c);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    query_.finish();
    return rows;
}

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Min(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

double MillisecondsOf(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

Bare::Bare(const std::string& key, bool postgres, const BareQuery& query) {
    QStringList numbers;
    for (int i = 1; i <= query.feeders; ++i) {
        numbers << QString::number(i);
    }
    std::vector<std::pair<QString, QString>> selections = {
        {QStringLiteral("object"), QString()},
        {QStringLiteral("list"), QStringLiteral(" and n_fid in (%1)").arg(numbers.join(u','))},
        {QStringLiteral("range"), QStringLiteral(" and n_fid between 1 and %1").arg(query.feeders)},
    };
    if (postgres) {
        selections.emplace_back(
            QStringLiteral("array"),
            QStringLiteral(" and n_fid = any('{%1}'::integer[])").arg(numbers.join(u',')));
    }
    std::vector<std::pair<QString, QString>> forms;  // name, from-clause
    for (const auto& [selection, condition] : selections) {
        forms.emplace_back(
            selection, QStringLiteral("%1 where %2%3").arg(query.table, query.where, condition));
    }
    if (postgres && query.feeders > kArrayChunk) {
        // Arrays of a few hundred feeders each, which the server's parallel
        // workers scan side by side.
        QStringList parts;
        for (int first = 1; first <= query.feeders; first += kArrayChunk) {
            parts << QStringLiteral("select * from %1 where %2 and n_fid = any('{%3}'::integer[])")
                         .arg(query.table, query.where,
                              numbers.mid(first - 1, kArrayChunk).join(u','));
        }
        forms.emplace_back(QStringLiteral("arrays"),
                           QStringLiteral("(%1) t").arg(parts.join(QStringLiteral(" union all "))));
    }
    for (const auto& [form, from] : forms) {
        for (const auto& [grouping, expression] : query.groupings) {
            candidates_.emplace_back(form + QLatin1Char('/') + grouping,
                                     QStringLiteral("select %1, %2 from %3 group by %1")
                                         .arg(expression, query.sum, from),
                                     query.values);
            floor_.emplace_back(QStringLiteral("floor"),
                                QStringLiteral("select count(val) from %1").arg(from),
                                query.values);
        }
    }
    static std::map<std::string, std::size_t> chosen;
    const auto known = chosen.find(key);
    if (known != chosen.end()) {
        best_ = known->second;
        return;
    }
    double bestMs = 0;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        std::vector<double> runs;
        for (int k = 0; k < 3; ++k) {
            runs.push_back(MillisecondsOf([&] { candidates_[i].Run(); }));
        }
        const double ms = Min(runs);
        if (i == 0 || ms < bestMs) {
            best_ = i;
            bestMs = ms;
        }
    }
    chosen[key] = best_;
}

void Contest::Run(benchmark::State& state, const std::function<double()>& program,
                  const std::function<void()>& bare, const std::function<void()>& floor) {
    std::string error;
    double programMs = 0;
    double bareMs = 0;
    double floorMs = 0;
    const auto runProgram = [&] {
        try {
            programMs = program();
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    if (!reversed_) {
        runProgram();
        bareMs = MillisecondsOf(bare);
        floorMs = MillisecondsOf(floor);
    } else {
        floorMs = MillisecondsOf(floor);
        bareMs = MillisecondsOf(bare);
        runProgram();
    }
    reversed_ = !reversed_;
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetIterationTime(programMs / 1000);
    program_.push_back(programMs);
    bare_.push_back(bareMs);
    floor_.push_back(floorMs);
    ratios_.push_back(programMs / bareMs);
}

void Contest::RunPainted(benchmark::State& state, PaintWatch& paint,
                         const std::function<void()>& settle, const std::function<void()>& step,
                         const std::function<void()>& bare, const std::function<void()>& floor) {
    for (auto _ : state) {
        settle();
        Run(
            state,
            [&] {
                paint.Arm();
                step();
                paint.Loaded();
                const double ms = paint.Wait();
                paint_.push_back(paint.PaintMs());
                return ms;
            },
            bare, floor);
    }
}

void RefreshContest(benchmark::State& state, Contest& contest, monitor::IndicatorWindow& window,
                    const std::function<void()>& refresh, Bare& bare) {
    refresh();
    PaintWatch paint(window, {window.Grid, window.Chart});
    contest.RunPainted(
        state, paint, [] {}, refresh, [&] { benchmark::DoNotOptimize(bare.Best().Run()); },
        [&] { bare.Floor().Run(); });
}

void Contest::Report(benchmark::State& state, const std::string& key, const std::string& what,
                     const std::string& bareName) {
    if (program_.empty()) {
        return;  // stopped with an error
    }
    state.counters["bare_ms"] = Median(bare_);
    state.counters["floor_ms"] = Median(floor_);
    state.counters["paint_ms"] = Median(paint_);
    state.counters["ratio_median"] = Median(ratios_);
    state.counters["ratio_min"] = Min(ratios_);
    char line[400];
    std::snprintf(line, sizeof line,
                  "| %-46s | %8.1f (%7.1f) | %5.1f | %8.1f (%7.1f) %-18s | %8.1f (%7.1f) | %5.2f "
                  "(%5.2f) |",
                  what.c_str(), Median(program_), Min(program_), Median(paint_), Median(bare_),
                  Min(bare_), bareName.c_str(), Median(floor_), Min(floor_), Median(ratios_),
                  Min(ratios_));
    SummaryLines()[key] = line;
}

std::map<std::string, std::string>& SummaryLines() {
    static std::map<std::string, std::string> lines;
    return lines;
}

void PrintSummary(const char* title) {
    std::printf(
        "\n%s\nms, median (min); the ratio is the program's time over the bare SQL's "
        "time of the same iteration\n",
        title);
    std::printf("| %-46s | %-18s | %-5s | %-37s | %-18s | %-13s |\n", "what the user waits for",
                "program, painted", "paint", "best bare SQL", "absolute floor", "ratio");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(20, '-').c_str(),
                std::string(7, '-').c_str(), std::string(39, '-').c_str(),
                std::string(20, '-').c_str(), std::string(15, '-').c_str());
    for (const auto& [key, line] : SummaryLines()) {
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace bench
