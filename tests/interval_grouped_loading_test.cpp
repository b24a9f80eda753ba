// The interval window reads its feeders' values summed per interval by the
// database. Whatever it shows must be what the feeders give one by one: the
// same sums and counts of values in the same rows, on an ordinary day and on
// both clock-change days, in the hour and day views, for both interval
// lengths, on both engines, with and without the indexes the program expects;
// values that are no usable numbers are left out and reported as before.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>
#include <memory>

#include "common/u_dm.h"
#include "monitor3/Childwin.h"
#include "monitor3/u_config.h"
#include "monitor_shared/row_values.h"
#include "platform/compname.h"
#include "platform/errors.h"
#include "platform/sessions.h"
#include "platform/sql.h"
#include "platform/wall_clock.h"
#include "test_support.h"

using namespace testing_support;
using namespace interval;
using platform::ExecSql;
using platform::WallClock;

namespace {

const QString kMeter = QStringLiteral("interval_grouped_meter");
const QString kRef = QStringLiteral("interval_grouped_ref");
const QDate kOrdinary(2026, 12, 10);
const QDate kAutumn(2026, 10, 25);
const QDate kSpring(2026, 3, 29);
constexpr int kIndicator = 1;

struct Feeder {
    int sybRnk;
    int nOb;
    int nFid;
    int znakPo;  // 1 receipt, else delivery
    int sumZnak;
};

// Two objects, both channels, both signs, and one feeder's delivery listed
// twice (two directions that both read channel 2): it counts twice.
const std::vector<Feeder> kComposition = {
    {1, 10, 1, 1, 1}, {1, 10, 2, 1, -1}, {1, 10, 3, -1, 1},  {1, 10, 3, 5, 1},
    {1, 10, 4, 1, 1}, {2, 20, 1, 1, 1},  {2, 20, 2, -1, -1}, {2, 20, 5, 1, 1},
};

// The metered feeders, some of them in no indicator.
const std::vector<std::pair<int, int>> kObjects = {{1, 10}, {2, 20}};
const std::vector<int> kFeederNumbers = {1, 2, 3, 4, 5, 6};

// Intervals of a day of that kind in the database's real-time numbering.
int IntervalsOf(const QDate& day, int t) {
    if (day == kAutumn) {
        return 1500 / t;
    }
    return day == kSpring ? 1380 / t : 1440 / t;
}

class IntervalGroupedLoading : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ClearSettings();
        QLocale::setDefault(QLocale::c());
        ShowRD = ShowCorridor = true;
        const QString alias = MakeMeteringOf(GetParam(), box);
        if (alias.isEmpty()) {
            skip = true;
            return;
        }
        postgres = QString::fromLatin1(GetParam()) == QLatin1String("postgresql");
        OpenFixtureConnection(kMeter, alias);
        const QString referencePath = MakeReferenceFile(box);
        platform::OpenSqliteFile(kRef, referencePath);
        ExecSql(
            kRef, QStringLiteral("insert into vemta_sp values (:id, 'Завод', 2, :c, 1)"),
            {{QStringLiteral("id"), kIndicator}, {QStringLiteral("c"), platform::ComputerName()}});
        for (const Feeder& f : kComposition) {
            ExecSql(kRef,
                    QStringLiteral("insert into vemta_sp_sostav values (:id, :s, :o, :f, :z, :sz)"),
                    {{QStringLiteral("id"), kIndicator},
                     {QStringLiteral("s"), f.sybRnk},
                     {QStringLiteral("o"), f.nOb},
                     {QStringLiteral("f"), f.nFid},
                     {QStringLiteral("z"), f.znakPo},
                     {QStringLiteral("sz"), f.sumZnak}});
        }
        FillValues();
        DM = new TDM();
        LogOnDataModule(alias, referencePath);
    }

    void TearDown() override {
        window.reset();
        delete DM;
        DM = nullptr;
        platform::DropConnection(kMeter);
        platform::DropConnection(kRef);
        QLocale::setDefault(QLocale::c());
        ClearSettings();
    }

    bool Skipped() {
        if (skip && qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
            ADD_FAILURE() << "PostgreSQL promised but not reachable";
        }
        return skip;
    }

    // Values in eighths of a kWh, so that every sum is exact; some intervals
    // missing, some Null. One-minute values of the first six hours and the
    // last two, three-minute values of the whole day.
    void FillValues() {
        QSqlDatabase db = QSqlDatabase::database(kMeter);
        db.transaction();
        QStringList rows;
        const auto flush = [&] {
            if (!rows.isEmpty()) {
                ExecSql(kMeter, QStringLiteral("insert into buf_v_ob values ") +
                                    rows.join(QStringLiteral(", ")));
                rows.clear();
            }
        };
        for (const QDate& day : {kOrdinary, kAutumn, kSpring}) {
            const QString dayText = platform::DbDateTimeParam(WallClock(day)).toString();
            for (const int t : {1, 3}) {
                const int last = IntervalsOf(day, t);
                for (const auto& [sybRnk, nOb] : kObjects) {
                    for (const int nFid : kFeederNumbers) {
                        for (const int channel : {1, 2}) {
                            for (int n = 1; n <= last; ++n) {
                                if (t == 1 && n > 360 && n <= last - 120) {
                                    continue;
                                }
                                if ((n + nFid + nOb) % 19 == 0) {
                                    continue;  // missing
                                }
                                const QString val =
                                    (n + 2 * nFid + channel) % 23 == 0
                                        ? QStringLiteral("null")
                                        : QString::number(
                                              ((n * 7 + nFid * 13 + nOb + channel * 5 + t) % 97) *
                                              0.125);
                                rows << QStringLiteral("(%1, %2, %3, %4, %5, %6, '%7', %8)")
                                            .arg(sybRnk)
                                            .arg(nOb)
                                            .arg(nFid)
                                            .arg(channel)
                                            .arg(t)
                                            .arg(n)
                                            .arg(dayText, val);
                                if (rows.size() == 500) {
                                    flush();
                                }
                            }
                        }
                    }
                }
            }
        }
        flush();
        db.commit();
    }

    // The rows of the view with each composition row's values read by
    // themselves and added feeder by feeder, the way the window once read
    // them.
    std::vector<TVal> FeederByFeeder(const Bounds& bounds, int divisor) {
        std::vector<TVal> rows;
        InitHours(rows, bounds);
        for (const Feeder& f : kComposition) {
            QSqlQuery q(QSqlDatabase::database(kMeter));
            q.prepare(
                QStringLiteral("select n_inter, val from buf_v_ob where syb_rnk = :s and n_ob = :o "
                               "and n_fid = :f and n_gr_ty = :g and interv = :t "
                               "and dd_mm_yyyy between :b and :e and n_inter between :bi and :ei"));
            q.bindValue(QStringLiteral(":s"), f.sybRnk);
            q.bindValue(QStringLiteral(":o"), f.nOb);
            q.bindValue(QStringLiteral(":f"), f.nFid);
            q.bindValue(QStringLiteral(":g"), f.znakPo == 1 ? 1 : 2);
            q.bindValue(QStringLiteral(":t"), bounds.typeInterval);
            q.bindValue(QStringLiteral(":b"), platform::DbDateTimeParam(bounds.periodBegin));
            q.bindValue(QStringLiteral(":e"), platform::DbDateTimeParam(bounds.periodEnd));
            q.bindValue(QStringLiteral(":bi"), bounds.BegInt());
            q.bindValue(QStringLiteral(":ei"), bounds.EndInt());
            EXPECT_TRUE(q.exec());
            IntervalValues values;
            values.Reset(bounds.BegInt(), bounds.EndInt());
            while (q.next()) {
                double v = 0;
                if (!q.value(1).isNull() && monitor::ToNumber(q.value(1), v) &&
                    std::fabs(v) < monitor::kLargestMeteringValue) {
                    values.Set(q.value(0).toInt(), v * 60 / bounds.typeInterval);
                }
            }
            AddFeeder(rows, values, f.sumZnak, divisor, bounds);
        }
        return rows;
    }

    // Refreshes the window; the problems it reports pass on.
    TMDIChild& Refresh(const Bounds& bounds) {
        if (!window) {
            window = std::make_unique<TMDIChild>(
                monitor::IndicatorInfo{kIndicator, QStringLiteral("Завод"), 2});
            window->resize(1200, 500);
        }
        window->RefreshData(bounds);
        return *window;
    }

    void ExpectSameRows(const std::vector<TVal>& got, const std::vector<TVal>& want, bool exact,
                        const std::string& what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t r = 0; r < want.size(); ++r) {
            const std::string where = what + " row " + std::to_string(r);
            ASSERT_EQ(got[r].tint, want[r].tint) << where;
            ASSERT_EQ(got[r].count, want[r].count) << where;
            ASSERT_EQ(got[r].doubled, want[r].doubled) << where;
            ASSERT_EQ(got[r].fact.has_value(), want[r].fact.has_value()) << where;
            if (want[r].fact && exact) {
                EXPECT_EQ(*got[r].fact, *want[r].fact) << where;
            } else if (want[r].fact) {
                EXPECT_NEAR(*got[r].fact, *want[r].fact,
                            1e-12 * std::max(1.0, std::fabs(*want[r].fact)))
                    << where;
            }
        }
    }

    // Every view of every day kind and interval length shows what the
    // feeders give one by one.
    void CompareEveryView(const std::vector<int>& dimentions) {
        int compared = 0;
        for (const QDate& day : {kOrdinary, kAutumn, kSpring}) {
            for (const int t : {1, 3}) {
                for (const int hour : {-1, 0, 1, 2, 3, 4, 23}) {
                    for (const int dimention : dimentions) {
                        Dimention = dimention;
                        Bounds bounds = *ComputeBounds(day, hour >= 0, std::max(hour, 0), t);
                        bounds.currentHourPicked = false;
                        const std::string what =
                            day.toString(Qt::ISODate).toStdString() + " T=" + std::to_string(t) +
                            (hour < 0 ? " day" : " hour " + std::to_string(hour)) + " unit " +
                            std::to_string(dimention);
                        TMDIChild& w = Refresh(bounds);
                        EXPECT_EQ(w.FeederCount, static_cast<int>(kComposition.size()));
                        ExpectSameRows(w.Rows, FeederByFeeder(bounds, dimention == 0 ? 1000 : 1),
                                       dimention != 0, what);
                        ++compared;
                    }
                }
            }
        }
        EXPECT_EQ(compared, 3 * 2 * 7 * static_cast<int>(dimentions.size()));
        EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    }

    bool skip = false;
    bool postgres = false;
    Sandbox box;
    MessageCapture messages;
    std::unique_ptr<TMDIChild> window;
};

TEST_P(IntervalGroupedLoading, EveryViewShowsWhatTheFeedersGiveOneByOne) {
    if (Skipped())
        GTEST_SKIP();
    CompareEveryView({1, 0});
}

// A metering server without the indexes the program expects shows the same,
// only later.
TEST_P(IntervalGroupedLoading, WithoutThePeriodIndexesTheSameIsShown) {
    if (Skipped())
        GTEST_SKIP();
    ExecSql(kMeter, QStringLiteral("drop index buf_v_ob_period"));
    ExecSql(kMeter, QStringLiteral("drop index buf_v_int_period"));
    CompareEveryView({1});
}

// Values that are no usable numbers count nowhere, and the refresh reports
// them: one too large for sums, one that is no finite number (SQLite keeps
// 'inf' as text, PostgreSQL has a NaN).
TEST_P(IntervalGroupedLoading, UnusableValuesAreLeftOutAndReported) {
    if (Skipped())
        GTEST_SKIP();
    Dimention = 1;
    const QString day = platform::DbDateTimeParam(WallClock(kOrdinary)).toString();
    ASSERT_EQ(ExecSql(kMeter, QStringLiteral("update buf_v_ob set val = 1e301 where syb_rnk = 1 "
                                             "and n_ob = 10 and n_fid = 1 and n_gr_ty = 1 "
                                             "and interv = 3 and n_inter = 101 "
                                             "and dd_mm_yyyy = '%1'")
                                  .arg(day)),
              1);
    ASSERT_EQ(
        ExecSql(kMeter, QStringLiteral("update buf_v_ob set val = '%1' where syb_rnk = 2 "
                                       "and n_ob = 20 and n_fid = 2 and n_gr_ty = 2 "
                                       "and interv = 3 and n_inter = 102 "
                                       "and dd_mm_yyyy = '%2'")
                            .arg(postgres ? QStringLiteral("NaN") : QStringLiteral("inf"), day)),
        1);
    Bounds bounds = *ComputeBounds(kOrdinary, true, 5, 3);
    bounds.currentHourPicked = false;
    try {
        Refresh(bounds);
        FAIL() << "nothing reported";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Значение вне допустимого диапазона: 1e+301")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(postgres ? QStringLiteral("nan") : QStringLiteral("inf"),
                                      Qt::CaseInsensitive))
            << e.text().toStdString();
    }
    ExpectSameRows(window->Rows, FeederByFeeder(bounds, 1), true, "unusable values");
}

INSTANTIATE_TEST_SUITE_P(Engines, IntervalGroupedLoading,
                         ::testing::Values("sqlite", "postgresql"));

}  // namespace
