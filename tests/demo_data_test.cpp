// The demo metering data number the half-hours of a day in real time, as the
// metering system does: the day the clock goes forward has 46, the day it
// goes back 50, and a day of `now` ends with its last finished half-hour.
#include "tools/demo_data.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support_core.h"

using namespace testing_support;
using platform::WallClock;

namespace {

const QString kMeter = QStringLiteral("demo_meter");

// The half-hour numbers the demo wrote for `day`: the highest one and how
// many different ones (some feeder has a value in each).
std::pair<int, int> HalfHoursWritten(const QDate& day) {
    QSqlQuery q(QSqlDatabase::database(kMeter));
    q.prepare(
        QStringLiteral("select max(n_inter_ras), count(distinct n_inter_ras) from buf_v_int "
                       "where dd_mm_yyyy = :d"));
    q.bindValue(QStringLiteral(":d"), platform::DbDateTimeParam(WallClock(day)));
    EXPECT_TRUE(q.exec() && q.next());
    return {q.value(0).toInt(), q.value(1).toInt()};
}

TEST(DemoData, HalfHoursOfADayAreNumberedInRealTime) {
    struct Case {
        QDateTime now;
        QDate day;
        int halfHours;
    };
    const QDate spring(2026, 3, 29);
    const QDate autumn(2026, 10, 25);
    const Case cases[] = {
        {WallClock(spring.addDays(1), {0, 10}), spring.addDays(-1), 48},
        {WallClock(spring.addDays(1), {0, 10}), spring, 46},
        // 23:45 on the clock is 22:45 in real time.
        {WallClock(spring, {23, 45}), spring, 45},
        // 03:10 on the clock is 02:10 in real time.
        {WallClock(spring, {3, 10}), spring, 4},
        {WallClock(autumn.addDays(1), {0, 10}), autumn, 50},
        // 23:45 on the clock is 24:45 in real time.
        {WallClock(autumn, {23, 45}), autumn, 49},
    };
    for (const Case& c : cases) {
        Sandbox box;
        OpenFixtureConnection(kMeter, MakeSqliteMetering(box));
        demo::DemoOptions options;
        options.now = c.now;
        options.days = 3;
        demo::FillMetering(kMeter, options);
        const auto [highest, distinct] = HalfHoursWritten(c.day);
        EXPECT_EQ(highest, c.halfHours) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(distinct, c.halfHours) << c.now.toString(Qt::ISODate).toStdString();
        platform::DropConnection(kMeter);
    }
}

}  // namespace
