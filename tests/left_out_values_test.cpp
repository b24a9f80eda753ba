// A value that a refresh leaves out (no number, or 1e300 and more in
// magnitude) is named in one wording, after the hour or interval of the row
// that shows it. The metering tables number the half-hours and intervals of
// a day in real time, the windows show the clock: the two differ on the days
// of the clock changes. Both editions, on both engines.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <cmath>
#include <limits>
#include <vector>

#include "hourly/core/FeederData.h"
#include "hourly/core/HourlyRows.h"
#include "interval/core/IntervalData.h"
#include "interval/core/IntervalRows.h"
#include "monitor_shared/core/clock_slots.h"
#include "monitor_shared/core/row_values.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support_core.h"

using namespace testing_support;
using platform::WallClock;

namespace {

const QDate kOrdinary(2026, 6, 15);
const QDate kAutumn(2026, 10, 25);
const QDate kSpring(2026, 3, 29);

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ClockChangeKindOf, TheLastSundaysOfMarchAndOctoberOfTheDaysOwnYear) {
    EXPECT_EQ(monitor::ClockChangeKindOf(kOrdinary), monitor::kOrdinaryDay);
    EXPECT_EQ(monitor::ClockChangeKindOf(kAutumn), monitor::kAutumnDay);
    EXPECT_EQ(monitor::ClockChangeKindOf(kSpring), monitor::kSpringDay);
    EXPECT_EQ(monitor::ClockChangeKindOf(QDate(2030, 10, 27)), monitor::kAutumnDay);
    EXPECT_EQ(monitor::ClockChangeKindOf(QDate(2030, 3, 31)), monitor::kSpringDay);
    EXPECT_EQ(monitor::ClockChangeKindOf(QDate(2026, 10, 26)), monitor::kOrdinaryDay);
}

struct PlaceCase {
    QDate day;
    int number;
    const char* place;
};

// Half-hours by the hour of the hourly window's row that shows them: on the
// autumn day 5 to 8 are the two passes of 02:00-03:00 and every later one is
// an hour earlier than its number says; every other day, the spring day
// included, shows half-hours 2h - 1 and 2h in hour h.
TEST(HalfHourPlace, TheHourOfTheRowOfEveryHalfHour) {
    const PlaceCase cases[] = {
        {kOrdinary, 1, "15.06.2026, 00:00-01:00"},
        {kOrdinary, 5, "15.06.2026, 02:00-03:00"},
        {kOrdinary, 12, "15.06.2026, 05:00-06:00"},
        {kOrdinary, 48, "15.06.2026, 23:00-00:00"},
        {kOrdinary, 49, "15.06.2026, получас № 49 (в этих сутках № 1–48)"},
        {kOrdinary, 0, "15.06.2026, получас № 0 (в этих сутках № 1–48)"},
        {kAutumn, 1, "25.10.2026, 00:00-01:00"},
        {kAutumn, 4, "25.10.2026, 01:00-02:00"},
        {kAutumn, 5, "25.10.2026, 02:00-03:00 (первый раз)"},
        {kAutumn, 6, "25.10.2026, 02:00-03:00 (первый раз)"},
        {kAutumn, 7, "25.10.2026, 02:00-03:00 (второй раз)"},
        {kAutumn, 8, "25.10.2026, 02:00-03:00 (второй раз)"},
        {kAutumn, 9, "25.10.2026, 03:00-04:00"},
        {kAutumn, 12, "25.10.2026, 04:00-05:00"},
        {kAutumn, 49, "25.10.2026, 23:00-00:00"},
        {kAutumn, 50, "25.10.2026, 23:00-00:00"},
        {kAutumn, 51, "25.10.2026, получас № 51 (в этих сутках № 1–50)"},
        {kSpring, 1, "29.03.2026, 00:00-01:00"},
        {kSpring, 4, "29.03.2026, 01:00-02:00"},
        {kSpring, 5, "29.03.2026, 02:00-03:00"},
        {kSpring, 6, "29.03.2026, 02:00-03:00"},
        {kSpring, 7, "29.03.2026, 03:00-04:00"},
        {kSpring, 46, "29.03.2026, 22:00-23:00"},
        {kSpring, 47, "29.03.2026, 23:00-00:00"},
        {kSpring, 48, "29.03.2026, 23:00-00:00"},
        {kSpring, 49, "29.03.2026, получас № 49 (в этих сутках № 1–46)"},
        {kSpring, 0, "29.03.2026, получас № 0 (в этих сутках № 1–46)"},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(hourly::HalfHourPlace(c.day, c.number), QString::fromUtf8(c.place))
            << c.day.toString(Qt::ISODate).toStdString() << " " << c.number;
    }
}

struct IntervalCase {
    QDate day;
    int minutes;
    int number;
    const char* place;
};

TEST(IntervalPlace, TheClockSpanOfEveryInterval) {
    const IntervalCase cases[] = {
        {kOrdinary, 3, 1, "15.06.2026, 00:00-00:03"},
        {kOrdinary, 3, 41, "15.06.2026, 02:00-02:03"},
        {kOrdinary, 3, 61, "15.06.2026, 03:00-03:03"},
        {kOrdinary, 3, 480, "15.06.2026, 23:57-24:00"},
        {kOrdinary, 3, 481, "15.06.2026, интервал № 481 (в этих сутках № 1–480)"},
        {kAutumn, 3, 1, "25.10.2026, 00:00-00:03"},
        {kAutumn, 3, 40, "25.10.2026, 01:57-02:00"},
        {kAutumn, 3, 41, "25.10.2026, 02:00-02:03 (первый раз)"},
        {kAutumn, 3, 60, "25.10.2026, 02:57-03:00 (первый раз)"},
        {kAutumn, 3, 61, "25.10.2026, 02:00-02:03 (второй раз)"},
        {kAutumn, 3, 80, "25.10.2026, 02:57-03:00 (второй раз)"},
        {kAutumn, 3, 81, "25.10.2026, 03:00-03:03"},
        {kAutumn, 3, 500, "25.10.2026, 23:57-24:00"},
        {kAutumn, 3, 501, "25.10.2026, интервал № 501 (в этих сутках № 1–500)"},
        {kSpring, 3, 40, "29.03.2026, 01:57-02:00"},
        {kSpring, 3, 41, "29.03.2026, 03:00-03:03"},
        {kSpring, 3, 460, "29.03.2026, 23:57-24:00"},
        {kSpring, 3, 461, "29.03.2026, интервал № 461 (в этих сутках № 1–460)"},
        {kOrdinary, 1, 1440, "15.06.2026, 23:59-24:00"},
        {kAutumn, 1, 121, "25.10.2026, 02:00-02:01 (первый раз)"},
        {kAutumn, 1, 181, "25.10.2026, 02:00-02:01 (второй раз)"},
        {kAutumn, 1, 241, "25.10.2026, 03:00-03:01"},
        {kAutumn, 1, 1500, "25.10.2026, 23:59-24:00"},
        {kSpring, 1, 120, "29.03.2026, 01:59-02:00"},
        {kSpring, 1, 121, "29.03.2026, 03:00-03:01"},
        {kSpring, 1, 1380, "29.03.2026, 23:59-24:00"},
        {kSpring, 1, 1381, "29.03.2026, интервал № 1381 (в этих сутках № 1–1380)"},
    };
    for (const IntervalCase& c : cases) {
        EXPECT_EQ(monitor::IntervalPlace(c.day, c.number, c.minutes), QString::fromUtf8(c.place))
            << c.day.toString(Qt::ISODate).toStdString() << " T=" << c.minutes << " " << c.number;
    }
}

// Every interval the interval edition's rows of a whole day look up is named
// by the span of its row, and the doubled hour by the pass it is of; every
// interval of the day is looked up by one row.
TEST(IntervalPlace, NamesTheRowThatShowsTheInterval) {
    for (const QDate& day : {kOrdinary, kAutumn, kSpring}) {
        for (const int t : {1, 3}) {
            const interval::Bounds b = *interval::ComputeBounds(day, false, 0, t);
            std::vector<interval::TVal> rows;
            interval::InitHours(rows, b);
            const monitor::ClockChangeKind kind = monitor::ClockChangeKindOf(day);
            std::vector<int> lookedUp(static_cast<size_t>(monitor::RealMinutesOf(kind) / t + 1));
            for (const interval::TVal& row : rows) {
                const interval::Lookups l = interval::LookupsOf(row.tint, b.clockChangeKind, t);
                for (int j = 0; j < l.count; ++j) {
                    const int number = l.numbers[j];
                    const monitor::ClockSlot slot = monitor::ClockSlotOf(number, t, kind);
                    const std::string what = day.toString(Qt::ISODate).toStdString() +
                                             " T=" + std::to_string(t) + " interval " +
                                             std::to_string(number);
                    ASSERT_TRUE(slot.inDay) << what;
                    EXPECT_EQ(slot.from, (row.tint - 1) * t) << what;
                    EXPECT_EQ(slot.to, row.tint * t) << what;
                    EXPECT_EQ(slot.pass, l.doubled ? j + 1 : 0) << what;
                    ++lookedUp[static_cast<size_t>(number)];
                }
            }
            for (size_t n = 1; n < lookedUp.size(); ++n) {
                EXPECT_EQ(lookedUp[n], 1) << day.toString(Qt::ISODate).toStdString() << " " << n;
            }
        }
    }
}

// Every half-hour is named by the hour of the row the hourly window shows it
// in, on all three kinds of day, in the day and in the month view; one that
// no row takes is named by its number, and one that a row takes never is.
TEST(HalfHourPlace, NamesTheRowThatShowsTheHalfHour) {
    for (const QDate& day : {kOrdinary, kAutumn, kSpring}) {
        for (const bool dayView : {true, false}) {
            const std::string what =
                day.toString(Qt::ISODate).toStdString() + (dayView ? " day" : " month");
            // Half-hour n has the value 2^(n-1): the sum of a row tells which
            // half-hours it took.
            const QDate first = dayView ? day : QDate(day.year(), day.month(), 1);
            const int days = static_cast<int>(first.daysTo(day)) + 1;
            hourly::FeederValues values(first, days);
            for (int n = 1; n <= hourly::FeederValues::kMaxHalfHour; ++n) {
                values.Set(day, n, std::ldexp(1.0, n - 1));
            }
            std::vector<hourly::TVal> rows;
            hourly::InitHours(rows, WallClock(first), 24 * days, dayView);
            hourly::AddFeeder(rows, values, 1, 1, common::DstSwitchDate(2, first).date());
            std::vector<int> rowOf(hourly::FeederValues::kMaxHalfHour + 1, -1);
            for (size_t i = 0; i < rows.size(); ++i) {
                const hourly::TVal& row = rows[i];
                if (!row.fact) {
                    continue;
                }
                ASSERT_EQ(row.iddate.addSecs(-60).date(), day) << what;
                const auto bits = static_cast<long long>(*row.fact);
                for (int n = 1; n <= hourly::FeederValues::kMaxHalfHour; ++n) {
                    if ((bits >> (n - 1)) & 1) {
                        ASSERT_EQ(rowOf[static_cast<size_t>(n)], -1) << what << " " << n;
                        rowOf[static_cast<size_t>(n)] = static_cast<int>(i);
                    }
                }
            }
            for (int n = 1; n <= hourly::FeederValues::kMaxHalfHour; ++n) {
                const QString place = hourly::HalfHourPlace(day, n);
                const int i = rowOf[static_cast<size_t>(n)];
                if (i < 0) {
                    EXPECT_TRUE(place.contains(QStringLiteral("получас №")))
                        << what << " " << n << " " << place.toStdString();
                    continue;
                }
                const hourly::TVal& row = rows[static_cast<size_t>(i)];
                QString pass;
                if (row.doubled) {
                    pass =
                        n <= 6 ? QStringLiteral(" (первый раз)") : QStringLiteral(" (второй раз)");
                }
                const QString label = hourly::HourLabel(row.iddate, true);
                EXPECT_EQ(place, day.toString(QStringLiteral("dd.MM.yyyy, ")) + label + pass)
                    << what << " " << n;
            }
        }
    }
}

struct WordingCase {
    QVariant value;
    const char* text;
};

// One wording for every value left out, whatever it is and why.
TEST(ValueProblemText, NamesTheValueAsStoredAndThatItWasLeftOut) {
    const WordingCase cases[] = {
        {kInf, "значение inf не учтено, так как это не число."},
        {-kInf, "значение -inf не учтено, так как это не число."},
        {std::numeric_limits<double>::quiet_NaN(), "значение NaN не учтено, так как это не число."},
        {QStringLiteral("abc"), "значение «abc» не учтено, так как это не число."},
        {QStringLiteral("inf"), "значение «inf» не учтено, так как это не число."},
        {QStringLiteral(""), "значение «» не учтено, так как это не число."},
        {1e300, "значение 1e+300 не учтено, так как по модулю оно не меньше 1e+300."},
        {-1e301, "значение -1e+301 не учтено, так как по модулю оно не меньше 1e+300."},
        {1.79e308, "значение 1.79e+308 не учтено, так как по модулю оно не меньше 1e+300."},
        {1.2345678901234567e305,
         "значение 1.2345678901234567e+305 не учтено, так как по модулю оно не меньше 1e+300."},
        {QStringLiteral("1e301"),
         "значение «1e301» не учтено, так как по модулю оно не меньше 1e+300."},
    };
    for (const WordingCase& c : cases) {
        EXPECT_EQ(monitor::ValueProblemText(c.value), QString::fromUtf8(c.text)) << c.text;
    }
}

// Plan, contract volume and temperature values are named alike, after the
// hour of their key.
TEST(UsableOrNull, ALeftOutValueIsNamedAfterItsPlace) {
    QStringList problems;
    const auto where = [] { return QStringLiteral("15.06.2026, 02:00-03:00, РД"); };
    EXPECT_FALSE(monitor::UsableOrNull(QVariant(-kInf), where, problems));
    EXPECT_EQ(monitor::UsableOrNull(QVariant(5.5), where, problems), 5.5);
    EXPECT_FALSE(monitor::UsableOrNull(QVariant(), where, problems));
    EXPECT_EQ(problems,
              QStringList{QStringLiteral(
                  "15.06.2026, 02:00-03:00, РД: значение -inf не учтено, так как это не число.")});
}

// ---- the data paths of both editions, on both engines ----------------------

const QString kMeter = QStringLiteral("left_out_meter");

// A value in SQL, where the engine can store it.
struct StoredValue {
    const char* sqlite;    // nullptr: SQLite cannot store it (NaN reads back as Null)
    const char* postgres;  // nullptr: the server's column holds numbers only
    const char* named;     // how the report names it
};
const StoredValue kInfValue{"9e999", "'Infinity'", "inf"};
const StoredValue kMinusInf{"-9e999", "'-Infinity'", "-inf"};
const StoredValue kNaN{nullptr, "'NaN'", "NaN"};
const StoredValue kText{"'abc'", nullptr, "«abc»"};
const StoredValue kInfText{"'inf'", nullptr, "«inf»"};
const StoredValue kLarge{"1e300", "1e300", "1e+300"};
const StoredValue kMinusLarge{"-1e301", "-1e301", "-1e+301"};

struct SlotCase {
    QDate day;
    int number;
    StoredValue value;
    const char* place;
};

QString Expected(const SlotCase& c) {
    const bool tooLarge = QByteArray(c.value.named).contains("e+");
    return QString::fromUtf8(c.place) + QStringLiteral(": значение ") +
           QString::fromUtf8(c.value.named) +
           (tooLarge ? QStringLiteral(" не учтено, так как по модулю оно не меньше 1e+300.")
                     : QStringLiteral(" не учтено, так как это не число."));
}

class LeftOutValues : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const QString alias = MakeMeteringOf(GetParam(), box);
        if (alias.isEmpty()) {
            if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
                FAIL() << "PostgreSQL promised but not reachable";
            }
            GTEST_SKIP() << "no PostgreSQL server";
        }
        OpenFixtureConnection(kMeter, alias);
        postgres = QString::fromLatin1(GetParam()) == QLatin1String("postgresql");
    }
    void TearDown() override { platform::DropConnection(kMeter); }
    const char* SqlOf(const StoredValue& v) const { return postgres ? v.postgres : v.sqlite; }

    // Writes the cases the engine can store, and a usable value into the
    // first slot of each day; the report each case gives.
    QStringList Write(const QString& insert, const std::vector<SlotCase>& cases) {
        const auto write = [&](const QDate& day, int number, const QString& sql) {
            platform::ExecSql(kMeter, insert.arg(sql),
                              {{QStringLiteral("d"), platform::DbDateTimeParam(WallClock(day))},
                               {QStringLiteral("n"), number}});
        };
        for (const QDate& day : {kOrdinary, kAutumn, kSpring}) {
            write(day, 1, QStringLiteral("2"));
        }
        QStringList expected;
        for (const SlotCase& c : cases) {
            if (const char* sql = SqlOf(c.value)) {
                write(c.day, c.number, QString::fromLatin1(sql));
                expected << Expected(c);
            }
        }
        return expected;
    }

    Sandbox box;
    bool postgres = false;
    const monitor::SummedFeeder feeder{1, 10, 1, 1, 1};
};

// The hourly edition reads the half-hours of a day: each bad one is named by
// the hour of the row that shows it, also on both clock-change days.
TEST_P(LeftOutValues, TheHourlyEditionNamesTheRowOfEachHalfHour) {
    const std::vector<SlotCase> cases = {
        {kOrdinary, 2, kInfValue, "15.06.2026, 00:00-01:00"},
        {kOrdinary, 47, kText, "15.06.2026, 23:00-00:00"},
        {kAutumn, 2, kMinusInf, "25.10.2026, 00:00-01:00"},
        {kAutumn, 6, kNaN, "25.10.2026, 02:00-03:00 (первый раз)"},
        {kAutumn, 6, kInfText, "25.10.2026, 02:00-03:00 (первый раз)"},
        {kAutumn, 8, kLarge, "25.10.2026, 02:00-03:00 (второй раз)"},
        {kAutumn, 12, kInfValue, "25.10.2026, 04:00-05:00"},
        {kAutumn, 49, kMinusLarge, "25.10.2026, 23:00-00:00"},
        {kSpring, 5, kText, "29.03.2026, 02:00-03:00"},
        {kSpring, 5, kNaN, "29.03.2026, 02:00-03:00"},
        {kSpring, 45, kLarge, "29.03.2026, 22:00-23:00"},
        {kSpring, 47, kInfValue, "29.03.2026, 23:00-00:00"},
        {kSpring, 49, kMinusInf, "29.03.2026, получас № 49 (в этих сутках № 1–46)"},
    };
    QStringList expected =
        Write(QStringLiteral("insert into buf_v_int values (1, 10, 1, 1, :d, :n, %1)"), cases);
    for (const QDate& day : {kOrdinary, kAutumn, kSpring}) {
        hourly::FeederValues values(day, 1);
        QStringList problems;
        hourly::FeederDataQuery(kMeter).Load(WallClock(day), WallClock(day), {feeder}, values,
                                             problems);
        QStringList want = expected.filter(day.toString(QStringLiteral("dd.MM.yyyy")));
        want.sort();
        problems.sort();
        EXPECT_EQ(problems.join(QLatin1Char('\n')).toStdString(),
                  want.join(QLatin1Char('\n')).toStdString());
        // The usable values around them are taken.
        EXPECT_EQ(values.Find(day, 1)->sum, 2.0);
    }
}

// The interval edition reads the intervals of the view: each bad one is named
// by its clock interval, the doubled hour of the autumn day by its pass.
TEST_P(LeftOutValues, TheIntervalEditionNamesTheClockIntervalOfEachInterval) {
    const std::vector<SlotCase> cases = {
        {kOrdinary, 2, kText, "15.06.2026, 00:03-00:06"},
        {kOrdinary, 479, kMinusLarge, "15.06.2026, 23:54-23:57"},
        {kAutumn, 2, kInfValue, "25.10.2026, 00:03-00:06"},
        {kAutumn, 41, kNaN, "25.10.2026, 02:00-02:03 (первый раз)"},
        {kAutumn, 61, kInfValue, "25.10.2026, 02:00-02:03 (второй раз)"},
        {kAutumn, 81, kInfText, "25.10.2026, 03:00-03:03"},
        {kAutumn, 82, kLarge, "25.10.2026, 03:03-03:06"},
        {kAutumn, 499, kMinusInf, "25.10.2026, 23:54-23:57"},
        {kSpring, 40, kMinusLarge, "29.03.2026, 01:57-02:00"},
        {kSpring, 42, kNaN, "29.03.2026, 03:03-03:06"},
        {kSpring, 42, kText, "29.03.2026, 03:03-03:06"},
        {kSpring, 459, kInfValue, "29.03.2026, 23:54-23:57"},
    };
    QStringList expected =
        Write(QStringLiteral("insert into buf_v_ob values (1, 10, 1, 1, 3, :n, :d, %1)"), cases);
    for (const QDate& day : {kOrdinary, kAutumn, kSpring}) {
        const interval::Bounds bounds = *interval::ComputeBounds(day, false, 0, 3);
        interval::IntervalValues values;
        QStringList problems;
        interval::IntervalDataQuery(kMeter).Load(bounds, {feeder}, values, problems);
        QStringList want = expected.filter(day.toString(QStringLiteral("dd.MM.yyyy")));
        want.sort();
        problems.sort();
        EXPECT_EQ(problems.join(QLatin1Char('\n')).toStdString(),
                  want.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(values.Find(1)->sum, 2.0 * 20);  // a usable value's mean power
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LeftOutValues, ::testing::Values("sqlite", "postgresql"));

}  // namespace
