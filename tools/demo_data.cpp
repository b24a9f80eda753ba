/*
 * Fills a metering database and a reference database with generated demo data: object types,
 * objects, feeders, half-hour and short-interval meter values, indicators with their compositions,
 * hourly plans and temperatures. Every random choice is a hash of the seed and of what it
 * describes, so a rerun with the same options writes the same values in any order of rows.
 * DayClock maps the half-hours and minutes of a day, numbered in real time, onto the wall clock,
 * including on daylight-saving change days. Load curves, weather and plans are computed from the
 * same expected-load functions, so the plans follow the metered values. FillMetering,
 * FillReference and AddBenchIndicator each validate their options first and then write inside
 * transactions through BulkInsert.
 */
#include "demo_data.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <numeric>
#include <utility>
#include <vector>

#include "common/core/Kor_func.h"
#include "common/core/hour_key.h"
#include "db/schema.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace demo {

namespace {

using platform::DatabaseError;

// ---- deterministic noise ---------------------------------------------------
// A random value depends only on the seed and on what it describes, never on
// the order in which the rows are written.

enum Stream : std::int64_t {
    // Each stream tag is hashed in with the seed, so draws for different purposes on the same key
    // (say, noise and a gap on one half-hour) are independent of each other.
    kMeterNoise = 1,
    kRandomGap,
    kFeederSize,
    kWeather,
    kPlanBias,
    kOutlier,
    kOutlierSize,
    kOutlierSign,
};

// Scrambles all 64 bits so that inputs differing in one bit give unrelated outputs; Unit chains it
// over the parts of a key.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Uniform in [0, 1).
double Unit(std::initializer_list<std::int64_t> parts) {
    // Each part is folded in with XOR before mixing, so the order of the parts changes the result:
    // {seed, kWeather, day} and {seed, day, kWeather} differ.
    std::uint64_t hash = 0;
    for (const std::int64_t part : parts) {
        hash = SplitMix(hash ^ static_cast<std::uint64_t>(part));
    }
    // The top 53 bits fill a double's mantissa exactly; scaling by 2^-53 gives a value from 0 up
    // to, never reaching, 1.
    return static_cast<double>(hash >> 11) * 0x1.0p-53;
}

// Uniform in [-1, 1).
double Signed(std::initializer_list<std::int64_t> parts) {
    // Maps Unit's [0, 1) linearly: 0 gives -1, 0.75 gives 0.5.
    return 2.0 * Unit(parts) - 1.0;
}

// ---- the clock of a day ------------------------------------------------------

constexpr int kMinutesPerDay = 24 * 60;

// Whole minutes since midnight; seconds are dropped, so 10:59:59 gives 659.
int WallMinuteOf(const QTime& time) {
    return time.msecsSinceStartOfDay() / 60000;
}

// Real time against wall-clock time on one day. The metering system numbers
// the half-hours of a day in real time: the hour 02:00-03:00 of the autumn
// change day comes twice, which makes 50; the spring change day skips it,
// which makes 46.
class DayClock {
  public:
    // Both flags come from DstSwitchDate for the day's year; on an ordinary day both are false and
    // all mappings below are the identity.
    explicit DayClock(const QDate& day)
        : day_(day),
          autumn_(DstSwitchDate(2, day).date() == day),
          spring_(DstSwitchDate(1, day).date() == day) {}

    const QDate& Day() const { return day_; }
    // 48 on an ordinary day, 50 on the autumn day, 46 on the spring day.
    int HalfHours() const { return RealMinutesOfDay() / 30; }

    // Wall-clock minute at which real minute `real` (from midnight) falls.
    int WallMinuteOfRealMinute(int real) const {
        // Autumn: real minutes 120..179 and 180..239 both land on wall 02:00-03:00, so real minute
        // 200 gives wall 140.
        if (autumn_ && real >= 180) {
            return real - 60;
        }
        // Spring: wall jumps from 02:00 to 03:00, so real minute 120 gives wall 180.
        if (spring_ && real >= 120) {
            return real + 60;
        }
        return real;
    }

    // Real minutes since midnight at wall-clock `time`; an ambiguous autumn
    // time counts as its first occurrence.
    int RealMinutesPassed(const QTime& time) const {
        const int wall = WallMinuteOf(time);
        // Mapping wall to real on the autumn day, wall 02:30 stays 150 (its first occurrence)
        // while wall 03:00 becomes 240.
        if (autumn_ && wall >= 180) {
            return wall + 60;
        }
        if (spring_ && wall >= 120) {
            // Wall minutes 120..179 do not exist on the spring day; they are clamped to real
            // minute 120 instead of going below it.
            return std::max(120, wall - 60);
        }
        return wall;
    }

    // Real minutes of the whole day: 1500 on the autumn day, 1380 in spring.
    int RealMinutesOfDay() const {
        return kMinutesPerDay + (autumn_ ? 60 : 0) - (spring_ ? 60 : 0);
    }

    int WallMinuteOfHalfHour(int halfHour) const {
        // Half-hour n starts at real minute (n-1)*30; on the autumn day half-hour 7 starts at real
        // 180, which is wall 120.
        return WallMinuteOfRealMinute((halfHour - 1) * 30);
    }

    // Values are sampled at the middle of the half-hour in wall time, which is what load and
    // temperature curves take.
    double HalfHourMiddle(int halfHour) const { return WallMinuteOfHalfHour(halfHour) + 15.0; }

    // Integer division: at 10:44 on an ordinary day, 644 / 30 gives 21 finished half-hours.
    int FinishedHalfHours(const QTime& time) const { return RealMinutesPassed(time) / 30; }

    // Half-hours of the day that have values when the data end at `end`.
    int HalfHoursUntil(const QDateTime& end) const {
        // Past days are complete, the end day is cut at the end time, and days after it have no
        // values.
        if (day_ < end.date()) {
            return HalfHours();
        }
        return day_ == end.date() ? FinishedHalfHours(end.time()) : 0;
    }

    // The half-hours whose consumption makes up hour `hour` (1..24).
    std::vector<int> HalfHoursOfHour(int hour) const {
        std::vector<int> halfHours;
        // Scans all half-hours of the day and keeps those whose wall start falls in hour-1; on the
        // autumn day hour 3 collects four half-hours (5, 6, 7, 8), on the spring day it collects
        // none.
        for (int n = 1; n <= HalfHours(); ++n) {
            if (WallMinuteOfHalfHour(n) / 60 == hour - 1) {
                halfHours.push_back(n);
            }
        }
        return halfHours;
    }

  private:
    QDate day_;
    bool autumn_;
    bool spring_;
};

// Dates are written as the wall-clock moment returned by platform::WallClock, converted by
// DbDateTimeParam.
QVariant DayParam(const QDate& day) {
    return platform::DbDateTimeParam(platform::WallClock(day));
}

// ---- weather and load ------------------------------------------------------

double WeatherOfDay(unsigned seed, qint64 julianDay) {
    // A day's weather swing lies in [-5, 5) °C and depends only on seed and day.
    return 5.0 * Signed({seed, kWeather, julianDay});
}

// Air temperature, °C: the season, a day-to-day weather swing and the daily
// round with its minimum at 04:00.
double TemperatureAt(unsigned seed, const QDate& day, double wallMinute) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // Seasonal mean: the cosine peaks at day 20, so mid-January gives about 5 - 14 = -9 °C and
    // mid-July about +19 °C.
    const double season = 5.0 - 14.0 * std::cos(kTwoPi * (day.dayOfYear() - 20) / 365.25);
    const double dayShare = wallMinute / kMinutesPerDay;
    const qint64 jd = day.toJulianDay();
    // Interpolates from this day's swing to the next day's over the day, so the temperature has no
    // step at midnight.
    const double weather =
        WeatherOfDay(seed, jd) + (WeatherOfDay(seed, jd + 1) - WeatherOfDay(seed, jd)) * dayShare;
    // Daily round of ±4 °C: -4 at 04:00, +4 at 16:00.
    const double round = -4.0 * std::cos(kTwoPi * (wallMinute / 60.0 - 4.0) / 24.0);
    return season + weather + round;
}

enum class LoadKind { Residential, Industrial, Commercial };

// A rise of the load around an hour of the day.
struct Bump {
    double hour;
    double width;   // hours
    double height;  // share of the peak load
};

// One row of load parameters per LoadKind, looked up by TraitsOf.
struct KindTraits {
    double base;  // night share of the peak load
    std::array<Bump, 3> bumps;
    double weekendFactor;
    double heating;  // growth of the load per degree below 12 °C
};

// In the order of LoadKind.
constexpr std::array<KindTraits, 3> kKindTraits = {{
    {0.44, {{{8.0, 1.3, 0.34}, {13.5, 4.5, 0.22}, {20.0, 2.2, 0.55}}}, 1.06, 0.012},
    {0.48, {{{12.5, 5.0, 0.55}, {12.5, 0.6, -0.12}, {0.0, 1.0, 0.0}}}, 0.55, 0.004},
    {0.29, {{{14.5, 5.0, 0.68}, {0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}}}, 0.75, 0.008},
}};

const KindTraits& TraitsOf(LoadKind kind) {
    // Indexes by the enum's numeric value, so the table order must match the declaration order of
    // LoadKind.
    return kKindTraits[static_cast<std::size_t>(kind)];
}

// Share of the peak load at `hour` (0..24) of a working day.
double DailyShare(const KindTraits& traits, double hour) {
    double share = traits.base;
    for (const Bump& b : traits.bumps) {
        // Distance on a 24-hour circle: hour 23 and a bump at 1 are 2 hours apart, not 22.
        const double distance = std::min(std::abs(hour - b.hour), 24.0 - std::abs(hour - b.hour));
        // Gaussian bump: at one width from the centre it adds height/e, about 37 % of its height.
        share += b.height * std::exp(-(distance / b.width) * (distance / b.width));
    }
    return share;
}

LoadKind NextKind(LoadKind kind) {
    // Cycles Residential, Industrial, Commercial and back to Residential.
    switch (kind) {
        case LoadKind::Residential:
            return LoadKind::Industrial;
        case LoadKind::Industrial:
            return LoadKind::Commercial;
        case LoadKind::Commercial:
            break;
    }
    return LoadKind::Residential;
}

// One metered channel of a feeder.
struct Series {
    // The first three fields together with channel name one metered value series in the tables
    // written below.
    int sybRnk = 0;
    int nOb = 0;
    int nFid = 0;
    int channel = 1;  // 1 receipt, 2 delivery
    double peakKw = 0.0;
    LoadKind kind = LoadKind::Residential;
};

std::int64_t SeriesKey(const Series& s) {
    // Packs the fields into one number; with sybRnk 1, nOb 101, nFid 1, channel 1 it gives
    // 10010100011. It stays unique only while nOb < 100000, nFid < 10000 and channel < 10.
    return ((static_cast<std::int64_t>(s.sybRnk) * 100000 + s.nOb) * 10000 + s.nFid) * 10 +
           s.channel;
}

// Load without meter noise, kW.
double ExpectedKw(const Series& s, unsigned seed, const QDate& day, double wallMinute) {
    const KindTraits& traits = TraitsOf(s.kind);
    const double share = DailyShare(traits, wallMinute / 60.0);
    // Qt numbers Saturday 6 and Sunday 7, so both weekend days get the kind's weekend factor.
    const bool weekend = day.dayOfWeek() >= Qt::Saturday;
    // Heating only adds load below 12 °C: at 2 °C a residential feeder gets 1 + 0.012 * 10 = 1.12
    // times its load.
    const double cold = std::max(0.0, 12.0 - TemperatureAt(seed, day, wallMinute));
    return s.peakKw * share * (weekend ? traits.weekendFactor : 1.0) *
           (1.0 + traits.heating * cold);
}

constexpr double kMeterNoiseShare = 0.04;

// Load as metered, kW; `sample` tells the samples of a day apart.
double MeteredKw(const Series& s, unsigned seed, const QDate& day, double wallMinute,
                 std::int64_t sample) {
    // The noise is ±4 % and keyed by series, day and sample, so two samples on the same day never
    // share a draw unless their sample numbers coincide.
    const double noise = Signed({seed, kMeterNoise, SeriesKey(s), day.toJulianDay(), sample});
    return ExpectedKw(s, seed, day, wallMinute) * (1.0 + kMeterNoiseShare * noise);
}

// Expected consumption of the given half-hours of a day, kW·h.
double ExpectedKwh(const Series& s, unsigned seed, const DayClock& clock,
                   const std::vector<int>& halfHours) {
    double kwh = 0.0;
    for (const int n : halfHours) {
        // Each half-hour contributes its mid-point power times half an hour; an empty list gives
        // 0.
        kwh += 0.5 * ExpectedKw(s, seed, clock.Day(), clock.HalfHourMiddle(n));
    }
    return kwh;
}

// Rounds to `decimals` places; a negative count rounds to tens, hundreds...
double Rounded(double value, int decimals) {
    // Rounded(1.23456, 3) gives 1.235; Rounded(1234.5, -1) divides by 10, rounds 123.45 to 123 and
    // gives 1230.
    const double scale = std::pow(10.0, std::abs(decimals));
    return decimals >= 0 ? std::round(value * scale) / scale : std::round(value / scale) * scale;
}

// ---- gaps in the half-hour values ------------------------------------------

struct Outage {
    std::int64_t seriesKey = 0;
    QDate day;
    int firstHalfHour = 0;
    int lastHalfHour = 0;
};

// Decides which half-hour values are left out: listed outages first, then a random share.
struct GapRule {
    double randomShare = 0.0;
    std::vector<Outage> outages;

    bool Skips(unsigned seed, const Series& s, const QDate& day, int halfHour) const {
        const std::int64_t key = SeriesKey(s);
        for (const Outage& o : outages) {
            // Outage bounds are inclusive half-hour numbers of one day.
            if (o.seriesKey == key && o.day == day && halfHour >= o.firstHalfHour &&
                halfHour <= o.lastHalfHour) {
                return true;
            }
        }
        // Otherwise a hash draw below randomShare skips the value; with 0.0006, about 6 of every
        // 10000 half-hours are missing.
        return Unit({seed, kRandomGap, key, day.toJulianDay(), halfHour}) < randomShare;
    }
};

constexpr double kRandomGapShare = 0.0006;

// ---- writing -----------------------------------------------------------------

QString DriverText(const QSqlError& error, const QString& fallback) {
    // Falls back to a fixed message when the driver gives no error text.
    const QString text = error.text().trimmed();
    return text.isEmpty() ? fallback : text;
}

// Scopes a database transaction: constructing it begins one, destroying it without Commit rolls
// back, so an exception thrown during the writes undoes them.
class Transaction {
  public:
    explicit Transaction(const QString& connectionName)
        : db_(QSqlDatabase::database(connectionName, false)) {
        // The connection is fetched without opening it, so it must already be open; otherwise, or
        // if the transaction cannot start, construction throws.
        if (!db_.isOpen() || !db_.transaction()) {
            throw DatabaseError(DriverText(db_.lastError(), QStringLiteral("No transaction")));
        }
    }
    ~Transaction() {
        if (!committed_) {
            db_.rollback();
        }
    }
    // Not copyable, so one transaction is committed or rolled back exactly once.
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit() {
        if (!db_.commit()) {
            throw DatabaseError(DriverText(db_.lastError(), QStringLiteral("Commit failed")));
        }
        // Set only after a successful commit; a failed commit throws and the destructor then rolls
        // back.
        committed_ = true;
    }

  private:
    QSqlDatabase db_;
    bool committed_ = false;
};

// Inserts rows into one table, many rows a statement. The statement for a full
// batch is prepared once; the rest goes with one more at the end.
class BulkInsert {
  public:
    // The member order table_, columns_ before batch_ matters: Prepare in the initialiser list
    // reads them.
    BulkInsert(const QString& connectionName, QString table, QStringList columns)
        : db_(QSqlDatabase::database(connectionName, false)),
          table_(std::move(table)),
          columns_(std::move(columns)),
          batch_(Prepare(kRowsPerStatement)) {}

    // Every row must hold exactly one value per column; pending_ is a flat list and the batch
    // fires when it holds 200 rows' worth of values.
    void Add(std::initializer_list<QVariant> row) {
        pending_.append(row);
        if (pending_.size() == kRowsPerStatement * columns_.size()) {
            Run(batch_);
        }
    }

    // Writes what is left; returns the number of rows inserted.
    qint64 Finish() {
        // Leftover rows need a statement of their own size, prepared here; with 450 rows, two full
        // batches run in Add and a 50-row statement runs here.
        if (!pending_.isEmpty()) {
            QSqlQuery rest = Prepare(static_cast<int>(pending_.size() / columns_.size()));
            Run(rest);
        }
        return rows_;
    }

  private:
    static constexpr int kRowsPerStatement = 200;

    // With columns a, b and two rows the statement reads INSERT INTO t (a, b) VALUES (?, ?), (?,
    // ?).
    QSqlQuery Prepare(int rowCount) const {
        const QString oneRow =
            QStringLiteral("(") +
            QStringList(columns_.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
            QStringLiteral(")");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(table_, columns_.join(QStringLiteral(", ")),
                                     QStringList(rowCount, oneRow).join(QStringLiteral(", ")));
        QSqlQuery query(db_);
        if (!query.prepare(sql)) {
            throw DatabaseError(DriverText(query.lastError(), QStringLiteral("Prepare failed")));
        }
        return query;
    }

    void Run(QSqlQuery& query) {
        // Binds the flat list by position, which matches the row-major order of the placeholders.
        for (int i = 0; i < pending_.size(); ++i) {
            query.bindValue(i, pending_[i]);
        }
        // On failure this throws before clearing, so pending_ keeps the rows and rows_ is not
        // increased.
        if (!query.exec()) {
            throw DatabaseError(DriverText(query.lastError(), QStringLiteral("Insert failed")));
        }
        rows_ += pending_.size() / columns_.size();
        pending_.clear();
    }

    QSqlDatabase db_;
    QString table_;
    QStringList columns_;
    QSqlQuery batch_;
    QVariantList pending_;
    qint64 rows_ = 0;
};

// kWh values are stored with three decimals.
QVariant Kwh(double value) {
    return Rounded(value, 3);
}

// Returns one more than the largest key in the column, or 1 for an empty table through coalesce.
int NextKey(const QString& connectionName, const QString& table, const QString& column) {
    platform::DataSet query(
        connectionName,
        QStringLiteral("select coalesce(max(%1), 0) + 1 as next_key from %2").arg(column, table));
    query.Open();
    return query.Field(QStringLiteral("next_key")).toInt();
}

// ---- the metering network --------------------------------------------------

struct ObjectType {
    int sybRnk;
    const char* name;
};

constexpr std::array<ObjectType, 4> kObjectTypes = {{
    {1, "Подстанции 110 кВ"},
    {2, "Подстанции 35 кВ"},
    {3, "Распределительные пункты 10 кВ"},
    {4, "Трансформаторные подстанции 10/0,4 кВ"},
}};

struct DemoObject {
    int nOb;
    int sybRnk;
    const char* name;
    const char* shortName;
    int firstFeederNumber;
    LoadKind kind;
    double peakKw;
};

// Demo feeders are dealt round-robin over these eight objects; firstFeederNumber offsets the
// number shown in a feeder's name.
constexpr std::array<DemoObject, 8> kObjects = {{
    {101, 1, "ПС 110 кВ Северная", "ПС Северная", 11, LoadKind::Industrial, 1800.0},
    {102, 1, "ПС 110 кВ Заречная", "ПС Заречная", 21, LoadKind::Residential, 1500.0},
    {201, 2, "ПС 35 кВ Луговая", "ПС Луговая", 1, LoadKind::Residential, 900.0},
    {202, 2, "ПС 35 кВ Промзона", "ПС Промзона", 5, LoadKind::Industrial, 1200.0},
    {301, 3, "РП-3 Центральный", "РП-3", 1, LoadKind::Commercial, 600.0},
    {302, 3, "РП-7 Вокзальный", "РП-7", 3, LoadKind::Commercial, 500.0},
    {401, 4, "ТП-45 ул. Садовая", "ТП-45", 12, LoadKind::Residential, 250.0},
    {402, 4, "ТП-112 мкр. Южный", "ТП-112", 2, LoadKind::Residential, 300.0},
}};

struct Feeder {
    int sybRnk = 0;
    int nOb = 0;
    int nFid = 0;
    QString name;
    std::vector<Series> channels;  // receipt first, then delivery when metered
};

Series ChannelOf(const Feeder& f, int channel, double peakKw, LoadKind kind) {
    return Series{f.sybRnk, f.nOb, f.nFid, channel, peakKw, kind};
}

// Feeder `index` of the demo network: spread over the objects, every ninth
// one (from the fifth) a tie line metered in both directions.
Feeder DemoFeeder(int index, unsigned seed) {
    // Index 9 picks object 102 (9 % 8 = 1) and gets nFid 2, so its name number is 21 + 2 - 1 = 22.
    const DemoObject& object = kObjects[index % kObjects.size()];
    Feeder f;
    f.sybRnk = object.sybRnk;
    f.nOb = object.nOb;
    f.nFid = index / static_cast<int>(kObjects.size()) + 1;
    f.name = QStringLiteral("Ф-%1 %2")
                 .arg(object.firstFeederNumber + f.nFid - 1)
                 .arg(QString::fromUtf8(object.shortName));
    // Every third feeder (index 2, 5, 8...) takes the next load kind after its object's kind, so
    // one object has feeders of two kinds.
    const LoadKind kind = index % 3 == 2 ? NextKind(object.kind) : object.kind;
    // The peak is 0.6 to 1.4 times the object's peak, fixed by seed and index.
    const double peak = object.peakKw * (0.6 + 0.8 * Unit({seed, kFeederSize, index}));
    // Indices 4, 13, 22... become tie lines: receipt at 0.7 of the peak with the feeder's kind and
    // delivery at 0.35 of it with an industrial curve.
    if (index % 9 == 4) {
        f.channels = {ChannelOf(f, 1, 0.7 * peak, kind),
                      ChannelOf(f, 2, 0.35 * peak, LoadKind::Industrial)};
    } else {
        f.channels = {ChannelOf(f, 1, peak, kind)};
    }
    return f;
}

std::vector<Feeder> DemoFeeders(const DemoOptions& options) {
    std::vector<Feeder> feeders;
    for (int i = 0; i < options.feederCount; ++i) {
        feeders.push_back(DemoFeeder(i, options.seed));
    }
    return feeders;
}

// Flattens all channels in feeder order; tie lines add two series.
std::vector<Series> AllSeries(const std::vector<Feeder>& feeders) {
    std::vector<Series> all;
    for (const Feeder& f : feeders) {
        all.insert(all.end(), f.channels.begin(), f.channels.end());
    }
    return all;
}

qint64 WriteObjectTypes(const QString& connectionName,
                        const std::vector<std::pair<int, QString>>& types) {
    // Returns the number of rows written, as reported by BulkInsert.
    BulkInsert insert(connectionName, QStringLiteral("syb_rnk"), {"syb_rnk", "txt"});
    for (const auto& [sybRnk, name] : types) {
        insert.Add({sybRnk, name});
    }
    return insert.Finish();
}

struct ObjectRow {
    int nOb;
    int sybRnk;
    QString name;
};

qint64 WriteObjects(const QString& connectionName, const std::vector<ObjectRow>& objects) {
    BulkInsert insert(connectionName, QStringLiteral("obekt"), {"n_ob", "syb_rnk", "txt"});
    for (const ObjectRow& o : objects) {
        insert.Add({o.nOb, o.sybRnk, o.name});
    }
    return insert.Finish();
}

// Feeders, and for every object of theirs the row n_fid = 0 the metering
// system keeps for the object itself.
qint64 WriteFeeders(const QString& connectionName, const std::vector<Feeder>& feeders) {
    BulkInsert insert(connectionName, QStringLiteral("fid"), {"syb_rnk", "n_ob", "n_fid", "txt"});
    // Remembers objects already given their total row, so each object gets exactly one n_fid = 0
    // row, written just before its first feeder.
    std::vector<int> objectsDone;
    for (const Feeder& f : feeders) {
        if (std::find(objectsDone.begin(), objectsDone.end(), f.nOb) == objectsDone.end()) {
            objectsDone.push_back(f.nOb);
            insert.Add({f.sybRnk, f.nOb, 0, QStringLiteral("Итого по объекту")});
        }
        insert.Add({f.sybRnk, f.nOb, f.nFid, f.name});
    }
    return insert.Finish();
}

// Half-hour values of all series from the first day up to `end`.
qint64 WriteHalfHours(const QString& connectionName, const std::vector<Series>& series,
                      unsigned seed, const QDate& firstDay, const QDateTime& end,
                      const GapRule& gaps) {
    BulkInsert insert(connectionName, QStringLiteral("buf_v_int"),
                      {"syb_rnk", "n_ob", "n_fid", "n_gr_ty", "dd_mm_yyyy", "n_inter_ras", "val"});
    // Walks every day from firstDay through end's date; HalfHoursUntil cuts the last one at the
    // end time.
    for (QDate day = firstDay; day <= end.date(); day = day.addDays(1)) {
        const DayClock clock(day);
        const QVariant dayParam = DayParam(day);
        const int count = clock.HalfHoursUntil(end);
        for (const Series& s : series) {
            for (int n = 1; n <= count; ++n) {
                if (!gaps.Skips(seed, s, day, n)) {
                    // The half-hour number doubles as the noise sample, so a half-hour's value
                    // depends only on seed, series, day and n.
                    const double kw = MeteredKw(s, seed, day, clock.HalfHourMiddle(n), n);
                    // Stored value is the energy of the half-hour: power times 0.5 h.
                    insert.Add({s.sybRnk, s.nOb, s.nFid, s.channel, dayParam, n, Kwh(0.5 * kw)});
                }
            }
        }
    }
    return insert.Finish();
}

// One- and three-minute values of the first `realMinutes` minutes of `day`,
// numbered in real time.
qint64 WriteShortIntervals(const QString& connectionName, const std::vector<Series>& series,
                           unsigned seed, const QDate& day, int realMinutes) {
    BulkInsert insert(
        connectionName, QStringLiteral("buf_v_ob"),
        {"syb_rnk", "n_ob", "n_fid", "n_gr_ty", "interv", "n_inter", "dd_mm_yyyy", "val"});
    const QVariant dayParam = DayParam(day);
    const DayClock clock(day);
    // Writes the one-minute values of all series first, then the three-minute ones.
    for (const int interval : {1, 3}) {
        for (const Series& s : series) {
            // Only whole intervals are written: with 100 real minutes that is 100 one-minute and
            // 33 three-minute values.
            for (int n = 1; n <= realMinutes / interval; ++n) {
                // Middle of interval n in wall time: for three-minute n = 2, real minute 3 gives
                // wall 3 + 1.5 = 4.5 on an ordinary day.
                const double middle =
                    clock.WallMinuteOfRealMinute((n - 1) * interval) + interval / 2.0;
                // Adding interval * 10000 keeps one- and three-minute samples apart from each
                // other and from the half-hour samples 1..50.
                const double kw = MeteredKw(s, seed, day, middle, interval * 10000 + n);
                insert.Add({s.sybRnk, s.nOb, s.nFid, s.channel, interval, n, dayParam,
                            Kwh(kw * interval / 60.0)});
            }
        }
    }
    return insert.Finish();
}

// ---- indicators ----------------------------------------------------------------

struct Member {
    // sumSign is the sign with which the series enters the indicator's sum; ReceiptSign is derived
    // from the channel.
    Series series;
    int sumSign = 1;
    // Channel 1 (receipt) gives +1 and any other channel -1; it is written as znak_po.
    int ReceiptSign() const { return series.channel == 1 ? 1 : -1; }
};

struct Indicator {
    int id = 0;
    QString name;
    int allowPercent = 3;
    QString compName;
    bool shown = true;
    std::vector<Member> members;
    // For these hour keys PlanFactor always takes the outlier branch.
    std::vector<QDateTime> forcedOutliers;  // hour keys whose plan misses clearly
};

struct IndicatorBlueprint {
    const char* name;
    int allowPercent;
    bool ownComputer;
    bool shown;
    int receiptFeeders;
    bool subtractsDelivery;  // minus the delivery of a tie line
    bool netOfTieLine;       // plus a tie line's receipt minus its delivery
};

// Receipt feeders come from the one-way list; a blueprint that subtracts delivery or nets a tie
// line also takes the next tie line.
constexpr std::array<IndicatorBlueprint, 5> kBlueprints = {{
    {"Северный район: потребление", 3, true, true, 6, false, false},
    {"Промзона без транзита", 5, true, true, 5, true, false},
    {"Городские сети 10 кВ", 2, true, true, 6, false, true},
    {"Собственные нужды подстанций", 4, true, false, 3, false, false},
    {"Заречный район", 3, false, true, 4, false, false},
}};

const QString kOtherComputer = QStringLiteral("DISPATCH-2");

// Splits the demo feeders into those metered one way and the tie lines.
std::pair<std::vector<Feeder>, std::vector<Feeder>> OneWayAndTieLines(
    const std::vector<Feeder>& feeders) {
    std::vector<Feeder> oneWay;
    std::vector<Feeder> ties;
    for (const Feeder& f : feeders) {
        (f.channels.size() > 1 ? ties : oneWay).push_back(f);
    }
    return {oneWay, ties};
}

Indicator FromBlueprint(const IndicatorBlueprint& b, int id, const QString& compName) {
    Indicator indicator;
    indicator.id = id;
    indicator.name = QString::fromUtf8(b.name);
    indicator.allowPercent = b.allowPercent;
    // Indicators not assigned to the own computer get kOtherComputer instead of the caller's name.
    indicator.compName = b.ownComputer ? compName : kOtherComputer;
    indicator.shown = b.shown;
    return indicator;
}

// The last two finished hours of the day of `now`, where the first indicator's
// plan misses so that today's view shows it.
std::vector<QDateTime> TodaysOutliers(const QDateTime& now) {
    std::vector<QDateTime> hours;
    // At 14:20 this picks hours 13 and 14; at 00:30 both candidates are below 1 and the list is
    // empty, at 01:10 only hour 1 remains.
    for (int hour = now.time().hour() - 1; hour <= now.time().hour(); ++hour) {
        if (hour >= 1) {
            hours.push_back(HourKey(now.date(), hour));
        }
    }
    return hours;
}

std::vector<Indicator> DemoIndicators(const DemoOptions& options) {
    // The feeders are rebuilt from the same options as FillMetering uses, so with equal options
    // the members match the written series.
    const auto [oneWay, ties] = OneWayAndTieLines(DemoFeeders(options));
    std::vector<Indicator> indicators;
    std::size_t nextOneWay = 0;
    std::size_t nextTie = 0;
    for (const IndicatorBlueprint& b : kBlueprints) {
        Indicator indicator =
            FromBlueprint(b, static_cast<int>(indicators.size()) + 1, options.compName);
        for (int i = 0; i < b.receiptFeeders; ++i) {
            // Feeders are handed out in turn and wrap round with the modulo, so a small network
            // makes indicators share feeders.
            indicator.members.push_back({oneWay[nextOneWay++ % oneWay.size()].channels[0], 1});
        }
        if (b.subtractsDelivery || b.netOfTieLine) {
            // The modulo needs at least one tie line, which exists only when there is a feeder
            // with index 4.
            const Feeder& tie = ties[nextTie++ % ties.size()];
            if (b.netOfTieLine) {
                indicator.members.push_back({tie.channels[0], 1});
            }
            // A tie line's delivery channel always enters with sign -1; for a netting indicator
            // the receipt channel was added with +1 just before it.
            indicator.members.push_back({tie.channels[1], -1});
        }
        indicators.push_back(indicator);
    }
    // Only the first indicator gets forced misses, at the last hours of today.
    indicators.front().forcedOutliers = TodaysOutliers(options.now);
    return indicators;
}

qint64 WriteIndicators(const QString& connectionName, const std::vector<Indicator>& indicators) {
    BulkInsert insert(connectionName, QStringLiteral("vemta_sp"),
                      {"id", "idname", "allow_percent", "comp_name", "show_default"});
    for (const Indicator& i : indicators) {
        insert.Add({i.id, i.name, i.allowPercent, i.compName, i.shown ? 1 : 0});
    }
    return insert.Finish();
}

qint64 WriteCompositions(const QString& connectionName, const std::vector<Indicator>& indicators) {
    BulkInsert insert(connectionName, QStringLiteral("vemta_sp_sostav"),
                      {"id_sp", "syb_rnk", "n_ob", "n_fid", "znak_po", "sum_znak"});
    for (const Indicator& i : indicators) {
        for (const Member& m : i.members) {
            // Members are written by series, so a member's channel appears only through the
            // receipt sign.
            insert.Add(
                {i.id, m.series.sybRnk, m.series.nOb, m.series.nFid, m.ReceiptSign(), m.sumSign});
        }
    }
    return insert.Finish();
}

double ExpectedIndicatorKwh(const Indicator& indicator, unsigned seed, const DayClock& clock,
                            int hour) {
    // The same half-hours are used for every member, so on the spring day hour 3 sums to 0 and on
    // the autumn day it holds two hours' worth.
    const std::vector<int> halfHours = clock.HalfHoursOfHour(hour);
    double kwh = 0.0;
    for (const Member& m : indicator.members) {
        kwh += m.sumSign * ExpectedKwh(m.series, seed, clock, halfHours);
    }
    return kwh;
}

constexpr double kOutlierShare = 0.025;

// Plan over expected consumption: mostly within a third of the allowed
// deviation, now and then two to three times the allowed deviation off.
double PlanFactor(const Indicator& indicator, unsigned seed, const QDate& day, int hour) {
    // With allowPercent 3, normal factors lie in [0.99, 1.01) and outliers miss by 0.06 up to
    // 0.09.
    const double allowed = indicator.allowPercent / 100.0;
    const qint64 jd = day.toJulianDay();
    const bool forced = std::find(indicator.forcedOutliers.begin(), indicator.forcedOutliers.end(),
                                  HourKey(day, hour)) != indicator.forcedOutliers.end();
    // About 2.5 % of hours are outliers by draw; each draw uses its own stream, so size and sign
    // are independent of the decision.
    if (forced || Unit({seed, kOutlier, indicator.id, jd, hour}) < kOutlierShare) {
        const double miss = allowed * (2.0 + Unit({seed, kOutlierSize, indicator.id, jd, hour}));
        // Forced outliers and about 60 % of drawn ones return a factor below 1, putting the plan
        // under the expected consumption.
        const bool overrun = forced || Unit({seed, kOutlierSign, indicator.id, jd, hour}) < 0.6;
        return overrun ? 1.0 - miss : 1.0 + miss;
    }
    return 1.0 + allowed / 3.0 * Signed({seed, kPlanBias, indicator.id, jd, hour});
}

// Contract volumes: flat over the night and over the day, from the day's mean.
double ContractKwh(double dayMeanKwh, int hour) {
    // Hours 8 to 22 are daytime: a day mean of 1234 kWh gives 1332.72 rounded to 1330; night hours
    // give 1048.9 rounded to 1050.
    const bool daytime = hour >= 8 && hour <= 22;
    return Rounded(dayMeanKwh * (daytime ? 1.08 : 0.85), -1);
}

void AddDayOfPlans(BulkInsert& insert, const Indicator& indicator, unsigned seed,
                   const QDate& day) {
    const DayClock clock(day);
    // All 24 expected values are computed before any row, since the contract volumes need the
    // day's mean.
    std::array<double, 24> expected{};
    for (int hour = 1; hour <= 24; ++hour) {
        expected[hour - 1] = ExpectedIndicatorKwh(indicator, seed, clock, hour);
    }
    const double mean = std::accumulate(expected.begin(), expected.end(), 0.0) / 24.0;
    for (int hour = 1; hour <= 24; ++hour) {
        const double plan = expected[hour - 1] * PlanFactor(indicator, seed, day, hour);
        // The plan is written rounded to whole kWh under the hour's key.
        insert.Add({indicator.id, platform::DbDateTimeParam(HourKey(day, hour)), std::round(plan),
                    ContractKwh(mean, hour)});
    }
}

qint64 WritePlans(const QString& connectionName, const std::vector<Indicator>& indicators,
                  unsigned seed, const QDate& firstDay, const QDate& lastDay) {
    BulkInsert insert(connectionName, QStringLiteral("vemta_kvadrol"),
                      {"id", "iddate", "\"limit\"", "limit_rd"});
    for (const Indicator& indicator : indicators) {
        for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
            AddDayOfPlans(insert, indicator, seed, day);
        }
    }
    return insert.Finish();
}

// Hourly temperatures of the days, replacing those stored.
qint64 WriteTemperatures(const QString& connectionName, unsigned seed, const QDate& firstDay,
                         const QDate& lastDay) {
    // Deletes the range first, so writing the same days twice replaces the temperatures instead of
    // duplicating them.
    platform::ExecSql(connectionName,
                      QStringLiteral("DELETE FROM vemta_kvadrol_temperature "
                                     "WHERE iddate >= :first AND iddate <= :last"),
                      {{QStringLiteral("first"), platform::DbDateTimeParam(HourKey(firstDay, 1))},
                       {QStringLiteral("last"), platform::DbDateTimeParam(HourKey(lastDay, 24))}});
    BulkInsert insert(connectionName, QStringLiteral("vemta_kvadrol_temperature"),
                      {"iddate", "temperature"});
    for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
        for (int hour = 1; hour <= 24; ++hour) {
            // Each hour's temperature is taken at its middle: hour 1 at 00:30, hour 24 at 23:30.
            const double t = TemperatureAt(seed, day, hour * 60.0 - 30.0);
            insert.Add({platform::DbDateTimeParam(HourKey(day, hour)), Rounded(t, 1)});
        }
    }
    return insert.Finish();
}

void ClearReference(const QString& connectionName) {
    // Empties the four reference tables completely before FillReference rewrites them.
    for (const char* table :
         {"vemta_kvadrol", "vemta_sp_sostav", "vemta_sp", "vemta_kvadrol_temperature"}) {
        platform::ExecSql(connectionName,
                          QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
}

// ---- options -------------------------------------------------------------------

void CheckOptions(const DemoOptions& options) {
    // Rejects an invalid moment, fewer than one day or too few feeders before anything is written.
    if (!options.now.isValid() || options.days < 1 || options.feederCount < kMinFeederCount) {
        throw platform::Error(
            QStringLiteral("Demo data need a valid moment, at least one day and at least %1 "
                           "feeders")
                .arg(kMinFeederCount));
    }
}

QDate FirstDay(const DemoOptions& options) {
    // days = 1 starts today; days = 7 starts six days before the date of now.
    return options.now.date().addDays(1 - options.days);
}

// A few missing values beside the random ones: a feeder cut off for three
// hours two days ago, another whose last half-hour has not come in yet.
GapRule DemoGaps(const DemoOptions& options, const std::vector<Feeder>& feeders) {
    GapRule gaps;
    gaps.randomShare = kRandomGapShare;
    const QDate today = options.now.date();
    // Feeder 3 misses half-hours 21 to 26 two days back, three hours that on an ordinary day are
    // 10:00 to 13:00 on the wall clock.
    gaps.outages.push_back({SeriesKey(feeders[3].channels[0]), today.addDays(-2), 21, 26});
    // last is the newest half-hour WriteHalfHours writes for today; before 00:30 it is 0, which
    // matches no half-hour since numbering starts at 1.
    const int last = DayClock(today).FinishedHalfHours(options.now.time());
    // Indices 3 and 7 need at least eight feeders.
    gaps.outages.push_back({SeriesKey(feeders[7].channels[0]), today, last, last});
    return gaps;
}

std::vector<std::pair<int, QString>> DemoObjectTypes() {
    std::vector<std::pair<int, QString>> types;
    for (const ObjectType& t : kObjectTypes) {
        types.emplace_back(t.sybRnk, QString::fromUtf8(t.name));
    }
    return types;
}

std::vector<ObjectRow> DemoObjects() {
    std::vector<ObjectRow> objects;
    for (const DemoObject& o : kObjects) {
        objects.push_back({o.nOb, o.sybRnk, QString::fromUtf8(o.name)});
    }
    return objects;
}

// ---- the bench indicator ---------------------------------------------------------

std::vector<Feeder> BenchFeeders(const BenchIndicatorOptions& options, int sybRnk, int nOb) {
    std::vector<Feeder> feeders;
    for (int i = 0; i < options.feederCount; ++i) {
        Feeder f;
        f.sybRnk = sybRnk;
        f.nOb = nOb;
        f.nFid = i + 1;
        f.name = QStringLiteral("Ф-%1 Стенд %2").arg(i + 1).arg(nOb);
        // Load kinds cycle Residential, Industrial, Commercial over the bench feeders.
        const auto kind = static_cast<LoadKind>(i % 3);
        // Peaks lie between 200 and 1200 kW; hashing nOb in makes feeders of different benches
        // differ under the same seed.
        const double peak = 200.0 + 1000.0 * Unit({options.seed, kFeederSize, nOb, i});
        f.channels = {ChannelOf(f, 1, peak, kind)};
        feeders.push_back(f);
    }
    return feeders;
}

Indicator BenchIndicator(const BenchIndicatorOptions& options, int id,
                         const std::vector<Feeder>& feeders) {
    Indicator indicator;
    indicator.id = id;
    // The name carries the number of feeders.
    indicator.name =
        QStringLiteral("Нагрузочный показатель (%1 присоединений)").arg(feeders.size());
    indicator.allowPercent = options.allowPercent;
    indicator.compName = options.compName;
    for (const Feeder& f : feeders) {
        // Every bench feeder enters the sum with +1.
        indicator.members.push_back({f.channels[0], 1});
    }
    return indicator;
}

void CheckBenchOptions(const BenchIndicatorOptions& options) {
    // A valid range needs both days valid and lastDay not before firstDay; one day is allowed.
    if (options.feederCount < 1 || !options.firstDay.isValid() || !options.lastDay.isValid() ||
        options.lastDay < options.firstDay) {
        throw platform::Error(
            QStringLiteral("A bench indicator needs feeders and a valid range of days"));
    }
}

}  // namespace

RowCounts FillMetering(const QString& connectionName, const DemoOptions& options) {
    CheckOptions(options);
    // Tables are created before the transaction starts, so they stay even if the writes below roll
    // back.
    schema::CreateMeteringTables(connectionName);
    const std::vector<Feeder> feeders = DemoFeeders(options);
    const std::vector<Series> series = AllSeries(feeders);
    // All metering rows are written in one transaction; any throw leaves none of them.
    Transaction transaction(connectionName);
    RowCounts counts;
    counts[QStringLiteral("syb_rnk")] = WriteObjectTypes(connectionName, DemoObjectTypes());
    counts[QStringLiteral("obekt")] = WriteObjects(connectionName, DemoObjects());
    counts[QStringLiteral("fid")] = WriteFeeders(connectionName, feeders);
    counts[QStringLiteral("buf_v_int")] =
        WriteHalfHours(connectionName, series, options.seed, FirstDay(options), options.now,
                       DemoGaps(options, feeders));
    // Short intervals cover only today, up to the real minute of now, so the autumn day after
    // 03:00 wall counts the repeated hour.
    counts[QStringLiteral("buf_v_ob")] =
        WriteShortIntervals(connectionName, series, options.seed, options.now.date(),
                            DayClock(options.now.date()).RealMinutesPassed(options.now.time()));
    transaction.Commit();
    return counts;
}

RowCounts FillReference(const QString& connectionName, const DemoOptions& options) {
    CheckOptions(options);
    // Indicators are built before the transaction begins, so any exception while building them
    // leaves the tables as they were.
    const std::vector<Indicator> indicators = DemoIndicators(options);
    const QDate firstDay = FirstDay(options);
    const QDate lastDay = options.now.date();
    Transaction transaction(connectionName);
    // The clearing runs inside the transaction, so it is committed together with the new rows.
    ClearReference(connectionName);
    RowCounts counts;
    counts[QStringLiteral("vemta_sp")] = WriteIndicators(connectionName, indicators);
    counts[QStringLiteral("vemta_sp_sostav")] = WriteCompositions(connectionName, indicators);
    counts[QStringLiteral("vemta_kvadrol")] =
        WritePlans(connectionName, indicators, options.seed, firstDay, lastDay);
    counts[QStringLiteral("vemta_kvadrol_temperature")] =
        WriteTemperatures(connectionName, options.seed, firstDay, lastDay);
    transaction.Commit();
    return counts;
}

int AddBenchIndicator(const QString& referenceConnection, const QString& meteringConnection,
                      const BenchIndicatorOptions& options) {
    CheckBenchOptions(options);
    // New keys are taken as max + 1 before any transaction, so the bench gets its own object type,
    // object and indicator id.
    const int sybRnk =
        NextKey(meteringConnection, QStringLiteral("syb_rnk"), QStringLiteral("syb_rnk"));
    const int nOb = NextKey(meteringConnection, QStringLiteral("obekt"), QStringLiteral("n_ob"));
    const int id = NextKey(referenceConnection, QStringLiteral("vemta_sp"), QStringLiteral("id"));
    const std::vector<Feeder> feeders = BenchFeeders(options, sybRnk, nOb);
    {
        // The metering rows are committed in their own transaction before the reference
        // transaction starts.
        Transaction transaction(meteringConnection);
        WriteObjectTypes(meteringConnection,
                         {{sybRnk, QStringLiteral("Испытательные стенды %1").arg(sybRnk)}});
        WriteObjects(meteringConnection, {{nOb, sybRnk, QStringLiteral("Стенд %1").arg(nOb)}});
        WriteFeeders(meteringConnection, feeders);
        // The end is the wall-clock start of the day after lastDay, so every half-hour of lastDay
        // counts as finished; only random gaps apply, with no outages.
        WriteHalfHours(meteringConnection, AllSeries(feeders), options.seed, options.firstDay,
                       platform::WallClock(options.lastDay.addDays(1)),
                       GapRule{kRandomGapShare, {}});
        if (options.shortIntervals) {
            // Short intervals, when asked for, cover the whole of lastDay in real minutes: 1440,
            // or 1500 and 1380 on change days.
            WriteShortIntervals(meteringConnection, AllSeries(feeders), options.seed,
                                options.lastDay, DayClock(options.lastDay).RealMinutesOfDay());
        }
        transaction.Commit();
    }
    const std::vector<Indicator> indicators = {BenchIndicator(options, id, feeders)};
    Transaction transaction(referenceConnection);
    WriteIndicators(referenceConnection, indicators);
    WriteCompositions(referenceConnection, indicators);
    WritePlans(referenceConnection, indicators, options.seed, options.firstDay, options.lastDay);
    WriteTemperatures(referenceConnection, options.seed, options.firstDay, options.lastDay);
    transaction.Commit();
    // Returns the id of the new indicator in the reference database.
    return id;
}

}  // namespace demo
