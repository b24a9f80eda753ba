/*
 * Drives the interval monitor's window, TMDIChild, against real metering and reference databases.
 * The fixture writes indicators, feeder compositions, interval values and hourly plans;
 * RefreshData then reads them for a Bounds view. The tests check the rows, table cells, chart
 * series, the computed average, forecast and status, and the colours and layout. IntervalSums
 * cross-checks every view against rows built feeder by feeder with InitHours and AddFeeder. All
 * fixtures run on SQLite and on PostgreSQL, skipping PostgreSQL when it is not reachable.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>

#include "common/core/hour_key.h"
#include "common/u_dm.h"
#include "interval/Childwin.h"
#include "interval/core/u_config.h"
#include "monitor_shared/core/row_values.h"
#include "platform/chart.h"
#include "platform/core/colors.h"
#include "platform/core/compname.h"
#include "platform/core/errors.h"
#include "platform/core/process.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support.h"

using namespace common;

using namespace testing_support;
using namespace interval;
using platform::ExecSql;
using platform::WallClock;

namespace {

// Session names of the metering database and of the reference file.
const QString kMeter = QStringLiteral("fixture_meter");
const QString kRef = QStringLiteral("fixture_ref");

struct Feeder {
    int sybRnk;
    int nOb;
    int nFid;
    int znakPo;   // 1 receipt, -1 delivery
    int sumZnak;  // sign in the sum
};

// kA and kB are receipts read on channel 1; kOut is read on channel 2 and subtracted.
const Feeder kA{1, 10, 1, 1, 1};
const Feeder kB{1, 10, 2, 1, 1};
const Feeder kOut{1, 10, 3, -1, -1};  // delivery, subtracted
const QDate kDay(2026, 12, 10);
const QDate kAutumn(2026, 10, 25);
const QDate kSpring(2026, 3, 29);

// The window as the tests see it: the colours of a table cell as drawn.
class ShownWindow : public TMDIChild {
  public:
    using TMDIChild::TMDIChild;
    // CellColorsOf gets a white background and black text as defaults, so a cell that is not
    // highlighted reports those.
    monitor::CellColors ColorsOf(int col, int row) const {
        return CellColorsOf(col, row, Grid->Cell(col, row), {Qt::white, Qt::black});
    }
};

// Interval windows over one- and three-minute values, on SQLite and on
// PostgreSQL.
class IntervalWindow : public ::testing::TestWithParam<const char*> {
  protected:
    // The C locale makes numbers in cells and titles use a point. Dimention 1 with ShowRD and
    // ShowCorridor on are the settings the tests assume unless they change them.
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
        // Creates DM and logs it on to the metering alias and the reference file before any window
        // is built.
        DM = new TDM();
        LogOnDataModule(alias, referencePath);
    }

    void TearDown() override {
        // The window is destroyed first, while DM still exists, and only then DM.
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

    // Registers indicator id with its allowed percent under this computer's name and lists its
    // feeders in vemta_sp_sostav.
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
        // The channel n_gr_ty defaults from the feeder's direction, 1 for receipts and 2
        // otherwise; an explicit channel overrides it.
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
        // Writes the whole range in one transaction.
        QSqlDatabase db = QSqlDatabase::database(kMeter);
        db.transaction();
        for (int n = from; n <= to; ++n) {
            Value(f, day, interv, n, kwh(n));
        }
        db.commit();
    }

    // Plans are keyed by HourKey of the day and hour, the key that row ends are mapped to.
    void Plan(int id, const QDate& day, int hour, const QVariant& limit, const QVariant& rd) {
        ExecSql(kRef, QStringLiteral("insert into vemta_kvadrol values (:id, :d, :l, :r)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("d"), platform::DbDateTimeParam(HourKey(day, hour))},
                 {QStringLiteral("l"), limit},
                 {QStringLiteral("r"), rd}});
    }

    // Refreshes a window of indicator 1 for the view; errors pass on.
    TMDIChild& Refresh(const Bounds& bounds) {
        // The window is built on first use with the value allowPercent has then, so a test must
        // set allowPercent before its first refresh. Later refreshes reuse the same window.
        if (!window) {
            window = std::make_unique<ShownWindow>(
                monitor::IndicatorInfo{1, QStringLiteral("Завод"), allowPercent});
            window->resize(1200, 500);
        }
        window->RefreshData(bounds);
        return *window;
    }

    static Bounds View(const QDate& day, bool hourView, int hour, int t) {
        Bounds b = *ComputeBounds(day, hourView, hour, t);
        // currentHourPicked is set for every view here; the forecast is shown only when it is set.
        b.currentHourPicked = true;
        return b;
    }

    QString Cell(int col, int row) const { return window->Grid->Cell(col, row); }
    const platform::ChartSeries& Series(int index) const {
        return window->Chart->Model().Series(index);
    }
    monitor::CellColors Colors(int col, int row) const { return window->ColorsOf(col, row); }
    // Which points of a series are null.
    std::vector<bool> Nulls(int series) const {
        std::vector<bool> nulls;
        for (int i = 0; i < Series(series).PointCount(); ++i) {
            nulls.push_back(Series(series).Point(i).IsNull());
        }
        return nulls;
    }

    bool skip = false;
    double allowPercent = 2;
    bool postgres = false;
    Sandbox box;
    MessageCapture messages;
    std::unique_ptr<ShownWindow> window;
};

// Receipts of 30 and 20 kW less the 5 kW delivery give 45 kW. The view's rows are tints 99 to 120,
// so values 97 to 114 fill rows 0 to 15, and row 6 (tint 105) lacks kB, giving 25 kW from 2 of 3
// feeders. Table rows 1 to 4 are fact, ppp, the deviation and rd, and 12.5 is (45 − 40) / 40 in
// percent.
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
    // ForecastMax is (45.9 − 29.25) / 7 missing intervals × 20 ≈ 47.6, shown rounded as 48, just
    // as the average 43.57 shows as 44.
    EXPECT_NEAR(*w.ForecastMax, (45.9 - 29.25) / 7 * 20, 1e-9);
    EXPECT_EQ(w.e_prognoz_max->text(), QStringLiteral("48"));
    EXPECT_EQ(w.e_prognoz_min->text(), QStringLiteral("42"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Средняя мощность, КВт"));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("=< Прогноз, КВт <="));

    // After a refresh the panel is hidden; ShowStatus puts the status text in it, shows it and
    // returns true.
    EXPECT_FALSE(w.p_Status->isVisibleTo(&w));
    EXPECT_TRUE(w.ShowStatus());
    EXPECT_EQ(w.p_Status->text(), QStringLiteral("Недобор"));
    EXPECT_TRUE(w.p_Status->isVisibleTo(&w));

    // Another hour than the current one: no forecast.
    Bounds other = View(kDay, true, 5, 3);
    // Without currentHourPicked the forecast fields are emptied, but the status is still computed.
    other.currentHourPicked = false;
    Refresh(other);
    EXPECT_TRUE(w.e_prognoz_max->text().isEmpty());
    EXPECT_EQ(w.Status, kUnder);
    // The refresh hides the status panel until the alarm shows it again.
    EXPECT_FALSE(w.p_Status->isVisibleTo(&w));
}

// Autumn has 500 three-minute intervals: row 40 (02:00-02:03) sums both passes 41 and 61, row 60
// reads 81 and row 479 reads 500. Spring has 460, so value 470 belongs to no row. Spring rows 40
// to 59 are empty, marked doubled and counted as missing.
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
    // In the spring hour view the two leading rows have values but belong to the hour before, and
    // the hour's own rows all fall in the missing hour. So there is no last index, no status and
    // no figures.
    Refresh(View(kSpring, true, 2, 3));
    EXPECT_EQ(w.LastIndex, -1);
    EXPECT_EQ(w.Status, kNoStatus);
    EXPECT_TRUE(w.e_avg_power->text().isEmpty());
    EXPECT_TRUE(w.e_prognoz_max->text().isEmpty());
}

// 0.5 kWh a minute is 30 kW, and Dimention 0 divides it by 1000 to 0.03. The three-minute values
// of the same hour must not enter the one-minute rows.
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

// 0.5 kWh in three minutes is 10 kW in rows 0 to 19, and row 3 holds a Null. Rows written with a
// number before 1 or past the day's intervals, of the other length, of the next day or on channel
// 2 (kA reads channel 1) must land in no row, so rows from 20 on stay empty.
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
    // SQLite keeps 'abc' as text in the value column, which a PostgreSQL numeric column would
    // refuse.
    ExecSql(kMeter, QStringLiteral("update buf_v_ob set val = 'abc' where n_inter = 2"));
    ExecSql(kMeter, QStringLiteral("update buf_v_ob set val = 9e999 where n_inter = 3"));  // inf
    Value(kA, kDay, 3, 4, 1e301);  // finite, but sums of such would not be
    // The refresh throws after filling the rows, so the window still holds what could be read.
    try {
        Refresh(View(kDay, true, 0, 3));
        FAIL() << "no error";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("abc"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("по модулю оно не меньше 1e+300")));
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

// With no feeders nothing is read, and even the doubled hour's rows keep doubled 0, while the plan
// still comes in. A view with typeInterval 0 gets no rows at all and no status.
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

// ---- display ---------------------------------------------------------------

const int kFact = 0x008000;
// Colours in the integer form that platform::ColorFromWin converts; the tests compare drawn
// colours with ColorFromWin of these.
const int kIncomplete = 0x8080FF;
const int kAvg = 0x00FF00;
const int kPerebor = 0x0000FF;
const int kHalfPerebor = 0xFF0000;

// Sets the global colour settings the window draws with to distinct known values.
void DisplayColours() {
    ColorFact = kFact;
    ColorIncomplete = kIncomplete;
    ColorAVG = kAvg;
    ColorPPP = 0x0000FF;
    ColorCor = 0xFF0000;
    ColorRD = 0xFF00FF;
    ColorPerebor = kPerebor;
    ColorHalfPerebor = kHalfPerebor;
}

// The grid has a label column plus one per row, 23 for 22 rows. With no values the fact and
// average series hold only nulls, and the left axis is fixed at 0 to 0.
TEST_P(IntervalWindow, WithoutValuesTheTableIsEmptyAndTheAxisAtZero) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {kA});
    TMDIChild& w = Refresh(View(kDay, true, 5, 3));
    ASSERT_EQ(w.Grid->ColCount(), 23);
    EXPECT_EQ(Cell(0, 0), QString());  // the corner stays empty
    for (int c = 1; c <= 22; ++c) {
        EXPECT_EQ(Cell(c, 1), QString()) << c;
        EXPECT_EQ(Cell(c, 2), QString()) << c;
        EXPECT_EQ(Cell(c, 3), QString()) << c;
    }
    EXPECT_EQ(Nulls(0), std::vector<bool>(22, true));
    EXPECT_EQ(Nulls(6), std::vector<bool>(22, true));
    EXPECT_EQ(w.LastIndex, -1);
    EXPECT_EQ(w.Grid->LeftCol(), 1);
    EXPECT_EQ(w.Chart->Model().LeftAxis().Minimum(), 0.0);
    EXPECT_EQ(w.Chart->Model().LeftAxis().Maximum(), 0.0);
    EXPECT_FALSE(w.Chart->Model().LeftAxis().Automatic());
    // Every series carries the labels of the intervals.
    EXPECT_EQ(Series(5).Point(0).label, QStringLiteral("04:54-04:57"));
    EXPECT_EQ(w.Chart->Model().Label(21), QStringLiteral("05:57-06:00"));

    // With a plan the axis takes the corridor (and the contract volume).
    Plan(1, kDay, 6, 100.0, 120.0);
    // The plan of hour 6 (100 and rd 120) widens the axis from 98, 2 % below the plan, up to 120.
    Refresh(View(kDay, true, 5, 3));
    EXPECT_EQ(w.Chart->Model().LeftAxis().Minimum(), 98.0);
    EXPECT_EQ(w.Chart->Model().LeftAxis().Maximum(), 120.0);
}

// kA and kB give 1 kWh each, 40 kW, but interval 2 has only kA's value. Without DrawFullHour the
// incomplete interval is blank in every row and null on the chart. With it, 20 kW shows with a
// deviation of −50 % in the incomplete colour.
TEST_P(IntervalWindow, IntervalsWithFewerValuesThanFeedersAreShownOnlyWithIncompleteData) {
    if (Skipped())
        GTEST_SKIP();
    DisplayColours();
    Indicator(1, 2, {kA, kB});
    Values(kA, kDay, 3, 1, 3, [](int) { return 1.0; });
    Values(kB, kDay, 3, 1, 3, [](int n) { return n == 2 ? QVariant() : QVariant(1.0); });
    Plan(1, kDay, 1, 40.0, 40.0);

    TMDIChild& w = Refresh(View(kDay, true, 0, 3));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("40"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("0"));
    EXPECT_EQ(Cell(2, 1), QString());
    EXPECT_EQ(Cell(2, 3), QString());
    EXPECT_EQ(Cell(2, 2), QStringLiteral("40"));
    EXPECT_EQ(Nulls(0).at(1), true);
    EXPECT_EQ(Series(0).Point(0).color, platform::ColorFromWin(kFact));

    DrawFullHour = true;
    Refresh(View(kDay, true, 0, 3));
    EXPECT_EQ(Cell(2, 1), QStringLiteral("20"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("-50"));
    ASSERT_FALSE(Series(0).Point(1).IsNull());
    EXPECT_EQ(*Series(0).Point(1).value, 20.0);
    EXPECT_EQ(Series(0).Point(1).color, platform::ColorFromWin(kIncomplete));
    EXPECT_EQ(Series(0).Point(2).color, platform::ColorFromWin(kFact));
    // The average line: the running averages of the usable intervals.
    EXPECT_EQ(*Series(6).Point(0).value, 40.0);
    // 30 is (40 + 20) / 2, so the partial interval enters the running average. The fourth interval
    // has no value, so the line ends there.
    EXPECT_EQ(*Series(6).Point(1).value, 30.0);
    EXPECT_EQ(Series(6).Point(1).color, platform::ColorFromWin(kAvg));
    EXPECT_TRUE(Series(6).Point(3).IsNull());
    EXPECT_EQ(w.LastIndex, 2);
}

// A doubled row needs two values per feeder. Row 2 (tint 41) has 41 but not 61, so it is
// incomplete. Row 3 has 42 and 62, 2 kWh in three minutes, which is 40 kW.
TEST_P(IntervalWindow, DoubledIntervalsOfTheAutumnDayAreCompleteWithTwoValuesPerFeeder) {
    if (Skipped())
        GTEST_SKIP();
    DisplayColours();
    Indicator(1, 2, {kA});
    // Rows 2 and 3 of the hour 02:00-03:00 are intervals 41 and 42; their
    // second passes are 61 and 62.
    Value(kA, kAutumn, 3, 41, 1.0);  // one value of two
    Value(kA, kAutumn, 3, 42, 1.0);
    Value(kA, kAutumn, 3, 62, 1.0);
    TMDIChild& w = Refresh(View(kAutumn, true, 2, 3));
    ASSERT_EQ(w.Rows[2].doubled, 1);
    EXPECT_EQ(Cell(3, 1), QString());
    EXPECT_TRUE(Series(0).Point(2).IsNull());
    EXPECT_EQ(Cell(4, 1), QStringLiteral("40"));
    EXPECT_EQ(Series(0).Point(3).color, platform::ColorFromWin(kFact));

    DrawFullHour = true;
    Refresh(View(kAutumn, true, 2, 3));
    EXPECT_EQ(Cell(3, 1), QStringLiteral("20"));
    EXPECT_EQ(Series(0).Point(2).color, platform::ColorFromWin(kIncomplete));
    EXPECT_EQ(Series(0).Point(3).color, platform::ColorFromWin(kFact));
}

// 2.5 kWh is 50 kW, and only the plan keyed 02:00 exists, so rows 0 and 1, ending by 01:00, have
// no plan. Series 1 to 4 are ppp, the corridor 2 % below and above (49 and 51) and rd, and the
// grid has five rows while rd is shown.
TEST_P(IntervalWindow, PlanCorridorAndContractVolumeFollowTheirSwitches) {
    if (Skipped())
        GTEST_SKIP();
    DisplayColours();
    Indicator(1, 2, {kA});
    Values(kA, kDay, 3, 1, 40, [](int) { return 2.5; });  // 50 kW
    Plan(1, kDay, 2, 50.0, 60.0);                         // the hour 01:00-02:00 only

    TMDIChild& w = Refresh(View(kDay, true, 1, 3));  // 00:54 to 02:00: 22 rows
    // The two intervals of the hour before have no plan.
    EXPECT_EQ(Cell(1, 2), QString());
    EXPECT_EQ(Cell(1, 4), QString());
    for (int s : {1, 2, 3, 4}) {
        EXPECT_TRUE(Series(s).Point(0).IsNull()) << s;
        EXPECT_EQ(Series(s).Point(0).label, QStringLiteral("00:54-00:57")) << s;
    }
    EXPECT_EQ(Cell(3, 2), QStringLiteral("50"));
    EXPECT_EQ(Cell(3, 4), QStringLiteral("60"));
    EXPECT_EQ(*Series(1).Point(2).value, 50.0);
    EXPECT_EQ(*Series(2).Point(2).value, 49.0);
    EXPECT_EQ(*Series(3).Point(2).value, 51.0);
    EXPECT_EQ(*Series(4).Point(2).value, 60.0);
    EXPECT_EQ(w.Grid->RowCount(), 5);
    EXPECT_EQ(Series(2).Title(), QStringLiteral("-2%"));

    // Switching off the corridor and rd empties series 2 to 4 and drops the rd row. The corridor's
    // legend entries follow ShowCorridorInLegend, and series 0 never has one.
    ShowCorridor = false;
    ShowCorridorInLegend = true;
    ShowRD = false;
    Refresh(View(kDay, true, 1, 3));
    w.SetLegendTitles();
    EXPECT_EQ(Nulls(2), std::vector<bool>(22, true));
    EXPECT_EQ(Nulls(3), std::vector<bool>(22, true));
    EXPECT_TRUE(Series(2).ShownInLegend());  // the legend follows its own switch
    EXPECT_EQ(Nulls(4), std::vector<bool>(22, true));
    EXPECT_TRUE(Series(4).ShownInLegend());  // the contract volume keeps its entry
    EXPECT_FALSE(Series(0).ShownInLegend());
    EXPECT_EQ(w.Grid->RowCount(), 4);
    EXPECT_EQ(Cell(3, 4), QString());
    EXPECT_EQ(*Series(1).Point(2).value, 50.0);
    // Neither the corridor nor the contract volume widen the axis now.
    EXPECT_EQ(w.Chart->Model().LeftAxis().Maximum(), 50.0);
    EXPECT_EQ(w.Chart->Model().LeftAxis().Minimum(), 50.0);
    ShowCorridorInLegend = false;
    w.SetLegendTitles();
    EXPECT_FALSE(Series(2).ShownInLegend());
    EXPECT_FALSE(Series(3).ShownInLegend());
}

// 100 kW against a plan of 50 deviates by 100 %, beyond the limit. In hour views of hours 1 to 23
// the first two columns are the intervals of the hour before, drawn aqua in every row. Hour 0 and
// day views have no such columns, so there only the deviation row is highlighted.
TEST_P(IntervalWindow, TheHourBeforeIsAquaInTheHourViewsOfHoursOneToTwentyThree) {
    if (Skipped())
        GTEST_SKIP();
    DisplayColours();
    Indicator(1, 2, {kA});
    Values(kA, kDay, 3, 1, 480, [](int) { return 5.0; });  // 100 kW, far beyond the plan
    for (int h = 1; h <= 24; ++h) {
        Plan(1, kDay, h, 50.0, 50.0);
    }
    const monitor::CellColors aqua{QColor(0x00, 0xFF, 0xFF), Qt::black};
    const monitor::CellColors beyond{platform::ColorFromWin(kPerebor), Qt::white};
    struct Case {
        bool hourView;
        int hour;
        bool hourBefore;
    };
    for (const Case& c : {Case{true, 1, true}, Case{true, 5, true}, Case{true, 23, true},
                          Case{true, 0, false}, Case{false, 5, false}, Case{false, 0, false}}) {
        SCOPED_TRACE(c.hour);
        SCOPED_TRACE(c.hourView);
        Refresh(View(kDay, c.hourView, c.hour, 3));
        ASSERT_EQ(Cell(1, 3), QStringLiteral("100"));
        for (int col : {1, 2}) {
            for (int row : {1, 2, 3, 4}) {
                const monitor::CellColors colors = Colors(col, row);
                const monitor::CellColors expected =
                    c.hourBefore ? aqua
                                 : (row == 3 ? beyond : monitor::CellColors{Qt::white, Qt::black});
                EXPECT_EQ(colors.background, expected.background) << col << " " << row;
                EXPECT_EQ(colors.text, expected.text) << col << " " << row;
            }
        }
        EXPECT_EQ(Colors(3, 3).background, beyond.background);
        EXPECT_EQ(Colors(3, 1).background, QColor(Qt::white));
        EXPECT_EQ(Colors(1, 0).background, QColor(Qt::white));  // the labels are not coloured
    }
}

// 5.125 kWh in three minutes is 102.5 kW. With 2 % allowed, 2.5 % is beyond the limit and 1.5 %
// beyond its half of 1 %. 1 % itself is not highlighted, so the half limit must be exceeded, not
// just reached.
TEST_P(IntervalWindow, DeviationsBeyondTheAllowedPercentOrItsHalfAreHighlighted) {
    if (Skipped())
        GTEST_SKIP();
    DisplayColours();
    Indicator(1, 2, {kA});
    // 102.5, 101.5 and 101 kW against a plan of 100; the fourth interval has no value.
    const double kwh[] = {5.125, 5.075, 5.05};
    Values(kA, kDay, 3, 1, 3, [&kwh](int n) { return kwh[n - 1]; });
    Plan(1, kDay, 1, 100.0, 100.0);
    Refresh(View(kDay, false, 0, 3));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("2.5"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("1.5"));
    EXPECT_EQ(Cell(3, 3), QStringLiteral("1"));
    EXPECT_EQ(Cell(4, 3), QString());
    EXPECT_EQ(Colors(1, 3).background, platform::ColorFromWin(kPerebor));
    EXPECT_EQ(Colors(1, 3).text, QColor(Qt::white));
    EXPECT_EQ(Colors(2, 3).background, platform::ColorFromWin(kHalfPerebor));
    EXPECT_EQ(Colors(2, 3).text, QColor(Qt::white));
    EXPECT_EQ(Colors(3, 3).background, QColor(Qt::white));
    EXPECT_EQ(Colors(3, 3).text, QColor(Qt::black));
    EXPECT_EQ(Colors(4, 3).background, QColor(Qt::white));
    EXPECT_EQ(Colors(1, 1).background, QColor(Qt::white));  // only the deviation row
}

// The percent in titles follows the default QLocale, a point in the C locale and a comma in the
// Russian one. The locale is set back at once so that later checks keep the point.
TEST_P(IntervalWindow, TitlesCarryTheAllowedPercentWithTheLocalesSeparator) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {kA});
    allowPercent = 2.5;
    TMDIChild& w = Refresh(View(kDay, true, 5, 3));
    EXPECT_EQ(w.Grid->Cell(0, 3), QStringLiteral("Откл., 2.5%"));
    EXPECT_EQ(Series(2).Title(), QStringLiteral("-2.5%"));
    EXPECT_EQ(Series(3).Title(), QStringLiteral("+2.5%"));
    EXPECT_EQ(w.Grid->Cell(0, 1), QStringLiteral("Факт, КВт"));
    EXPECT_EQ(w.Grid->Cell(0, 2), QStringLiteral("ППП, КВт"));
    EXPECT_EQ(w.Grid->Cell(0, 4), QStringLiteral("РД, КВт"));
    EXPECT_EQ(w.Chart->Model().LeftAxis().Title(), QStringLiteral("Мощность, КВт"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Refresh(View(kDay, true, 5, 3));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(w.Grid->Cell(0, 3), QStringLiteral("Откл., 2,5%"));
    EXPECT_EQ(Series(3).Title(), QStringLiteral("+2,5%"));
}

// There are seven series: 0 carries the fact points with their own colours, 1 to 4 are ppp, the
// two corridor lines and rd, 5 has the fact's title and colour, and 6 is the average. Stairs
// applies to 0 to 3 and Stairs_avg to 6; Marks applies to 0 and Marks_avg to 6.
TEST_P(IntervalWindow, SeriesColoursStairsMarksAndLegendOfPowerAndAverageApart) {
    if (Skipped())
        GTEST_SKIP();
    DisplayColours();
    Indicator(1, 2, {kA});
    TMDIChild& w = Refresh(View(kDay, true, 5, 3));
    ASSERT_EQ(w.Chart->Model().SeriesCount(), 7);
    EXPECT_EQ(Series(6).Title(), QStringLiteral("Средняя мощность"));
    EXPECT_EQ(Series(5).Color(), platform::ColorFromWin(kFact));
    EXPECT_EQ(Series(6).Color(), platform::ColorFromWin(kAvg));
    EXPECT_EQ(Series(0).Color(), QColor(0x00, 0x80, 0x00));  // its points carry the colours
    EXPECT_EQ(Series(1).Color(), platform::ColorFromWin(ColorPPP));
    EXPECT_EQ(Series(3).Color(), platform::ColorFromWin(ColorCor));
    EXPECT_EQ(Series(4).Color(), platform::ColorFromWin(ColorRD));

    Stairs = true;
    Marks = false;
    Stairs_avg = false;
    Marks_avg = true;
    w.SetStairs();
    w.SetMarks();
    for (int s : {0, 1, 2, 3}) {
        EXPECT_TRUE(Series(s).Stairs()) << s;
        EXPECT_TRUE(Series(s).InvertedStairs()) << s;
    }
    EXPECT_FALSE(Series(4).Stairs());
    EXPECT_FALSE(Series(6).Stairs());
    EXPECT_FALSE(Series(0).MarksVisible());
    EXPECT_TRUE(Series(6).MarksVisible());
    Stairs = false;
    Stairs_avg = true;
    Marks = true;
    Marks_avg = false;
    w.SetStairs();
    w.SetMarks();
    EXPECT_FALSE(Series(0).Stairs());
    EXPECT_TRUE(Series(6).Stairs());
    EXPECT_TRUE(Series(6).InvertedStairs());
    EXPECT_TRUE(Series(0).MarksVisible());
    EXPECT_FALSE(Series(6).MarksVisible());

    FullLegendName = false;
    w.SetLegendTitles();
    EXPECT_EQ(Series(5).Title(), QStringLiteral("Факт"));
    EXPECT_EQ(Series(1).Title(), QStringLiteral("ППП"));
    EXPECT_EQ(Series(4).Title(), QStringLiteral("РД"));
    FullLegendName = true;
    w.SetLegendTitles();
    EXPECT_EQ(Series(5).Title(), QStringLiteral("Объем фактического потребления"));
    EXPECT_EQ(Series(6).Title(), QStringLiteral("Средняя мощность"));
}

// ShowStatus swaps the panel's two colours on every call, even when there is no status to show. A
// new window starts so that its first call gives white text on red.
TEST_P(IntervalWindow, StatusPanelBlinksWhiteOnRedThenRedOnWhite) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {kA});
    TMDIChild& w = Refresh(View(kDay, true, 5, 3));
    auto colours = [&w] {
        const QPalette p = w.p_Status->palette();
        return std::pair{p.color(QPalette::Window), p.color(QPalette::WindowText)};
    };
    const std::pair whiteOnRed{QColor(Qt::red), QColor(Qt::white)};
    const std::pair redOnWhite{QColor(Qt::white), QColor(Qt::red)};
    w.Status = kNoStatus;
    EXPECT_FALSE(w.ShowStatus());
    EXPECT_FALSE(w.p_Status->isVisibleTo(&w));
    EXPECT_EQ(colours(), whiteOnRed);  // swapped all the same
    w.Status = kOver;
    EXPECT_TRUE(w.ShowStatus());
    EXPECT_TRUE(w.p_Status->isVisibleTo(&w));
    EXPECT_EQ(w.p_Status->text(), QStringLiteral("Перебор"));
    EXPECT_EQ(colours(), redOnWhite);
    EXPECT_TRUE(w.ShowStatus());
    EXPECT_EQ(colours(), whiteOnRed);
    w.Status = kUnder;
    EXPECT_TRUE(w.ShowStatus());
    EXPECT_EQ(w.p_Status->text(), QStringLiteral("Недобор"));
    EXPECT_EQ(colours(), redOnWhite);

    // A new window: its first call gives white text on red.
    ShownWindow fresh(monitor::IndicatorInfo{1, QStringLiteral("Завод"), 2});
    fresh.Status = kOver;
    fresh.ShowStatus();
    const QPalette p = fresh.p_Status->palette();
    EXPECT_EQ(p.color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(p.color(QPalette::WindowText), QColor(Qt::white));
}

// The panel below the chart keeps the designed order and texts; in a window
// narrower than the design every figure stays in view: closer together, and
// the forecast range in a second line when even that does not fit.
TEST_P(IntervalWindow, PanelKeepsEveryFigureInViewInANarrowWindow) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, 2, {kA});
    TMDIChild& w = Refresh(View(kDay, true, 5, 3));
    w.show();
    w.p_Status->show();
    // The six parts in their designed order; the last three are used only while the forecast is
    // visible.
    QWidget* const parts[] = {w.p_Status,      w.Label1, w.e_avg_power,
                              w.e_prognoz_min, w.Label3, w.e_prognoz_max};
    auto line = [](const QWidget* part) { return part->y(); };
    struct Case {
        int width;
        bool forecast;
        bool designed;  // the designed gaps
        int lines;      // 0: one or two
    };
    // The narrowest width the window allows must be below 400 for the narrow cases to mean
    // anything.
    const int narrowest = w.minimumSizeHint().width();
    ASSERT_LT(narrowest, 400);
    // At 1200 and 800 the designed gaps hold on one line, and at 660 one or two lines are both
    // accepted. From 600 down the forecast range takes a second line, and without the forecast the
    // three parts fit on one line even at the narrowest width.
    const Case cases[] = {{1200, true, true, 1},       {800, true, true, 1},
                          {660, true, false, 0},       {600, true, false, 2},
                          {426, true, false, 2},       {narrowest, true, false, 2},
                          {narrowest, false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        w.SetForecastVisible(c.forecast);
        w.resize(c.width, 500);
        // Processing events lets the resize reach the layout before any geometry is read.
        QCoreApplication::processEvents();
        const QRect panel = w.Panel4->rect();
        int lines = 1;
        // Each part must lie inside the panel and follow the one before it, either to its right on
        // the same line or lower on a new line.
        for (int i = 0; i < (c.forecast ? 6 : 3); ++i) {
            EXPECT_TRUE(panel.contains(parts[i]->geometry())) << i;
            if (i > 0) {
                if (line(parts[i]) == line(parts[i - 1])) {
                    EXPECT_GT(parts[i]->x(), parts[i - 1]->geometry().right()) << i;
                } else {
                    EXPECT_GT(line(parts[i]), line(parts[i - 1])) << i;
                    ++lines;
                }
            }
        }
        if (c.lines > 0) {
            EXPECT_EQ(lines, c.lines);
        }
        // The designed layout puts the status 7 pixels in, 12 pixels before Label1 and 19 between
        // the average field and the forecast minimum. right() + 1 is the first pixel after a
        // widget.
        if (c.designed) {
            EXPECT_EQ(w.p_Status->x(), 7);
            EXPECT_EQ(w.Label1->x(), w.p_Status->geometry().right() + 1 + 12);
            EXPECT_EQ(w.e_prognoz_min->x(), w.e_avg_power->geometry().right() + 1 + 19);
        }
        EXPECT_EQ(w.Label3->text(), QStringLiteral("=< Прогноз, КВт <="));
    }
}

// Runs every IntervalWindow test once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, IntervalWindow, ::testing::Values("sqlite", "postgresql"));

// The window reads its feeders' values summed per interval by the database.
// Whatever it shows must be what the feeders give one by one: the same sums
// and counts of values in the same rows, on an ordinary day and on both
// clock-change days, in the hour and day views, for both interval lengths,
// with and without the indexes the program expects; values that are no
// usable numbers are left out and reported.
class IntervalSums : public IntervalWindow {
  protected:
    // Two objects, both channels, both signs, and one feeder's delivery
    // listed twice (two directions that both read channel 2): it counts
    // twice.
    const std::vector<Feeder> composition = {
        {1, 10, 1, 1, 1}, {1, 10, 2, 1, -1}, {1, 10, 3, -1, 1},  {1, 10, 3, 5, 1},
        {1, 10, 4, 1, 1}, {2, 20, 1, 1, 1},  {2, 20, 2, -1, -1}, {2, 20, 5, 1, 1},
    };

    // Values are filled after the base fixture has opened the databases, and only when the engine
    // is not skipped.
    void SetUp() override {
        IntervalWindow::SetUp();
        if (!skip) {
            Indicator(1, 2, composition);
            FillValues();
        }
    }

    // Intervals of a day of that kind in the database's real-time numbering.
    static int IntervalsOf(const QDate& day, int t) {
        // Autumn has 25 hours and spring 23, hence 1500 / T and 1380 / T intervals, 500 and 460
        // for T = 3.
        if (day == kAutumn) {
            return 1500 / t;
        }
        return day == kSpring ? 1380 / t : 1440 / t;
    }

    // Feeders 1 to 6 of both objects on both channels, some of them in no
    // indicator. Values in eighths of a kWh, so that every sum is exact; some
    // intervals missing, some Null. One-minute values of the first six hours
    // and the last two, three-minute values of the whole day.
    void FillValues() {
        QSqlDatabase db = QSqlDatabase::database(kMeter);
        db.transaction();
        QStringList rows;
        // Sends the collected rows as one multi-row insert and empties the list.
        const auto flush = [&] {
            if (!rows.isEmpty()) {
                ExecSql(kMeter, QStringLiteral("insert into buf_v_ob values ") +
                                    rows.join(QStringLiteral(", ")));
                rows.clear();
            }
        };
        for (const QDate& day : {kDay, kAutumn, kSpring}) {
            const QString dayText = platform::DbDateTimeParam(WallClock(day)).toString();
            for (const int t : {1, 3}) {
                const int last = IntervalsOf(day, t);
                for (const int nOb : {10, 20}) {
                    for (int nFid = 1; nFid <= 6; ++nFid) {
                        for (const int channel : {1, 2}) {
                            for (int n = 1; n <= last; ++n) {
                                // One-minute values keep only n ≤ 360 and the last 120, the first
                                // six and the last two hours. Every 19th combination of n, feeder
                                // and object is left out.
                                if ((t == 1 && n > 360 && n <= last - 120) ||
                                    (n + nFid + nOb) % 19 == 0) {
                                    continue;
                                }
                                // Every 23rd combination is Null, and the others are multiples of
                                // 0.125 from 0 to 12. For example, n 1, feeder 1, object 10,
                                // channel 1 and T 1 give 7 + 13 + 10 + 5 + 1 = 36, so 4.5 kWh.
                                const QString val =
                                    (n + 2 * nFid + channel) % 23 == 0
                                        ? QStringLiteral("null")
                                        : QString::number(
                                              ((n * 7 + nFid * 13 + nOb + channel * 5 + t) % 97) *
                                              0.125);
                                // syb_rnk is nOb / 10, 1 or 2, matching the composition's objects;
                                // the day goes in as text.
                                rows << QStringLiteral("(%1, %2, %3, %4, %5, %6, '%7', %8)")
                                            .arg(nOb / 10)
                                            .arg(nOb)
                                            .arg(nFid)
                                            .arg(channel)
                                            .arg(t)
                                            .arg(n)
                                            .arg(dayText, val);
                                // Batches of 500 rows keep each statement to a bounded size.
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
        for (const Feeder& f : composition) {
            // Each composition row is queried on its own, so the feeder listed twice is read and
            // added twice.
            QSqlQuery q(QSqlDatabase::database(kMeter));
            q.prepare(
                QStringLiteral("select n_inter, val from buf_v_ob where syb_rnk = :s and n_ob = :o "
                               "and n_fid = :f and n_gr_ty = :g and interv = :t "
                               "and dd_mm_yyyy between :b and :e and n_inter between :bi and :ei"));
            q.bindValue(QStringLiteral(":s"), f.sybRnk);
            q.bindValue(QStringLiteral(":o"), f.nOb);
            q.bindValue(QStringLiteral(":f"), f.nFid);
            // The channel comes from the direction as in Value: 1 for receipts, 2 for every other
            // znakPo, so znakPo 5 reads channel 2 like −1.
            q.bindValue(QStringLiteral(":g"), f.znakPo == 1 ? 1 : 2);
            q.bindValue(QStringLiteral(":t"), bounds.typeInterval);
            // The period and interval ranges come from the same Bounds the window is refreshed
            // with.
            q.bindValue(QStringLiteral(":b"), platform::DbDateTimeParam(bounds.periodBegin));
            q.bindValue(QStringLiteral(":e"), platform::DbDateTimeParam(bounds.periodEnd));
            q.bindValue(QStringLiteral(":bi"), bounds.BegInt());
            q.bindValue(QStringLiteral(":ei"), bounds.EndInt());
            EXPECT_TRUE(q.exec());
            IntervalValues values;
            values.Reset(bounds.BegInt(), bounds.EndInt());
            while (q.next()) {
                double v = 0;
                // A value counts only if it is not Null, is a number and is below
                // kLargestMeteringValue in magnitude. It becomes kW by × 60 / T, which is 20 for T
                // = 3.
                if (!q.value(1).isNull() && monitor::ToNumber(q.value(1), v) &&
                    std::fabs(v) < monitor::kLargestMeteringValue) {
                    values.Set(q.value(0).toInt(), v * 60 / bounds.typeInterval);
                }
            }
            AddFeeder(rows, values, f.sumZnak, divisor, bounds);
        }
        return rows;
    }

    // exact compares sums bit for bit. Eighths of a kWh times 20 or 60 add without rounding, but
    // dividing by 1000 does not, so those sums get a relative tolerance of 1e-12.
    static void ExpectSameRows(const std::vector<TVal>& got, const std::vector<TVal>& want,
                               bool exact, const std::string& what) {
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
        for (const QDate& day : {kDay, kAutumn, kSpring}) {
            for (const int t : {1, 3}) {
                // −1 stands for the day view; hours 0 to 4 and 23 cover midnight, both
                // clock-change hours with their neighbours, and the day's end.
                for (const int hour : {-1, 0, 1, 2, 3, 4, 23}) {
                    for (const int dimention : dimentions) {
                        Dimention = dimention;
                        const std::string what =
                            day.toString(Qt::ISODate).toStdString() + " T=" + std::to_string(t) +
                            (hour < 0 ? " day" : " hour " + std::to_string(hour)) + " unit " +
                            std::to_string(dimention);
                        const Bounds bounds = View(day, hour >= 0, std::max(hour, 0), t);
                        TMDIChild& w = Refresh(bounds);
                        EXPECT_EQ(w.FeederCount, static_cast<int>(composition.size()));
                        // Dimention 0 divides by 1000, so that comparison cannot be exact.
                        ExpectSameRows(w.Rows, FeederByFeeder(bounds, dimention == 0 ? 1000 : 1),
                                       dimention != 0, what);
                        ++compared;
                    }
                }
            }
        }
        // 3 days × 2 lengths × 7 views for each unit; a loop left early would miss this count, and
        // a correct refresh of these values must report nothing.
        EXPECT_EQ(compared, 3 * 2 * 7 * static_cast<int>(dimentions.size()));
        EXPECT_TRUE(messages.messages().empty()) << messages.texts().join(" | ").toStdString();
    }
};

TEST_P(IntervalSums, EveryViewShowsWhatTheFeedersGiveOneByOne) {
    if (Skipped())
        GTEST_SKIP();
    CompareEveryView({1, 0});
}

// A metering server without the indexes the program expects shows the same,
// only later.
TEST_P(IntervalSums, WithoutThePeriodIndexesTheSameIsShown) {
    if (Skipped())
        GTEST_SKIP();
    // Dropping the two indexes leaves the queries to run without them, and the rows must not
    // change.
    ExecSql(kMeter, QStringLiteral("drop index buf_v_ob_period"));
    ExecSql(kMeter, QStringLiteral("drop index buf_v_int_period"));
    CompareEveryView({1});
}

// Values that are no usable numbers count nowhere, and the refresh reports
// them: one too large for sums, one that is no finite number (SQLite keeps
// 'inf' as text, PostgreSQL has a NaN).
TEST_P(IntervalSums, UnusableValuesAreLeftOutAndReported) {
    if (Skipped())
        GTEST_SKIP();
    const QString day = platform::DbDateTimeParam(WallClock(kDay)).toString();
    // Each update must change exactly one row, or the case would test nothing.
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
    const Bounds bounds = View(kDay, true, 5, 3);
    try {
        Refresh(bounds);
        FAIL() << "nothing reported";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(
            QStringLiteral("значение 1e+301 не учтено, так как по модулю оно не меньше 1e+300.")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(postgres ? QStringLiteral("nan") : QStringLiteral("inf"),
                                      Qt::CaseInsensitive))
            << e.text().toStdString();
    }
    // The reference rows leave out both values too, so the window's rows must equal them exactly.
    ExpectSameRows(window->Rows, FeederByFeeder(bounds, 1), true, "unusable values");
}

// Runs the cross-checks on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, IntervalSums, ::testing::Values("sqlite", "postgresql"));

}  // namespace
