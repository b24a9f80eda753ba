// The metering tables belong to the outside system: a table without a key may
// hold several records of one feeder and slot. Of these only the first one
// stored counts, in both editions, on both engines, whatever indexes the
// table has; its value when it is a usable number, nothing when it is Null,
// a report when it is not usable. The later copies are ignored altogether.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <cmath>
#include <map>
#include <tuple>

#include "db/schema.h"
#include "hourly/core/FeederData.h"
#include "interval/core/IntervalData.h"
#include "monitor_shared/core/metering_sums.h"
#include "monitor_shared/core/row_values.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support_core.h"

using namespace testing_support;
using platform::ExecSql;
using platform::WallClock;

namespace {

const QString kMeter = QStringLiteral("first_record_meter");
const QDate kDay(2026, 10, 1);
constexpr int kMinutes = 3;  // the interval edition reads three-minute values

enum class Edition { Hourly, Interval };

const char* TableOf(Edition e) {
    return e == Edition::Hourly ? "buf_v_int" : "buf_v_ob";
}

// The metering tables of the schema, without their primary keys; without
// the schema's indexes too when `indexes` is false.
void MakeKeyless(const QString& connection, bool indexes) {
    const bool postgres = QSqlDatabase::database(connection).driverName() == QLatin1String("QPSQL");
    const QStringList statements =
        schema::Statements(postgres ? QStringLiteral("metering_postgresql.sql")
                                    : QStringLiteral("metering_sqlite.sql"));
    for (const char* table : {"buf_v_int", "buf_v_ob"}) {
        ExecSql(connection, QStringLiteral("drop table %1").arg(QLatin1String(table)));
        for (QString statement : statements) {
            const bool create = statement.contains(
                QStringLiteral("CREATE TABLE %1 ").arg(QLatin1String(table)), Qt::CaseInsensitive);
            const bool index = statement.contains(QStringLiteral("ON %1").arg(QLatin1String(table)),
                                                  Qt::CaseInsensitive);
            if (create) {
                statement.remove(
                    QRegularExpression(QStringLiteral(",\\s*PRIMARY KEY \\([^)]*\\)")));
                ASSERT_FALSE(statement.contains(QStringLiteral("PRIMARY KEY")))
                    << qPrintable(statement);
                ExecSql(connection, statement);
            } else if (index && indexes) {
                ExecSql(connection, statement);
            }
        }
    }
}

// The records of one feeder in one slot, in the order they are stored, and
// what the slot gets from them.
struct Case {
    const char* what;
    std::vector<QVariant> records;
    int count;  // values counted for the slot (the feeder listed `listed` times)
    double sum;
    bool reported = false;  // the first record's value is reported as not usable
    int listed = 1;
    bool textColumn = false;  // text in the value column: SQLite only
};

const QVariant kNull;

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"one record", {12.0}, 1, 12},
        {"equal copies count once", {10.0, 10.0}, 1, 10},
        {"of unequal copies the first counts", {30.0, 20.0}, 1, 30},
        {"also when it is the smaller", {20.0, 30.0}, 1, 20},
        {"of three copies the first counts", {5.0, 9.0, 7.0}, 1, 5},
        {"a Null first record: as if none were found", {kNull, 7.0}, 0, 0},
        {"a Null later copy changes nothing", {7.0, kNull}, 1, 7},
        {"a first record beyond the largest value: left out, reported", {1e301, 7.0}, 0, 0, true},
        {"a later copy beyond the largest value: neither used nor reported", {7.0, 2e301}, 1, 7},
        {"a feeder listed twice counts its first record twice", {4.0, 6.0}, 2, 8, false, 2},
        {"text as the first record: left out, reported",
         {QStringLiteral("abc"), 7.0},
         0,
         0,
         true,
         1,
         true},
        {"text as a later copy: neither used nor reported",
         {7.0, QStringLiteral("xyz")},
         1,
         7,
         false,
         1,
         true},
    };
    return cases;
}

using Param = std::tuple<const char*, Edition, bool>;  // engine, edition, with the indexes

class FirstRecord : public ::testing::TestWithParam<Param> {
  protected:
    void SetUp() override {
        const auto& [engine, ofEdition, indexes] = GetParam();
        const QString metering = MakeMeteringOf(engine, box);
        if (metering.isEmpty()) {
            if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
                FAIL() << "PostgreSQL promised but not reachable";
            }
            GTEST_SKIP() << "no PostgreSQL server";
        }
        // The monitors' own session, with its settings on a server.
        session.LogonDatabase = metering;
        session.LogonUsername = Pg().user;
        session.LogonPassword = Pg().password;
        session.LogOn();
        postgres = QString::fromLatin1(engine) == QLatin1String("postgresql");
        edition = ofEdition;
        MakeKeyless(kMeter, indexes);
    }

    void Store(int feeder, int slot, const QVariant& value) {
        const platform::SqlParams values = {
            {QStringLiteral("f"), feeder},
            {QStringLiteral("d"), platform::DbDateTimeParam(WallClock(kDay))},
            {QStringLiteral("t"), slot},
            {QStringLiteral("v"), value}};
        if (edition == Edition::Hourly) {
            ExecSql(
                kMeter,
                QStringLiteral("insert into buf_v_int (syb_rnk, n_ob, n_fid, n_gr_ty, "
                               "dd_mm_yyyy, n_inter_ras, val) values (1, 10, :f, 1, :d, :t, :v)"),
                values);
        } else {
            ExecSql(
                kMeter,
                QStringLiteral("insert into buf_v_ob (syb_rnk, n_ob, n_fid, n_gr_ty, interv, "
                               "n_inter, dd_mm_yyyy, val) values (1, 10, :f, 1, 3, :t, :d, :v)"),
                values);
        }
    }

    // What the edition's statements give per slot: the sum of the values
    // (as metered, kWh) and how many there were.
    std::map<int, std::pair<double, int>> Load(const std::vector<monitor::SummedFeeder>& feeders,
                                               QStringList& problems) {
        std::map<int, std::pair<double, int>> bySlot;
        if (edition == Edition::Hourly) {
            hourly::FeederDataQuery query(kMeter);
            hourly::FeederValues values(kDay, 1);
            query.Load(WallClock(kDay), WallClock(kDay), feeders, values, problems);
            for (int t = 1; t <= hourly::FeederValues::kMaxHalfHour; ++t) {
                if (const auto* h = values.Find(kDay, t)) {
                    bySlot[t] = {h->sum, h->count};
                }
            }
        } else {
            const auto bounds = interval::ComputeBounds(kDay, false, 0, kMinutes);
            EXPECT_TRUE(bounds.has_value());
            interval::IntervalDataQuery query(kMeter);
            interval::IntervalValues values;
            query.Load(*bounds, feeders, values, problems);
            for (int n = bounds->BegInt(); n <= bounds->EndInt(); ++n) {
                if (const auto* s = values.Find(n)) {
                    // The edition reads mean power, val×60/T.
                    bySlot[n] = {s->sum * kMinutes / 60, s->count};
                }
            }
        }
        return bySlot;
    }

    Sandbox box;
    platform::MeteringSession session{kMeter};
    bool postgres = false;
    Edition edition = Edition::Hourly;
};

TEST_P(FirstRecord, OnlyTheFirstRecordOfAFeederAndSlotCounts) {
    std::vector<monitor::SummedFeeder> feeders;
    std::vector<const Case*> cases;
    for (const Case& c : Cases()) {
        if (c.textColumn && postgres) {
            continue;  // the server's value column holds numbers only
        }
        // Case i is in slot i + 1 of the day, of a feeder of its own; the
        // feeders' numbers are not a range.
        const int number = static_cast<int>(cases.size()) + 1;
        cases.push_back(&c);
        for (const QVariant& value : c.records) {
            Store(2 * number, number, value);
        }
        for (int i = 0; i < c.listed; ++i) {
            feeders.push_back({1, 10, 2 * number, 1, 1});
        }
    }
    QStringList problems;
    const auto bySlot = Load(feeders, problems);
    int reports = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = *cases[i];
        const auto found = bySlot.find(static_cast<int>(i) + 1);
        if (c.count == 0) {
            EXPECT_EQ(found, bySlot.end()) << c.what;
        } else {
            ASSERT_NE(found, bySlot.end()) << c.what;
            EXPECT_EQ(found->second.second, c.count) << c.what;
            EXPECT_DOUBLE_EQ(found->second.first, c.sum) << c.what;
        }
        // Only a first record is reported; a later copy never.
        for (size_t r = 0; r < c.records.size(); ++r) {
            const QVariant& value = c.records[r];
            double number = 0;
            const bool unusable =
                !value.isNull() && (!monitor::ToNumber(value, number) ||
                                    std::fabs(number) >= monitor::kLargestMeteringValue);
            if (!unusable) {
                continue;
            }
            const QString text = monitor::ValueProblemText(value);
            const bool expected = r == 0 && c.reported;
            EXPECT_EQ(problems.filter(text).size(), expected ? 1 : 0)
                << c.what << ": " << problems.join(QStringLiteral(" | ")).toStdString();
        }
        reports += c.reported ? 1 : 0;
    }
    EXPECT_EQ(problems.size(), reports) << problems.join(QStringLiteral(" | ")).toStdString();
}

// A metering "table" that is a view has no stored order (no rowid, no
// ctid): of its records of a feeder and slot the first one read counts,
// once.
TEST_P(FirstRecord, OfAViewOneRecordOfAFeederAndSlotCounts) {
    const QString table = QLatin1String(TableOf(edition));
    for (int copy = 0; copy < 3; ++copy) {
        Store(2, 1, 10.0);  // equal copies
    }
    Store(4, 2, 30.0);  // unequal copies
    Store(4, 2, 20.0);
    Store(6, 3, kNull);
    ExecSql(kMeter, QStringLiteral("alter table %1 rename to stored_values").arg(table));
    ExecSql(kMeter, QStringLiteral("create view %1 as select * from stored_values").arg(table));
    // The table back as it was, for the tests after this one on the server.
    struct Restore {
        QString table;
        ~Restore() {
            ExecSql(kMeter, QStringLiteral("drop view %1").arg(table));
            ExecSql(kMeter, QStringLiteral("alter table stored_values rename to %1").arg(table));
        }
    } restore{table};
    session.Reopen();  // the catalog is asked afresh
    QStringList problems;
    const auto bySlot = Load({{1, 10, 2, 1, 1}, {1, 10, 4, 1, 1}, {1, 10, 6, 1, 1}}, problems);
    ASSERT_EQ(bySlot.count(1), 1u);
    EXPECT_EQ(bySlot.at(1).second, 1);
    EXPECT_DOUBLE_EQ(bySlot.at(1).first, 10);
    ASSERT_EQ(bySlot.count(2), 1u);
    EXPECT_EQ(bySlot.at(2).second, 1);
    EXPECT_TRUE(bySlot.at(2).first == 30 || bySlot.at(2).first == 20) << bySlot.at(2).first;
    EXPECT_EQ(bySlot.count(3), 0u);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral(" | ")).toStdString();
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
    const auto& [engine, edition, indexes] = info.param;
    return std::string(engine) + (edition == Edition::Hourly ? "_hourly" : "_interval") +
           (indexes ? "_indexes" : "_noindexes");
}

INSTANTIATE_TEST_SUITE_P(Keyless, FirstRecord,
                         ::testing::Combine(::testing::Values("sqlite", "postgresql"),
                                            ::testing::Values(Edition::Hourly, Edition::Interval),
                                            ::testing::Bool()),
                         ParamName);

// Whether a table holds one record per feeder and slot at most, as its keys
// tell it: only then are its values summed as they are.
class SlotKeys : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        metering = MakeMeteringOf(GetParam(), box);
        if (metering.isEmpty()) {
            if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
                FAIL() << "PostgreSQL promised but not reachable";
            }
            GTEST_SKIP() << "no PostgreSQL server";
        }
        OpenFixtureConnection(kMeter, metering);
        postgres = QString::fromLatin1(GetParam()) == QLatin1String("postgresql");
    }

    void TearDown() override { platform::DropConnection(kMeter); }

    // The period of an edition's statements; asked on a connection opened
    // anew, so that nothing of an earlier answer is kept.
    bool OneRecordPerSlot(Edition edition) {
        monitor::MeteringPeriod period =
            hourly::FeederDataQuery::Period(WallClock(kDay), WallClock(kDay));
        if (edition == Edition::Interval) {
            period.table = QStringLiteral("buf_v_ob");
            period.slotColumns =
                QStringList{QStringLiteral("dd_mm_yyyy"), QStringLiteral("n_inter")};
            period.fixedColumns = QStringList{QStringLiteral("interv")};
        }
        monitor::MeteringSums sums(kMeter);
        return sums.OneRecordPerSlot(period);
    }

    static QString KeyColumns(Edition edition) {
        return edition == Edition::Hourly
                   ? QStringLiteral("syb_rnk, n_ob, n_fid, n_gr_ty, dd_mm_yyyy, n_inter_ras")
                   : QStringLiteral("syb_rnk, n_ob, n_fid, n_gr_ty, interv, dd_mm_yyyy, n_inter");
    }

    Sandbox box;
    QString metering;
    bool postgres = false;
};

TEST_P(SlotKeys, AKeyWithinTheFeederAndSlotColumnsMakesOneRecordPerSlot) {
    struct KeyCase {
        const char* what;
        const char* index;  // made on the keyless table; %1 the table, %2 its key columns
        bool one;
        bool postgresOnly = false;
    };
    const std::vector<KeyCase> cases = {
        {"the schema's primary key", nullptr, true},
        {"no key", "", false},
        {"a unique index of the key columns", "create unique index u on %1 (%2)", true},
        {"a unique index of the key columns, the value included",
         "create unique index u on %1 (%2) include (val)", true, true},
        {"a unique index of the key columns and the value", "create unique index u on %1 (%2, val)",
         false},
        {"a unique index of some rows", "create unique index u on %1 (%2) where val > 0", false},
        {"a unique index of fewer columns than the key",
         "create unique index u on %1 (n_fid, n_ob)", true},
        {"a unique index of the key columns and an expression",
         "create unique index u on %1 (%2, abs(val))", false},
    };
    for (const Edition edition : {Edition::Hourly, Edition::Interval}) {
        for (const KeyCase& c : cases) {
            if (c.postgresOnly && !postgres) {
                continue;
            }
            if (c.index == nullptr) {
                schema::CreateMeteringTables(kMeter);
            } else {
                MakeKeyless(kMeter, true);
                if (*c.index != '\0') {
                    QString index = QString::fromLatin1(c.index);
                    index.replace(QStringLiteral("%1"), QLatin1String(TableOf(edition)))
                        .replace(QStringLiteral("%2"), KeyColumns(edition));
                    ExecSql(kMeter, index);
                }
            }
            OpenFixtureConnection(kMeter, metering);
            EXPECT_EQ(OneRecordPerSlot(edition), c.one)
                << c.what << (edition == Edition::Hourly ? " (hourly)" : " (interval)");
        }
    }
}

// The answer holds while the connection stays open; a connection opened anew
// asks again.
TEST_P(SlotKeys, AskedOncePerOpeningOfTheConnection) {
    EXPECT_TRUE(OneRecordPerSlot(Edition::Hourly));
    MakeKeyless(kMeter, true);
    EXPECT_TRUE(OneRecordPerSlot(Edition::Hourly));
    OpenFixtureConnection(kMeter, metering);
    EXPECT_FALSE(OneRecordPerSlot(Edition::Hourly));
}

INSTANTIATE_TEST_SUITE_P(Engines, SlotKeys, ::testing::Values("sqlite", "postgresql"));

}  // namespace
