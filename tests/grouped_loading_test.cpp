// The indicator window reads its feeders' half-hours summed by the database,
// many feeders per statement. Whatever it shows must be what the feeders give
// one by one: the same counts of values, the same sums and projections, the
// same table texts, on both engines, in both views and both units. Sums taken
// in another order may differ in their last binary digit, so a text may only
// differ where the value lies on a rounding boundary.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSqlQuery>
#include <cmath>

#include "common/u_config.h"
#include "common/u_dm.h"
#include "monitor/Childwin.h"
#include "monitor/HourlyDisplay.h"
#include "monitor/HourlyPeriod.h"
#include "monitor_shared/row_values.h"
#include "platform/compname.h"
#include "platform/dataset.h"
#include "platform/sessions.h"
#include "platform/sql.h"
#include "platform/wall_clock.h"
#include "test_support.h"
#include "tools/demo_data.h"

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

    // The hours of an indicator read feeder by feeder, the way the window
    // once read them.
    std::vector<TVal> FeederByFeeder(int id, const Period& period, int divisor, int& feederCount) {
        std::vector<TVal> rows;
        InitHours(rows, period.begin, period.hourCount, period.dayView);
        platform::DataSet composition(kRef, TDM::kSostavSql);
        composition.SetParam(QStringLiteral("prm_id_sp"), id);
        composition.Open();
        feederCount = composition.RecordCount();
        const QDate autumn = DstSwitchDate(2, period.begin.date()).date();
        for (composition.First(); !composition.Eof(); composition.Next()) {
            FeederValues values(period.begin.date(),
                                static_cast<int>(period.begin.daysTo(period.end)));
            QSqlQuery q(QSqlDatabase::database(kMeter));
            q.prepare(QStringLiteral(
                "select dd_mm_yyyy, n_inter_ras, val from buf_v_int where syb_rnk = :s "
                "and n_ob = :o and n_fid = :f and n_gr_ty = :g "
                "and dd_mm_yyyy between :b and :e"));
            q.bindValue(QStringLiteral(":s"), composition.Field(QStringLiteral("syb_rnk")));
            q.bindValue(QStringLiteral(":o"), composition.Field(QStringLiteral("n_ob")));
            q.bindValue(QStringLiteral(":f"), composition.Field(QStringLiteral("n_fid")));
            q.bindValue(QStringLiteral(":g"),
                        composition.Field(QStringLiteral("znak_po")).toInt() == 1 ? 1 : 2);
            q.bindValue(QStringLiteral(":b"), platform::DbDateTimeParam(period.begin));
            q.bindValue(QStringLiteral(":e"), platform::DbDateTimeParam(period.end.addDays(-1)));
            EXPECT_TRUE(q.exec());
            while (q.next()) {
                double v = 0;
                if (!q.value(2).isNull() && monitor::ToNumber(q.value(2), v)) {
                    values.Set(platform::ParseDbDateTime(q.value(0)).date(), q.value(1).toInt(), v);
                }
            }
            AddFeeder(rows, values, composition.Field(QStringLiteral("sum_znak")).toInt(), divisor,
                      autumn);
        }
        ProjectLastHour(rows, LastDataIndex(rows), feederCount);
        return rows;
    }

    bool skip = false;
    Sandbox box;
    MessageCapture messages;
    QString referencePath;
};

TEST_P(GroupedLoading, EveryIndicatorShowsWhatItsFeedersGiveOneByOne) {
    if (skip) {
        if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
            FAIL() << "PostgreSQL promised but not reachable";
        }
        GTEST_SKIP();
    }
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
                int n = 0;
                std::vector<TVal> expected =
                    FeederByFeeder(id, period, dimention == 0 ? 1000 : 1, n);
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

INSTANTIATE_TEST_SUITE_P(Engines, GroupedLoading, ::testing::Values("sqlite", "postgresql"));

}  // namespace
