#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <random>

// Test data of the interval edition: random one-minute values of one fixed
// feeder for a day and their three-minute sums for the day a week before,
// written into the metering database's buf_v_ob.
namespace interval {

struct TestDataResult {
    int oneMinuteRows = 0;    // inserted
    int threeMinuteRows = 0;  // inserted
    int skipped = 0;          // inserts the table refused
    bool committed = false;
};

// The minutes of `day` to write at the moment `now`: the whole minutes of
// today so far when `day` is today, else the whole day (1440).
int TestDataMinutes(const QDate& day, const QDateTime& now);

// Writes minute k = 1..minutes of `day` (a value from 0.3000 to 0.4999 in
// steps of 0.0001, drawn by `random`) and, every third minute, the sum of the
// last three as three-minute interval k/3 of the day a week before, all on
// the metering connection `connectionName` in one transaction. An insert the
// table refuses (a row that is there already) is skipped; the rest is
// committed, or rolled back when the commit fails.
TestDataResult WriteTestData(const QString& connectionName, const QDate& day, int minutes,
                             std::mt19937& random);

extern const QString kTestDataSql;

}  // namespace interval
