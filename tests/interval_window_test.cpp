#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlDatabase>

#include "common/hour_key.h"
#include "common/u_dm.h"
#include "monitor3/Childwin.h"
#include "monitor3/u_config.h"
#include "platform/compname.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/sessions.h"
#include "platform/sql.h"
#include "platform/wall_clock.h"
#include "test_support.h"

using namespace testing_support;
using namespace interval;
using platform::ExecSql;
using platform::WallClock;

namespace {

const QString kMeter = QStringLiteral("fixture_meter");
const QString kRef = QStringLiteral("fixture_ref");

struct Feeder {
    int sybRnk;
    int nOb;
    int nFid;
    int znakPo;   // 1 receipt, -1 delivery
    int sumZnak;  // sign in the sum
};

const Feeder kA{1, 10, 1, 1, 1};
const Feeder kB{1, 10, 2, 1, 1};
const Feeder kOut{1, 10, 3, -1, -1};  // delivery, subtracted
const QDate kDay(2026, 12, 10);
const QDate kAutumn(2026, 10, 25);
const QDate kSpring(2026, 3, 29);

// Interval windows over one- and three-minute values, on SQLite and on
// PostgreSQL.
class IntervalWindow : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ClearSettings();
        QLocale::setDefault(QLocale::c());
        Dimention = 1;
        ShowRD = ShowCorridor = true;
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
        postgres = QString::fromLatin1(GetParam()) == QLatin1String("postgresql");
        if (postgres && !PgAvailable()) {
            skip = true;
            return;
        }
        const QString alias = postgres ? MakePgMetering() : MakeSqliteMetering(box);
        OpenFixtureConnection(kMeter, alias);
        const QString referencePath = MakeReferenceFile(box);
        platform::OpenSqliteFile(kRef, referencePath);
        DM = new TDM();
        LogOnDataModule(alias, referencePath);
    }

    void TearDown() override {
        window.reset();
        delete DM;
        DM = nullptr;
        platform::DropConnection(kMeter);
        platform::DropConnection(kRef);
        platform::SetProgramFolder(QString());
        ClearSettings();
    }

    bool Skipped() {
        if (skip && qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
            ADD_FAILURE() << "PostgreSQL promised but not reachable";
        }
        return skip;
    }

    void Indicator(int id, int percent, const std::vector<Feeder>& feeders) {
        ExecSql(kRef, QStringLiteral("insert into vemta_sp values (:id, 'Завод', :p, :c, 1)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("p"), percent},
                 {QStringLiteral("c"), platform::ComputerName()}});
        for (const Feeder& f : feeders) {
            ExecSql(kRef,
                    QStringLiteral("insert into vemta_sp_sostav values (:id, :s, :o, :f, :z, :sz)"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("s"), f.sybRnk},
                     {QStringLiteral("o"), f.nOb},
                     {QStringLiteral("f"), f.nFid},
                     {QStringLiteral("z"), f.znakPo},
                     {QStringLiteral("sz"), f.sumZnak}});
        }
    }

    // The value of interval `n` (of `interv` minutes) of `day`, in kWh.
    void Value(const Feeder& f, const QDate& day, int interv, int n, const QVariant& val,
               int channel = 0) {
        ExecSql(kMeter,
                QStringLiteral("insert into buf_v_ob values (:s, :o, :f, :g, :i, :n, :d, :v)"),
                {{QStringLiteral("s"), f.sybRnk},
                 {QStringLiteral("o"), f.nOb},
                 {QStringLiteral("f"), f.nFid},
                 {QStringLiteral("g"), channel != 0 ? channel : (f.znakPo == 1 ? 1 : 2)},
                 {QStringLiteral("i"), interv},
                 {QStringLiteral("n"), n},
                 {QStringLiteral("d"), platform::DbDateTimeParam(WallClock(day))},
                 {QStringLiteral("v"), val}});
    }

    // Intervals from..to with the value `kwh(n)`.
    template <class Kwh>
    void Values(const Feeder& f, const QDate& day, int interv, int from, int to, Kwh kwh) {
        QSqlDatabase db = QSqlDatabase::database(kMeter);
        db.transaction();
        for (int n = from; n <= to; ++n) {
            Value(f, day, interv, n, kwh(n));
        }
        db.commit();
    }

    void Plan(int id, const QDate& day, int hour, const QVariant& limit, const QVariant& rd) {
        ExecSql(kRef, QStringLiteral("insert into vemta_kvadrol values (:id, :d, :l, :r)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("d"), platform::DbDateTimeParam(HourKey(day, hour))},
                 {QStringLiteral("l"), limit},
                 {QStringLiteral("r"), rd}});
    }

    // Refreshes a window of indicator 1 for the view; errors pass on.
    TMDIChild& Refresh(const Bounds& bounds) {
        if (!window) {
            window =
                std::make_unique<TMDIChild>(monitor::IndicatorInfo{1, QStringLiteral("Завод"), 2});
            window->resize(1200, 500);
        }
        window->RefreshData(bounds);
        return *window;
    }

    static Bounds View(const QDate& day, bool hourView, int hour, int t) {
        Bounds b = *ComputeBounds(day, hourView, hour, t);
        b.currentHourPicked = true;
        return b;
    }

    QString Cell(int col, int row) const { return window->Grid->Cell(col, row); }

    bool skip = false;
    bool postgres = false;
    Sandbox box;
    MessageCapture messages;
    std::unique_ptr<TMDIChild> window;
};

TEST_P(IntervalWindow, HourOfThreeMinuteValuesWithSignsPlanAverageAndForecast) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {kA, kB, kOut});
    // 04:48 to 05:42 are in (intervals 97..114); kB misses 05:12-05:15 (105).
    Values(kA, kDay, 3, 97, 114, [](int) { return 1.5; });  // 30 kW
    Values(kB, kDay, 3, 97, 114, [](int n) { return n == 105 ? QVariant() : QVariant(1.0); });
    Values(kOut, kDay, 3, 97, 114, [](int) { return 0.25; });  // 5 kW, subtracted
    Plan(1, kDay, 5, 40.0, 50.0);
    Plan(1, kDay, 6, 45.0, 55.0);
    Plan(1, kDay, 7, 99.0, 99.0);  // outside the view

    TMDIChild& w = Refresh(View(kDay, true, 5, 3));
    ASSERT_EQ(w.Rows.size(), 22u);
    EXPECT_EQ(w.FeederCount, 3);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("04:54-04:57"));
    EXPECT_EQ(*w.Rows[0].fact, 45.0);
    EXPECT_EQ(w.Rows[0].count, 3);
    EXPECT_EQ(*w.Rows[0].ppp, 40.0);
    EXPECT_EQ(*w.Rows[0].rd, 50.0);
    EXPECT_EQ(*w.Rows[2].ppp, 45.0);   // 05:00-05:03 belongs to the hour keyed 06:00
    EXPECT_EQ(*w.Rows[6].fact, 25.0);  // 05:12-05:15 without kB
    EXPECT_EQ(w.Rows[6].count, 2);

    EXPECT_EQ(Cell(1, 1), QStringLiteral("45"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("40"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("12.5"));
    EXPECT_EQ(Cell(1, 4), QStringLiteral("50"));
    EXPECT_EQ(Cell(7, 1), QString());  // incomplete: not shown
    EXPECT_EQ(Cell(7, 2), QStringLiteral("45"));
    EXPECT_EQ(Cell(17, 1), QString());  // 05:42-05:45 not in yet

    // 13 complete intervals of 45 kW and the partial 25 kW in the average.
    EXPECT_EQ(w.LastIndex, 15);
    EXPECT_EQ(w.MissingCount, 7);
    EXPECT_DOUBLE_EQ(*w.AvgPower, (13 * 45.0 + 25.0) / 14);
    EXPECT_DOUBLE_EQ(w.SumPower, 13 * 45.0 / 20);
    EXPECT_EQ(w.Status, kUnder);  // below 44.1
    EXPECT_EQ(w.e_avg_power->text(), QStringLiteral("44"));
    EXPECT_NEAR(*w.ForecastMax, (45.9 - 29.25) / 7 * 20, 1e-9);
    EXPECT_EQ(w.e_prognoz_max->text(), QStringLiteral("48"));
    EXPECT_EQ(w.e_prognoz_min->text(), QStringLiteral("42"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Средняя мощность, КВт"));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("=< Прогноз, КВт <="));

    EXPECT_FALSE(w.p_Status->isVisibleTo(&w));
    EXPECT_TRUE(w.ShowStatus());
    EXPECT_EQ(w.p_Status->text(), QStringLiteral("Недобор"));
    EXPECT_TRUE(w.p_Status->isVisibleTo(&w));

    // Another hour than the current one: no forecast.
    Bounds other = View(kDay, true, 5, 3);
    other.currentHourPicked = false;
    Refresh(other);
    EXPECT_TRUE(w.e_prognoz_max->text().isEmpty());
    EXPECT_EQ(w.Status, kUnder);
    // The refresh hides the status panel until the alarm shows it again.
    EXPECT_FALSE(w.p_Status->isVisibleTo(&w));
}

TEST_P(IntervalWindow, DayViewOfTheClockChangeDays) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {kA});
    // Interval n holds n kWh: 20n kW in three minutes.
    const auto numbered = [](int n) { return static_cast<double>(n); };
    Values(kA, kAutumn, 3, 1, 500, numbered);
    Values(kA, kSpring, 3, 1, 460, numbered);
    Value(kA, kSpring, 3, 470, 1000.0);  // beyond the spring day's 460 intervals

    TMDIChild& w = Refresh(View(kAutumn, false, 0, 3));
    ASSERT_EQ(w.Rows.size(), 480u);
    EXPECT_EQ(*w.Rows[39].fact, 20 * 40.0);
    EXPECT_EQ(*w.Rows[40].fact, 20 * (41.0 + 61.0));  // both passes of 02:00-02:03
    EXPECT_EQ(w.Rows[40].count, 2);
    EXPECT_EQ(w.Rows[40].doubled, 1);
    EXPECT_EQ(*w.Rows[59].fact, 20 * (60.0 + 80.0));
    EXPECT_EQ(w.Rows[60].label, QStringLiteral("03:00-03:03"));
    EXPECT_EQ(*w.Rows[60].fact, 20 * 81.0);
    EXPECT_EQ(*w.Rows[479].fact, 20 * 500.0);
    EXPECT_EQ(w.MissingCount, 0);  // the doubled rows are complete with two values

    Refresh(View(kSpring, false, 0, 3));
    ASSERT_EQ(w.Rows.size(), 480u);
    EXPECT_EQ(*w.Rows[39].fact, 20 * 40.0);
    for (int i = 40; i < 60; ++i) {
        EXPECT_FALSE(w.Rows[static_cast<size_t>(i)].fact) << i;
        EXPECT_EQ(w.Rows[static_cast<size_t>(i)].doubled, 1) << i;
    }
    EXPECT_EQ(*w.Rows[60].fact, 20 * 41.0);
    EXPECT_EQ(*w.Rows[479].fact, 20 * 460.0);
    EXPECT_EQ(w.MissingCount, 20);
    EXPECT_EQ(w.LastIndex, 479);

    // The spring hour 02:00-03:00 has no usable row.
    Plan(1, kSpring, 3, 50.0, 50.0);
    Refresh(View(kSpring, true, 2, 3));
    EXPECT_EQ(w.LastIndex, -1);
    EXPECT_EQ(w.Status, kNoStatus);
    EXPECT_TRUE(w.e_avg_power->text().isEmpty());
    EXPECT_TRUE(w.e_prognoz_max->text().isEmpty());
}

TEST_P(IntervalWindow, OneMinuteValuesAndTheUnit) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {kA});
    Values(kA, kDay, 1, 1, 60, [](int) { return 0.5; });  // 30 kW a minute
    Values(kA, kDay, 3, 1, 20, [](int) { return 1.5; });  // 30 kW, another length
    Dimention = 0;
    DimFact = 2;
    TMDIChild& w = Refresh(View(kDay, true, 0, 1));
    ASSERT_EQ(w.Rows.size(), 60u);
    for (const TVal& row : w.Rows) {
        EXPECT_DOUBLE_EQ(*row.fact, 0.03);
        EXPECT_EQ(row.count, 1);
    }
    EXPECT_EQ(Cell(1, 1), QStringLiteral("0.03"));
    EXPECT_EQ(Cell(60, 0), QStringLiteral("00:59-01:00"));
    EXPECT_EQ(w.Grid->Cell(0, 1), QStringLiteral("Факт, МВт"));
}

TEST_P(IntervalWindow, BadRowsAreLeftOutNeverShownInAnotherRow) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {kA});
    Values(kA, kDay, 3, 1, 20, [](int n) { return n == 4 ? QVariant() : QVariant(0.5); });
    Value(kA, kDay, 3, 0, 7.0);  // before the first interval of a day
    Value(kA, kDay, 3, -5, 7.0);
    Value(kA, kDay, 3, 9999, 7.0);  // beyond the last
    Value(kA, kDay, 1, 21, 7.0);    // one-minute value while three-minute ones are shown
    Value(kA, kDay.addDays(1), 3, 5, 7.0);
    Value(kA, kDay, 3, 21, 7.0, 2);  // the other channel
    TMDIChild& w = Refresh(View(kDay, false, 0, 3));
    for (size_t i = 0; i < w.Rows.size(); ++i) {
        const TVal& row = w.Rows[i];
        if (i < 20 && i != 3) {
            EXPECT_EQ(*row.fact, 10.0) << i;
            EXPECT_EQ(row.count, 1) << i;
        } else {
            EXPECT_FALSE(row.fact) << i;  // a Null value is no value
            EXPECT_EQ(row.count, 0) << i;
        }
    }
    EXPECT_EQ(w.LastIndex, 19);
}

TEST_P(IntervalWindow, ValueThatIsNoNumberIsReportedAndLeftOut) {
    if (Skipped())
        GTEST_SKIP();
    if (postgres) {
        GTEST_SKIP() << "the server's value column holds numbers only";
    }
    Indicator(1, 2, {kA});
    Values(kA, kDay, 3, 1, 3, [](int) { return 0.5; });
    ExecSql(kMeter, QStringLiteral("update buf_v_ob set val = 'abc' where n_inter = 2"));
    ExecSql(kMeter, QStringLiteral("update buf_v_ob set val = 9e999 where n_inter = 3"));  // inf
    Value(kA, kDay, 3, 4, 1e301);  // finite, but sums of such would not be
    try {
        Refresh(View(kDay, true, 0, 3));
        FAIL() << "no error";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("abc"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("Значение вне допустимого диапазона")));
    }
    // What could be read is shown; the bad value counts nowhere (not as 0).
    EXPECT_EQ(*window->Rows[0].fact, 10.0);
    EXPECT_FALSE(window->Rows[1].fact);
    EXPECT_FALSE(window->Rows[2].fact);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("10"));
    EXPECT_EQ(Cell(2, 1), QString());
    EXPECT_EQ(Cell(3, 1), QString());
    EXPECT_FALSE(window->Rows[3].fact);
}

TEST_P(IntervalWindow, WithoutFeedersOrIntervalTypeNothingIsRead) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {});
    Plan(1, kAutumn, 3, 40.0, 50.0);
    TMDIChild& w = Refresh(View(kAutumn, true, 2, 3));
    EXPECT_EQ(w.FeederCount, 0);
    ASSERT_EQ(w.Rows.size(), 22u);
    for (const TVal& row : w.Rows) {
        EXPECT_FALSE(row.fact);
        EXPECT_EQ(row.doubled, 0);
    }
    EXPECT_EQ(*w.Rows[2].ppp, 40.0);  // the plan is read all the same
    Bounds none = View(kDay, true, 5, 3);
    none.typeInterval = 0;
    Refresh(none);
    EXPECT_TRUE(w.Rows.empty());
    EXPECT_EQ(w.Status, kNoStatus);
}

INSTANTIATE_TEST_SUITE_P(Engines, IntervalWindow, ::testing::Values("sqlite", "postgresql"));

}  // namespace
