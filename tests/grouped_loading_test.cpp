// The indicator window reads its feeders' half-hours summed by the database,
// many feeders per statement. Whatever it shows must be what the feeders give
// one by one: the same counts of values, the same sums and projections, the
// same table texts, on both engines, in both views and both units. Sums taken
// in another order may differ in their last binary digit, so a text may only
// differ where the value lies on a rounding boundary.
#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "common/u_dm.h"
#include "hourly/Childwin.h"
#include "hourly/core/FeederData.h"
#include "hourly/core/HourlyDisplay.h"
#include "hourly/core/HourlyPeriod.h"
#include "hourly/core/u_config.h"
#include "monitor_shared/core/row_values.h"
#include "platform/core/compname.h"
#include "platform/core/dataset.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support.h"
#include "tools/demo_data.h"

using namespace common;

using namespace testing_support;
using namespace hourly;
using platform::WallClock;

namespace {

// Whether `value` in units of 10^digits lies so close to a rounding boundary
// (a half) that two sums of the same values in another order may round to
// either side of it.
bool AtRoundingBoundary(double value, int digits) {
    const double scaled = value / std::pow(10.0, digits);
    return std::fabs(std::fabs(scaled - std::floor(scaled)) - 0.5) < 1e-6;
}

// The table text of `got` equals that of `want`, or the value it is rounded
// from (`unrounded`, the same for both but for the last binary digits) lies
// at a rounding boundary.
void ExpectSameText(const Variant& got, const Variant& want, int digits, double unrounded,
                    const testing::Message& where) {
    const QString gotText = FormatValue(got, digits);
    const QString wantText = FormatValue(want, digits);
    if (gotText != wantText) {
        EXPECT_TRUE(AtRoundingBoundary(unrounded, digits))
            << where << ": " << gotText.toStdString() << " instead of " << wantText.toStdString()
            << " from " << unrounded;
    }
}

const QString kMeter = QStringLiteral("grouped_meter");
const QString kRef = QStringLiteral("grouped_ref");
const QDateTime kNow = WallClock({2026, 10, 27}, {10, 37});  // two days after the autumn change

class GroupedLoading : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ClearSettings();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const QString alias = MakeMeteringOf(GetParam(), box);
        if (alias.isEmpty()) {
            skip = true;
            return;
        }
        OpenFixtureConnection(kMeter, alias);
        referencePath = MakeReferenceFile(box);
        platform::OpenSqliteFile(kRef, referencePath);
        demo::DemoOptions options;
        options.now = kNow;
        options.days = 40;
        options.compName = platform::ComputerName();
        demo::FillMetering(kMeter, options);
        demo::FillReference(kRef, options);
        // An indicator over several objects, both directions and both signs,
        // with one feeder's delivery listed twice (two directions that both
        // read channel 2): it counts twice, as it always has.
        platform::ExecSql(kRef,
                          QStringLiteral("insert into vemta_sp values "
                                         "(50, 'Смесь', 3, :c, 1)"),
                          {{QStringLiteral("c"), options.compName}});
        QSqlQuery feeders(QSqlDatabase::database(kMeter));
        feeders.exec(
            QStringLiteral("select syb_rnk, n_ob, n_fid from fid where n_fid <> 0 "
                           "order by syb_rnk, n_ob, n_fid"));
        int i = 0;
        while (feeders.next() && i < 14) {
            const int znak = (i % 3 == 0) ? -1 : 1;
            const int sign = (i % 4 == 0) ? -1 : 1;
            platform::ExecSql(kRef,
                              QStringLiteral("insert into vemta_sp_sostav values "
                                             "(50, :s, :o, :f, :z, :sz)"),
                              {{QStringLiteral("s"), feeders.value(0)},
                               {QStringLiteral("o"), feeders.value(1)},
                               {QStringLiteral("f"), feeders.value(2)},
                               {QStringLiteral("z"), znak},
                               {QStringLiteral("sz"), sign}});
            if (i == 3) {
                platform::ExecSql(kRef,
                                  QStringLiteral("insert into vemta_sp_sostav values "
                                                 "(50, :s, :o, :f, 5, 1)"),
                                  {{QStringLiteral("s"), feeders.value(0)},
                                   {QStringLiteral("o"), feeders.value(1)},
                                   {QStringLiteral("f"), feeders.value(2)}});
            }
            ++i;
        }
        DM = new TDM();
        LogOnDataModule(alias, referencePath);
    }

    void TearDown() override {
        delete DM;
        DM = nullptr;
        platform::DropConnection(kMeter);
        platform::DropConnection(kRef);
        QLocale::setDefault(QLocale::c());
        ClearSettings();
    }

    // The half-hours of every feeder and channel within the period, read row
    // by row and kept apart by feeder and channel.
    using SeriesKey = std::tuple<int, int, int, int>;
    std::map<SeriesKey, FeederValues> EveryFeeder(const Period& period) {
        std::map<SeriesKey, FeederValues> series;
        QSqlQuery q(QSqlDatabase::database(kMeter));
        q.prepare(QStringLiteral(
            "select syb_rnk, n_ob, n_fid, n_gr_ty, dd_mm_yyyy, n_inter_ras, val from buf_v_int "
            "where dd_mm_yyyy between :b and :e"));
        q.bindValue(QStringLiteral(":b"), platform::DbDateTimeParam(period.begin));
        q.bindValue(QStringLiteral(":e"), platform::DbDateTimeParam(period.end.addDays(-1)));
        EXPECT_TRUE(q.exec());
        while (q.next()) {
            const SeriesKey key{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                q.value(3).toInt()};
            auto found = series.find(key);
            if (found == series.end()) {
                found = series
                            .emplace(key, FeederValues(
                                              period.begin.date(),
                                              static_cast<int>(period.begin.daysTo(period.end))))
                            .first;
            }
            double v = 0;
            if (!q.value(6).isNull() && monitor::ToNumber(q.value(6), v)) {
                found->second.Set(platform::ParseDbDateTime(q.value(4)).date(), q.value(5).toInt(),
                                  v);
            }
        }
        return series;
    }

    // The hours of feeders read feeder by feeder, the way the window once
    // read them.
    std::vector<TVal> FeederByFeeder(const std::vector<monitor::SummedFeeder>& feeders,
                                     const Period& period, int divisor) {
        std::vector<TVal> rows;
        InitHours(rows, period.begin, period.hourCount, period.dayView);
        const QDate autumn = DstSwitchDate(2, period.begin.date()).date();
        const std::map<SeriesKey, FeederValues> series = EveryFeeder(period);
        const FeederValues none(period.begin.date(), 0);
        for (const monitor::SummedFeeder& f : feeders) {
            const auto found = series.find({f.sybRnk, f.nOb, f.nFid, f.nGrTy});
            AddFeeder(rows, found != series.end() ? found->second : none, f.z, divisor, autumn);
        }
        ProjectLastHour(rows, LastDataIndex(rows), static_cast<int>(feeders.size()));
        return rows;
    }

    // The feeders of an indicator as its composition lists them.
    std::vector<monitor::SummedFeeder> Composition(int id) {
        platform::DataSet composition(kRef, TDM::kSostavSql);
        composition.SetParam(QStringLiteral("prm_id_sp"), id);
        composition.Open();
        std::vector<monitor::SummedFeeder> feeders;
        for (composition.First(); !composition.Eof(); composition.Next()) {
            feeders.push_back({composition.Field(QStringLiteral("syb_rnk")).toInt(),
                               composition.Field(QStringLiteral("n_ob")).toInt(),
                               composition.Field(QStringLiteral("n_fid")).toInt(),
                               composition.Field(QStringLiteral("znak_po")).toInt() == 1 ? 1 : 2,
                               composition.Field(QStringLiteral("sum_znak")).toInt()});
        }
        return feeders;
    }

    // Every indicator in both views and both units shows what its feeders
    // give one by one.
    void CompareEveryIndicator() {
        QSqlQuery ids(QSqlDatabase::database(kRef));
        ids.exec(QStringLiteral("select id, allow_percent from vemta_sp order by id"));
        int compared = 0;
        while (ids.next()) {
            const int id = ids.value(0).toInt();
            for (const bool month : {true, false}) {
                for (const int dimention : {1, 0}) {
                    Dimention = dimention;
                    ShowRD = ShowCorridor = true;
                    const Period period = ComputePeriod(kNow.date(), month);
                    monitor::IndicatorInfo info{id, QStringLiteral("x"), ids.value(1).toDouble()};
                    TMDIChild window(info);
                    window.resize(1200, 500);
                    window.RefreshData(period);
                    const std::vector<monitor::SummedFeeder> feeders = Composition(id);
                    const int n = static_cast<int>(feeders.size());
                    std::vector<TVal> expected =
                        FeederByFeeder(feeders, period, dimention == 0 ? 1000 : 1);
                    ASSERT_EQ(window.Rows.size(), expected.size());
                    ASSERT_EQ(window.FeederCount, n);
                    for (size_t r = 0; r < expected.size(); ++r) {
                        expected[r].ppp = window.Rows[r].ppp;
                        expected[r].rd = window.Rows[r].rd;
                    }
                    hourly::CalcDeviations(expected, info.allowPercent, true, true);
                    for (size_t r = 0; r < expected.size(); ++r) {
                        const TVal& got = window.Rows[r];
                        const TVal& want = expected[r];
                        const auto where = testing::Message()
                                           << "indicator " << id << (month ? " month" : " day")
                                           << " unit " << dimention << " row " << r;
                        ASSERT_EQ(got.count1, want.count1) << where;
                        ASSERT_EQ(got.count2, want.count2) << where;
                        ASSERT_EQ(got.doubled, want.doubled) << where;
                        ASSERT_EQ(got.fact.has_value(), want.fact.has_value()) << where;
                        if (want.fact) {
                            EXPECT_NEAR(*got.fact, *want.fact,
                                        1e-9 * std::max(1.0, std::fabs(*want.fact)))
                                << where;
                            ExpectSameText(got.fact, want.fact, 0, *want.fact, where);
                        }
                        const FactDisplay shown = ClassifyFact(want, n, DrawFullHour, false);
                        if (shown.shown) {
                            EXPECT_EQ(window.Grid->Cell(static_cast<int>(r) + 1, 1),
                                      FormatValue(got.fact, 0))
                                << where;
                            EXPECT_EQ(window.Grid->Cell(static_cast<int>(r) + 1, 3),
                                      FormatValue(got.dev, -2))
                                << where;
                            if (want.ppp && *want.ppp != 0 && want.dev) {
                                ExpectSameText(got.dev, want.dev, -2,
                                               (*want.fact - *want.ppp) / *want.ppp * 100, where);
                            }
                        }
                        if (got.count1 == n && got.count2 != n && !got.doubled && want.prognoz) {
                            // A projected hour: the projection is what the table shows.
                            ASSERT_TRUE(got.prognoz.has_value()) << where;
                            EXPECT_NEAR(*got.prognoz, *want.prognoz,
                                        1e-9 * std::max(1.0, std::fabs(*want.prognoz)))
                                << where;
                        }
                    }
                    ++compared;
                }
            }
        }
        EXPECT_GE(compared, 6 * 4);
        EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    }

    bool Skipped() {
        if (skip && qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
            ADD_FAILURE() << "PostgreSQL promised but not reachable";
        }
        return skip;
    }

    bool skip = false;
    Sandbox box;
    MessageCapture messages;
    QString referencePath;
};

TEST_P(GroupedLoading, EveryIndicatorShowsWhatItsFeedersGiveOneByOne) {
    if (Skipped())
        GTEST_SKIP();
    CompareEveryIndicator();
}

// A metering server without the indexes the program expects shows the same,
// only later.
TEST_P(GroupedLoading, WithoutThePeriodIndexesTheSameIsShown) {
    if (Skipped())
        GTEST_SKIP();
    platform::ExecSql(kMeter, QStringLiteral("drop index buf_v_int_period"));
    platform::ExecSql(kMeter, QStringLiteral("drop index buf_v_ob_period"));
    CompareEveryIndicator();
}

// An indicator of more feeders than a list of one statement takes elsewhere,
// over several objects, both channels and both signs, a feeder listed twice:
// PostgreSQL reads it with one statement, and every engine sums what the
// feeders give one by one.
TEST_P(GroupedLoading, ThousandsOfFeedersInOneStatementOnPostgreSql) {
    if (Skipped())
        GTEST_SKIP();
    demo::BenchIndicatorOptions bench;
    bench.feederCount = 1200;
    bench.firstDay = kNow.date().addDays(-1);
    bench.lastDay = kNow.date();
    bench.compName = QStringLiteral("elsewhere");
    const int id = demo::AddBenchIndicator(kRef, kMeter, bench);
    std::vector<monitor::SummedFeeder> feeders = Composition(id);
    ASSERT_EQ(feeders.size(), 1200u);
    // Every other one of the large object's feeders is subtracted, so that
    // its numbers are no run.
    for (size_t i = 0; i < feeders.size(); i += 2) {
        feeders[i].z = -1;
    }
    for (const monitor::SummedFeeder& f : Composition(50)) {
        feeders.push_back(f);
    }
    const Period period = ComputePeriod(kNow.date(), true);
    FeederDataQuery query(TDM::kMeteringConnection);
    FeederValues values(period.begin.date(), static_cast<int>(period.begin.daysTo(period.end)));
    QStringList problems;
    query.Load(period.begin, period.end.addDays(-1), feeders, values, problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(" | ").toStdString();
    if (QString::fromLatin1(GetParam()) == QLatin1String("postgresql")) {
        EXPECT_EQ(query.StatementsRun(), 1);
    }
    std::vector<TVal> got;
    InitHours(got, period.begin, period.hourCount, period.dayView);
    AddFeeder(got, values, 1, 1, DstSwitchDate(2, period.begin.date()).date());
    ProjectLastHour(got, LastDataIndex(got), static_cast<int>(feeders.size()));
    const std::vector<TVal> want = FeederByFeeder(feeders, period, 1);
    ASSERT_EQ(got.size(), want.size());
    int complete = 0;
    for (size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].count1, want[r].count1) << r;
        ASSERT_EQ(got[r].count2, want[r].count2) << r;
        ASSERT_EQ(got[r].fact.has_value(), want[r].fact.has_value()) << r;
        if (want[r].fact) {
            EXPECT_NEAR(*got[r].fact, *want[r].fact, 1e-9 * std::max(1.0, std::fabs(*want[r].fact)))
                << r;
        }
        complete += got[r].count1 >= 1200 ? 1 : 0;
    }
    EXPECT_GT(complete, 24);  // the large indicator's two days are there
}

// The server sums the rows of a small indicator's month by hash too, without
// sorting them (the program's session settings, the program's statement).
TEST_P(GroupedLoading, PostgreSqlSumsASmallIndicatorByHash) {
    if (Skipped())
        GTEST_SKIP();
    if (QString::fromLatin1(GetParam()) != QLatin1String("postgresql")) {
        GTEST_SKIP() << "a plan of the PostgreSQL server";
    }
    const Period period = ComputePeriod(kNow.date(), true);
    platform::SqlParams values;
    QString sql = monitor::MeteringSums::OneStatement(
        FeederDataQuery::Period(period.begin, period.end.addDays(-1)),
        monitor::GroupFeeders(Composition(50), SIZE_MAX), values);
    // EXPLAIN takes no parameters: the values go into the text as literals,
    // the longest names first.
    const QSqlDatabase db = QSqlDatabase::database(TDM::kMeteringConnection);
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, value] : values) {
        QSqlField field(name, value.metaType());
        field.setValue(value);
        sql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(name)),
                    db.driver()->formatValue(field));
    }
    QSqlQuery explain(db);
    ASSERT_TRUE(explain.exec(QStringLiteral("explain ") + sql))
        << explain.lastError().text().toStdString();
    QStringList plan;
    while (explain.next()) {
        plan << explain.value(0).toString();
    }
    const QString text = plan.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("HashAggregate"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\bSort\\b"))))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupedLoading, ::testing::Values("sqlite", "postgresql"));

}  // namespace
