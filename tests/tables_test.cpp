/*
 * Tests the reference SQLite schema and the shared queries of TDM against a small fixture. SetUp
 * fills two indicators in vemta_sp, a composition in vemta_sp_sostav, 24 hourly rows per indicator
 * in vemta_kvadrol and 24 temperatures of one day. Each ReferenceTables test then checks one rule
 * the schema keeps: which rows a delete takes along, when a feeder may repeat in a composition,
 * where hour 24 falls, which hour-key text is accepted and what allow_percent may hold. The last
 * fixture test and the FeederQuery suite drive TDM's q_sp, q_sostav_sp and q_fider through their
 * bound parameters, the feeder suite once per database engine.
 */
#include <gtest/gtest.h>

#include "common/core/hour_key.h"
#include "common/u_dm.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using platform::ExecSql;

namespace {

// Each test gets a fresh reference file in its own Sandbox, opened under kConn, so no test sees
// rows left by another.
class ReferenceTables : public ::testing::Test {
  protected:
    void SetUp() override {
        // The connection must be open before any ExecSql below, since every insert goes through
        // kConn.
        platform::OpenSqliteFile(kConn, MakeReferenceFile(box));
        // Indicator 1 and indicator 2 both carry 'WS1' in the fourth column, which q_sp later
        // filters on.
        ExecSql(kConn, QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, 'WS1', 1)"));
        ExecSql(kConn, QStringLiteral("insert into vemta_sp values (2, 'Город', 3, 'WS1', 1)"));
        // Feeders go in as 12, 3, 7, out of order, so the ordering check on q_sostav_sp proves the
        // query sorts rather than keeping insertion order.
        for (int fid : {12, 3, 7}) {
            ExecSql(kConn,
                    QStringLiteral("insert into vemta_sp_sostav values (1, 1, 10, :f, 1, 1)"),
                    {{QStringLiteral("f"), fid}});
        }
        // Indicator 2 gets one composition row, so the delete test can see that rows of other
        // indicators survive.
        ExecSql(kConn, QStringLiteral("insert into vemta_sp_sostav values (2, 1, 10, 3, 1, 1)"));
        // The last day of a year: if hour 24 spilled into the next day it would land in another
        // year, which the hour-24 test would catch.
        const QDate day(2026, 12, 31);
        for (int h = 1; h <= 24; ++h) {
            // For h = 24 the key is 23:59 of this same day, as HourTwentyFourBelongsToItsOwnDay
            // checks, so all 24 keys share one date.
            const QDateTime key = HourKey(day, h);
            for (int id : {1, 2}) {
                // Both indicators get a value 100 + h, e.g. 101 for hour 1 and 124 for hour 24,
                // giving 24 rows per id.
                ExecSql(kConn,
                        QStringLiteral("insert into vemta_kvadrol values (:id, :d, :l, null)"),
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("d"), platform::DbDateTimeParam(key)},
                         {QStringLiteral("l"), 100.0 + h}});
            }
            // Temperatures carry no indicator id, one row per hour key, so they are shared by
            // every indicator.
            ExecSql(kConn, QStringLiteral("insert into vemta_kvadrol_temperature values (:d, -5)"),
                    {{QStringLiteral("d"), platform::DbDateTimeParam(key)}});
        }
    }
    // Dropping the connection lets the next test's SetUp reopen the same name, and it happens
    // before the Sandbox member is destroyed.
    void TearDown() override { platform::DropConnection(kConn); }

    // Reads the field aliased n of the first record, so every query passed here must name its
    // count n.
    int Count(const QString& sql) {
        platform::DataSet q(kConn, sql);
        q.Open();
        return q.Field(QStringLiteral("n")).toInt();
    }

    const QString kConn = QStringLiteral("t_ref");
    Sandbox box;
};

// Indicator 1 had 3 composition rows and 24 plan rows, all gone after the delete; indicator 2
// keeps its 1 and 24, and the 24 temperatures stay since they belong to no indicator.
TEST_F(ReferenceTables, DeletingAnIndicatorTakesItsCompositionAndPlanButNoTemperatures) {
    ExecSql(kConn, QStringLiteral("delete from vemta_sp where id = 1"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) n from vemta_sp_sostav where id_sp = 1")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) n from vemta_kvadrol where id = 1")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) n from vemta_sp_sostav where id_sp = 2")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) n from vemta_kvadrol where id = 2")), 24);
    EXPECT_EQ(Count(QStringLiteral("select count(*) n from vemta_kvadrol_temperature")), 24);
}

// Feeder 12 already sits in indicator 1 with 1, 1 in the last two columns; a repeat with 1, -1 is
// refused while -1, -1 is accepted, so a repeat needs both values changed.
TEST_F(ReferenceTables, AFeederTwiceOnlyWithBothDirections) {
    EXPECT_THROW(
        ExecSql(kConn, QStringLiteral("insert into vemta_sp_sostav values (1, 1, 10, 12, 1, -1)")),
        platform::DatabaseError);
    EXPECT_NO_THROW(ExecSql(
        kConn, QStringLiteral("insert into vemta_sp_sostav values (1, 1, 10, 12, -1, -1)")));
    // Rows of an indicator that does not exist are refused.
    EXPECT_THROW(
        ExecSql(kConn, QStringLiteral("insert into vemta_sp_sostav values (99, 1, 10, 1, 1, 1)")),
        platform::DatabaseError);
}

// BETWEEN is inclusive, so 00:00 to 23:59 of 31 December holds all 24 keys and the latest is
// 23:59; the same window on 1 January holds none.
TEST_F(ReferenceTables, HourTwentyFourBelongsToItsOwnDay) {
    platform::DataSet q(kConn,
                        QStringLiteral("select count(*) n, max(iddate) last from vemta_kvadrol "
                                       "where id = 1 and iddate between :b and :e"));
    q.SetParam(QStringLiteral("b"), platform::DbDateTimeParam(platform::WallClock({2026, 12, 31})));
    q.SetParam(QStringLiteral("e"),
               platform::DbDateTimeParam(platform::WallClock({2026, 12, 31}, QTime(23, 59))));
    q.Open();
    EXPECT_EQ(q.Field(QStringLiteral("n")).toInt(), 24);
    EXPECT_EQ(platform::ParseDbDateTime(q.Field(QStringLiteral("last"))),
              platform::WallClock({2026, 12, 31}, QTime(23, 59)));
    // The query is reopened with new parameters rather than rebuilt.
    q.SetParam(QStringLiteral("b"), platform::DbDateTimeParam(platform::WallClock({2027, 1, 1})));
    q.SetParam(QStringLiteral("e"),
               platform::DbDateTimeParam(platform::WallClock({2027, 1, 1}, QTime(23, 59))));
    q.Open();
    EXPECT_EQ(q.Field(QStringLiteral("n")).toInt(), 0);
}

// The literal uses a T separator and milliseconds; the table refuses it, so keys must be stored in
// the text form DbDateTimeParam writes.
TEST_F(ReferenceTables, HourKeysOfAnotherTextFormAreRefused) {
    EXPECT_THROW(ExecSql(kConn, QStringLiteral("insert into vemta_kvadrol_temperature values "
                                               "('2026-12-30T01:00:00.000', 1)")),
                 platform::DatabaseError);
}

// Text, a fraction in either notation and empty text are refused; the text "7", a negative integer
// and null are accepted.
TEST_F(ReferenceTables, AllowedPercentIsAWholeNumberOrNothing) {
    struct Case {
        QVariant value;
        bool accepted;
    };
    const Case cases[] = {{QStringLiteral("abc"), false},
                          {2.5, false},
                          {QStringLiteral("2,5"), false},
                          {QStringLiteral(""), false},
                          {QStringLiteral("7"), true},
                          {-3, true},
                          {QVariant(), true}};
    for (const Case& c : cases) {
        const auto update = [&] {
            ExecSql(kConn, QStringLiteral("update vemta_sp set allow_percent = :p where id = 2"),
                    {{QStringLiteral("p"), c.value}});
        };
        // An accepted value must end up as integer or null, so the text "7" has to be stored as
        // the integer 7, not as text.
        if (c.accepted) {
            EXPECT_NO_THROW(update()) << c.value.toString().toStdString();
            EXPECT_EQ(Count(QStringLiteral("select count(*) n from vemta_sp where id = 2 and "
                                           "(allow_percent is null or typeof(allow_percent) = "
                                           "'integer')")),
                      1);
        } else {
            EXPECT_THROW(update(), platform::DatabaseError) << c.value.toString().toStdString();
        }
    }
}

TEST_F(ReferenceTables, SharedQueriesOfTheDataModule) {
    TDM dm;
    // TDM's queries use TDM::kReferenceConnection; it is reopened on the sandbox's ref.db so the
    // rows inserted through kConn are visible to dm.
    platform::DropConnection(TDM::kReferenceConnection);
    platform::OpenSqliteFile(TDM::kReferenceConnection, box.path(QStringLiteral("ref.db")));
    // Indicator 3 belongs to WS2, so the filter ws1 should return only indicators 1 and 2, which
    // also shows that the match ignores case.
    ExecSql(kConn, QStringLiteral("insert into vemta_sp values (3, 'Чужой', 2, 'WS2', 1)"));
    // The lowercase Cyrillic computer name is later found by its uppercase form, so case folding
    // must cover Cyrillic, not just ASCII.
    ExecSql(kConn,
            QStringLiteral("insert into vemta_sp values (4, 'Кириллица', 2, 'пк-Диспетчер', 0)"));

    dm.q_sp.SetParam(QStringLiteral("prm_comp_name"), QStringLiteral("ws1"));
    dm.q_sp.Open();
    EXPECT_EQ(dm.q_sp.RecordCount(), 2);
    // A non-negative index shows q_sp returns the show_default column along with the others.
    EXPECT_GE(dm.q_sp.FieldIndex(QStringLiteral("show_default")), 0);  // all columns
    dm.q_sp.SetParam(QStringLiteral("prm_comp_name"), QStringLiteral("ПК-ДИСПЕТЧЕР"));
    dm.q_sp.Open();
    ASSERT_EQ(dm.q_sp.RecordCount(), 1);
    EXPECT_EQ(dm.q_sp.Field(QStringLiteral("idname")).toString(), QStringLiteral("Кириллица"));

    dm.q_sostav_sp.SetParam(QStringLiteral("prm_id_sp"), 1);
    dm.q_sostav_sp.Open();
    QList<int> order;
    // Each composition row also carries the indicator's idname, here that of indicator 1.
    for (dm.q_sostav_sp.First(); !dm.q_sostav_sp.Eof(); dm.q_sostav_sp.Next()) {
        order << dm.q_sostav_sp.Field(QStringLiteral("n_fid")).toInt();
        EXPECT_EQ(dm.q_sostav_sp.Field(QStringLiteral("idname")).toString(),
                  QStringLiteral("Завод"));
    }
    // The feeders come back as 3, 7, 12 although they were inserted as 12, 3, 7.
    EXPECT_EQ(order, (QList<int>{3, 7, 12}));
}

// Feeder list of the metering database, on both engines.
class FeederQuery : public ::testing::TestWithParam<const char*> {};

TEST_P(FeederQuery, FilterIsCaseInsensitiveBoundAndSkipsFeederZero) {
    Sandbox box;
    QString connect;
    // The parameter picks the engine; the PostgreSQL run goes through REQUIRE_PG before any
    // connection is made.
    if (QString::fromLatin1(GetParam()) == QLatin1String("postgresql")) {
        REQUIRE_PG();
        connect = MakePgMetering();
    } else {
        connect = MakeSqliteMetering(box);
    }
    TDM dm;
    OpenFixtureConnection(TDM::kMeteringConnection, connect);
    const QString c = TDM::kMeteringConnection;
    ExecSql(c, QStringLiteral("insert into syb_rnk values (1, 'Подстанции'), (2, 'Абоненты')"));
    ExecSql(c, QStringLiteral("insert into obekt values (10, 1, 'ПС Северная'), (20, 2, 'Завод')"));
    // Object 10 has a feeder 0 row next to feeders 1 and 2; the doubled quote puts a single
    // apostrophe into the stored name.
    ExecSql(c, QStringLiteral("insert into fid values (1, 10, 0, 'Фидер итого'), "
                              "(1, 10, 1, 'Фидер Насосная'), (1, 10, 2, 'ф. насосная-2'), "
                              "(2, 20, 1, 'Цех O''Brien'), (2, 20, 2, 'Котельная')"));
    // Binds the filter, reopens q_fider and collects the fid column in the query's own order.
    auto names = [&](const QString& filter) {
        dm.q_fider.SetParam(QStringLiteral("filter"), filter);
        dm.q_fider.Open();
        QStringList list;
        for (dm.q_fider.First(); !dm.q_fider.Eof(); dm.q_fider.Next()) {
            list << dm.q_fider.Field(QStringLiteral("fid")).toString();
        }
        return list;
    };
    // The uppercase filter matches both mixed-case spellings; the list is sorted because only
    // membership is checked here.
    QStringList pumps = names(QStringLiteral("НАСОСН"));
    pumps.sort();
    EXPECT_EQ(pumps,
              (QStringList{QStringLiteral("Фидер Насосная"), QStringLiteral("ф. насосная-2")}));
    // An empty filter returns all five inserted rows except the feeder 0 row, leaving 4.
    EXPECT_EQ(names(QString()).size(), 4);  // feeder 0 is not a feeder
    EXPECT_EQ(names(QStringLiteral("o'brien")), QStringList{QStringLiteral("Цех O'Brien")});
    // The quote and comment text is bound as a value and matches no name; if it were spliced into
    // the SQL it could return every row.
    EXPECT_TRUE(names(QStringLiteral("' or 1=1 --")).isEmpty());
    // Ordered by type, object, feeder name.
    EXPECT_EQ(names(QStringLiteral("е")).first(), QStringLiteral("Котельная"));
    // The query is closed before its connection is dropped.
    dm.q_fider.Close();
    platform::DropConnection(c);
}

INSTANTIATE_TEST_SUITE_P(Engines, FeederQuery, ::testing::Values("sqlite", "postgresql"));

}  // namespace
