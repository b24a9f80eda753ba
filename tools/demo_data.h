#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

// Demonstration and test data for the monitors: a metering database with a
// few substations, their feeders and their metered values, and a reference
// database with indicators over those feeders, hourly plans and temperatures.
// Everything is computed from one load model, so the same options always give
// the same rows, and the plans follow the consumption closely.
//
// The demo network: four object types, eight objects, the feeders spread over
// the objects (every ninth from the fifth a tie line metered in both
// directions) and one n_fid 0 row per object. Five indicators: four for the
// computer of the options (the second subtracts a tie line's delivery, the
// third nets a tie line's receipt and delivery, the fourth is not shown by
// default) and one for another computer. Missing half-hours: a few at random,
// a three-hour outage of one feeder two days before `now`, and the last
// finished half-hour of another feeder. The first indicator's plan misses
// clearly in the last two finished hours of the day of `now`.
namespace demo {

inline constexpr int kMinFeederCount = 10;

struct DemoOptions {
    // Wall clock (Qt::UTC used as a naive clock). Half-hour values end with the
    // last finished half-hour, minute values with the last finished interval.
    QDateTime now;
    // Days of data up to and including the day of `now`.
    int days = 45;
    // Feeders in the metering database, at least kMinFeederCount.
    int feederCount = 36;
    // Computer whose indicators the monitor shows.
    QString compName;
    unsigned seed = 1;
};

// Rows written, by table name.
using RowCounts = QMap<QString, qint64>;

// Creates the metering tables on an open connection (SQLite or PostgreSQL),
// dropping existing ones, and fills them. Throws platform::DatabaseError, and
// platform::Error for unusable options.
RowCounts FillMetering(const QString& connectionName, const DemoOptions& options);

// Empties the tables of an open reference database and fills them with the
// indicators over the feeders FillMetering writes for the same options.
// Throws as FillMetering does.
RowCounts FillReference(const QString& connectionName, const DemoOptions& options);

struct BenchIndicatorOptions {
    int feederCount = 100;
    // Complete days of half-hour values, plans and temperatures.
    QDate firstDay;
    QDate lastDay;
    QString compName;
    int allowPercent = 3;
    unsigned seed = 1;
    // Also the one- and three-minute values of the whole last day.
    bool shortIntervals = false;
};

// Adds one large indicator for load tests: a new object type with one object
// and `feederCount` feeders and their half-hour values in the metering
// database (its tables must exist; with `shortIntervals` also their one- and
// three-minute values of the last day), the indicator over all of them with its
// plans in the reference database, and the temperatures of the days (replacing
// those stored). Returns the id of the indicator. Throws as FillMetering does.
int AddBenchIndicator(const QString& referenceConnection, const QString& meteringConnection,
                      const BenchIndicatorOptions& options);

}  // namespace demo
