/*
 * Tests TReferenceStore against a reference database and a metering database. Each parameterised
 * test runs once per engine, on a fixture that seeds two indicators and their feeder composition.
 * Every test drives store calls and then reads the tables back with its own SQL, so the assertions
 * check what reached the database rather than what the store reports. Writes are made to fail in
 * two ways: per-table triggers that Refuse installs and Allow drops, or dropping the reference
 * connection. The last test builds the store on a single SQLite file to check how new indicator
 * keys are chosen.
 */
#include "dialogs/core/reference_store.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <optional>

#include "common/core/hour_key.h"
#include "platform/core/dataset.h"
#include "platform/core/errors.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "test_support_core.h"

using namespace dialogs;

using namespace common;

using namespace testing_support;
using platform::ExecSql;

namespace {

// Connection names shared by the fixture, the store and the raw SQL helpers; every query in this
// file reaches its database through one of these names.
const QString kRef = QStringLiteral("store_reference");
const QString kMeter = QStringLiteral("store_metering");
// The plan column names come from the store itself, so the tests fill and read the same columns
// the store writes.
const QString kPpp = TReferenceStore::kPppColumn;
const QString kRd = TReferenceStore::kRdColumn;

// The editor's fixed messages, compared whole against the text of the ReferenceWriteError each
// failing editor write raises.
const QString kCreateFailed =
    QStringLiteral("При создании контролируемого показателя произошла ошибка");
const QString kEditFailed =
    QStringLiteral("При редактировании контролируемого показателя произошла ошибка");
const QString kDeleteFailed =
    QStringLiteral("При удалении созданного контролируемого показателя произошла ошибка");
const QString kRemoveFailed =
    QStringLiteral("При удалении фидера из состава контролируемого показателя произошла ошибка");

// Arguments follow the column order that Indicators() selects, so Indicator(4, "", 2, "WS-2", 1)
// reads back as 4||2|WS-2|1.
TIndicator Indicator(int id, const QString& name, int percent, const QString& comp, int shown) {
    TIndicator i;
    i.id = id;
    i.idname = name;
    i.allowPercent = percent;
    i.compName = comp;
    i.showDefault = shown;
    return i;
}

// Group 1 and object 10 are the ones SetUp seeds in the metering database, so only the feeder
// number and the two signs vary; only feeders 1 and 2 have names there.
TSostav Feeder(int fid, int znakPo, int sumZnak) {
    TSostav s;
    s.syb_rnk = 1;
    s.n_ob = 10;
    s.n_fid = fid;
    s.znak_po = znakPo;
    s.sum_znak = sumZnak;
    return s;
}

// An empty name leaves two spaces between the key and the signs, as in 1/10/7  1 -1.
QString Text(const TSostav& s) {
    return QStringLiteral("%1/%2/%3 %4 %5 %6")
        .arg(s.syb_rnk)
        .arg(s.n_ob)
        .arg(s.n_fid)
        .arg(s.name)
        .arg(s.znak_po)
        .arg(s.sum_znak);
}

// An hourly value as read back; nullopt for Null.
std::optional<double> Value(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// The store on a reference database and a metering database of one engine:
// indicator 1 "Завод" of workstation "ws" with feeder 1 received (+) and
// feeder 2 delivered (-), and indicator 3 "Город" with feeder 1 received.
class ReferenceStore : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (Postgres()) {
            REQUIRE_PG();
        }
        // Kept so the no-connection cases can reopen the same file after dropping the connection.
        reference = MakeReferenceOf(GetParam(), box);
        OpenFixtureConnection(kRef, reference);
        OpenFixtureConnection(kMeter, MakeMeteringOf(GetParam(), box));
        // One group, one object in it and two named feeders under that object; the composition
        // rows and FeederName look these up by group, object and feeder.
        ExecSql(kMeter, QStringLiteral("insert into syb_rnk values (1, 'Подстанции')"));
        ExecSql(kMeter, QStringLiteral("insert into obekt values (10, 1, 'ПС Северная')"));
        ExecSql(kMeter, QStringLiteral("insert into fid values (1, 10, 1, 'Ф-1 Насосная'), "
                                       "(1, 10, 2, 'Ф-2 Котельная')"));
        Seed();
    }
    // The two indicators and their composition, and nothing else.
    void Seed() {
        // Only the indicators and temperatures are deleted before the composition is reinserted
        // under the same keys, so a reseed relies on deleting an indicator to clear its
        // composition rows.
        ExecSql(kRef, QStringLiteral("delete from vemta_sp"));
        ExecSql(kRef, QStringLiteral("delete from vemta_kvadrol_temperature"));
        ExecSql(kRef, QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, 'ws', 1)"));
        ExecSql(kRef, QStringLiteral("insert into vemta_sp values (3, 'Город', 5, 'ws', 0)"));
        ExecSql(kRef, QStringLiteral("insert into vemta_sp_sostav values (1, 1, 10, 1, 1, 1), "
                                     "(1, 1, 10, 2, -1, -1), (3, 1, 10, 1, 1, 1)"));
    }
    void TearDown() override {
        platform::DropConnection(kRef);
        platform::DropConnection(kMeter);
    }
    bool Postgres() const { return QString::fromLatin1(GetParam()) == QLatin1String("postgresql"); }

    // The rows of a table as text, in key order.
    QStringList Rows(const QString& sql) {
        // Each field goes through toString, so a Null value shows as an empty field between the
        // separators.
        platform::DataSet q(kRef, sql);
        q.Open();
        QStringList rows;
        for (int r = 0; r < q.RecordCount(); ++r) {
            QStringList fields;
            for (int f = 0; f < q.FieldCount(); ++f) {
                fields << q.Value(r, f).toString();
            }
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    QStringList Indicators() {
        return Rows(QStringLiteral(
            "select id, idname, allow_percent, comp_name, show_default from vemta_sp order by id"));
    }
    QStringList Composition() {
        return Rows(
            QStringLiteral("select id_sp, n_fid, znak_po, sum_znak from vemta_sp_sostav "
                           "order by id_sp, n_fid, znak_po"));
    }
    // Reads the first field of the first row; on an empty result value(0) gives an empty string,
    // which converts to 0.
    int Count(const QString& sql) { return Rows(sql).value(0).toInt(); }

    // The database refuses every `op` (insert, update, delete) on `table`
    // with the text "отказано" until Allow.
    void Refuse(const QString& op, const QString& table) {
        // The name is built from the operation and the table, so refusals of different operations
        // or tables can coexist and each is dropped by its own statement.
        const QString name = QStringLiteral("refuse_%1_%2").arg(op, table);
        if (Postgres()) {
            // create or replace lets Refuse run again in a later case without failing on an
            // existing function.
            ExecSql(kRef, QStringLiteral("create or replace function refuse() returns trigger "
                                         "language plpgsql as $$ begin raise exception "
                                         "'отказано'; end $$"));
            ExecSql(kRef, QStringLiteral("create trigger %1 before %2 on %3 for each row "
                                         "execute function refuse()")
                              .arg(name, op, table));
            // PostgreSQL needs the table to drop a trigger, SQLite only the name, so the drop
            // statement is recorded per engine.
            dropTriggers << QStringLiteral("drop trigger %1 on %2").arg(name, table);
        } else {
            // raise(abort, ...) aborts the statement with that text, which
            // FailedFeederWritesTellTheDatabasesText expects to find in the error.
            ExecSql(kRef, QStringLiteral("create trigger %1 before %2 on %3 "
                                         "begin select raise(abort, 'отказано'); end")
                              .arg(name, op, table));
            dropTriggers << QStringLiteral("drop trigger %1").arg(name);
        }
    }
    void Allow() {
        for (const QString& drop : dropTriggers) {
            ExecSql(kRef, drop);
        }
        dropTriggers.clear();
    }

    Sandbox box;
    QString reference;
    QStringList dropTriggers;
    // Built with the fixture, before SetUp opens either connection, and then kept across all cases
    // of a test, including reconnections.
    TReferenceStore store{kRef, kMeter};
};

// The seeded state in the form Indicators() and Composition() return it, ordered by their order-by
// clauses.
const QStringList kIndicators = {QStringLiteral("1|Завод|2|ws|1"),
                                 QStringLiteral("3|Город|5|ws|0")};
const QStringList kComposition = {QStringLiteral("1|1|1|1"), QStringLiteral("1|2|-1|-1"),
                                  QStringLiteral("3|1|1|1")};

using Write = std::function<void(const TReferenceStore&)>;

TEST_P(ReferenceStore, EachWriteChangesOnlyItsRow) {
    struct Case {
        const char* what;
        Write write;
        QStringList indicators;
        QStringList composition;
    };
    // The feeder cases show the composition key: znak_po belongs to it and sum_znak does not. So
    // feeder 1 may be added to indicator 3 with sign -1 beside the existing +1 row. SetFeederSign
    // changes sum_znak only on the row matching feeder and znak_po. RemoveFeeder(1, Feeder(1, 1,
    // 0)) removes row 1|1|1|1 although its sum_znak is 1.
    const Case cases[] = {
        {"insert",
         [](const TReferenceStore& s) { s.InsertIndicator(Indicator(4, "", 2, "WS-2", 1)); },
         kIndicators + QStringList{QStringLiteral("4||2|WS-2|1")}, kComposition},
        {"update rewrites every column but the key",
         [](const TReferenceStore& s) { s.UpdateIndicator(Indicator(3, "Город №2", 4, "Ws", 1)); },
         {kIndicators[0], QStringLiteral("3|Город №2|4|Ws|1")},
         kComposition},
        {"delete takes the composition with it",
         [](const TReferenceStore& s) { s.DeleteIndicator(1); },
         {kIndicators[1]},
         {kComposition[2]}},
        {"delete of a missing indicator", [](const TReferenceStore& s) { s.DeleteIndicator(9); },
         kIndicators, kComposition},
        {"feeder added in its other direction",
         [](const TReferenceStore& s) { s.AddFeeder(3, Feeder(1, -1, -1)); },
         kIndicators,
         {kComposition[0], kComposition[1], QStringLiteral("3|1|-1|-1"), kComposition[2]}},
        {"sign set by the whole key",
         [](const TReferenceStore& s) { s.SetFeederSign(1, Feeder(2, -1, 1)); },
         kIndicators,
         {kComposition[0], QStringLiteral("1|2|-1|1"), kComposition[2]}},
        {"sign of a missing row",
         [](const TReferenceStore& s) { s.SetFeederSign(1, Feeder(2, 1, -1)); }, kIndicators,
         kComposition},
        {"feeder removed by the whole key",
         [](const TReferenceStore& s) { s.RemoveFeeder(1, Feeder(1, 1, 0)); },
         kIndicators,
         {kComposition[1], kComposition[2]}},
        {"removal of a missing row",
         [](const TReferenceStore& s) { s.RemoveFeeder(1, Feeder(1, -1, 0)); }, kIndicators,
         kComposition},
    };
    // Each case sees the seeded state: SetUp seeds before the first, and Seed after every case
    // undoes the write before the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NO_THROW(c.write(store));
        EXPECT_EQ(Indicators(), c.indicators);
        EXPECT_EQ(Composition(), c.composition);
        Seed();
    }
}

// A write of the indicator editor that fails tells the editor's message,
// whatever the database said, and changes nothing.
TEST_P(ReferenceStore, FailedEditorWritesTellTheirMessage) {
    // Refused installs a trigger, NoConnection drops the reference connection, and None relies on
    // the data alone to make the write fail.
    enum class Cause { Refused, NoConnection, None };
    struct Case {
        const char* what;
        Cause cause;
        const char* op;
        const char* table;
        Write write;
        // A reference is enough because every message bound here is a namespace-scope constant
        // that outlives the cases.
        const QString& message;
    };
    const Write insert = [](const TReferenceStore& s) {
        s.InsertIndicator(Indicator(4, "Новый", 2, "ws", 1));
    };
    const Write update = [](const TReferenceStore& s) {
        s.UpdateIndicator(Indicator(1, "Завод №2", 4, "ws", 0));
    };
    const Write remove = [](const TReferenceStore& s) { s.DeleteIndicator(1); };
    const Write removeFeeder = [](const TReferenceStore& s) {
        s.RemoveFeeder(1, Feeder(2, -1, -1));
    };
    // Key 3 is already taken by the seed. Key -1 is what NewIndicatorId returns without a
    // connection, as the last test shows.
    const Case cases[] = {
        {"insert under a taken key", Cause::None, "", "",
         [](const TReferenceStore& s) { s.InsertIndicator(Indicator(3, "Другой", 2, "ws", 1)); },
         kCreateFailed},
        {"insert without a key", Cause::None, "", "",
         [](const TReferenceStore& s) { s.InsertIndicator(Indicator(-1, "", 2, "ws", 1)); },
         kCreateFailed},
        {"insert refused", Cause::Refused, "insert", "vemta_sp", insert, kCreateFailed},
        {"update refused", Cause::Refused, "update", "vemta_sp", update, kEditFailed},
        {"delete refused", Cause::Refused, "delete", "vemta_sp", remove, kDeleteFailed},
        {"feeder removal refused", Cause::Refused, "delete", "vemta_sp_sostav", removeFeeder,
         kRemoveFailed},
        {"insert without connection", Cause::NoConnection, "", "", insert, kCreateFailed},
        {"update without connection", Cause::NoConnection, "", "", update, kEditFailed},
        {"delete without connection", Cause::NoConnection, "", "", remove, kDeleteFailed},
        {"feeder removal without connection", Cause::NoConnection, "", "", removeFeeder,
         kRemoveFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cause == Cause::Refused) {
            Refuse(QString::fromLatin1(c.op), QString::fromLatin1(c.table));
        } else if (c.cause == Cause::NoConnection) {
            platform::DropConnection(kRef);
        }
        try {
            c.write(store);
            // Reached only if the write returned normally; a different exception type escapes the
            // try and fails the test instead.
            ADD_FAILURE() << "no error";
        } catch (const ReferenceWriteError& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        // The connection is reopened before Allow, since Allow runs its drop statements through
        // kRef.
        if (c.cause == Cause::NoConnection) {
            OpenFixtureConnection(kRef, reference);
        }
        Allow();
        // Whatever the cause, the seeded rows must be untouched; there is no reseed between these
        // cases.
        EXPECT_EQ(Indicators(), kIndicators);
        EXPECT_EQ(Composition(), kComposition);
    }
}

// The feeder picker and the sign editor show the database's own text.
TEST_P(ReferenceStore, FailedFeederWritesTellTheDatabasesText) {
    try {
        // The row 1|2|-1|-1 already exists, and sum_znak is not part of the key, so +1 here does
        // not make the row distinct.
        store.AddFeeder(1, Feeder(2, -1, 1));  // the key is taken
        ADD_FAILURE() << "duplicate feeder added";
    } catch (const platform::DatabaseError& e) {
        EXPECT_FALSE(e.text().isEmpty());
        // A null cast shows the error reached the caller as the database raised it, not as the
        // editor's message error.
        EXPECT_EQ(dynamic_cast<const ReferenceWriteError*>(&e), nullptr);
    }
    // The sign update is refused by trigger, so the database's own text must come through in the
    // error.
    Refuse(QStringLiteral("update"), QStringLiteral("vemta_sp_sostav"));
    try {
        store.SetFeederSign(1, Feeder(2, -1, 1));
        ADD_FAILURE() << "refused sign written";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("отказано"))) << e.text().toStdString();
    }
    Allow();
    EXPECT_EQ(Composition(), kComposition);
}

TEST_P(ReferenceStore, CompositionIsReadWithTheFeederNames) {
    // Feeder 7 has no row in the metering database, so it is read back with an empty name.
    ExecSql(kRef, QStringLiteral("insert into vemta_sp_sostav values (1, 1, 10, 7, 1, -1)"));
    // One query with a :prm_id_sp parameter is reused for every id; ReadComposition binds the id
    // and opens it.
    platform::DataSet q(kRef, QStringLiteral("select syb_rnk, n_ob, n_fid, znak_po, sum_znak "
                                             "from vemta_sp_sostav where id_sp = :prm_id_sp "
                                             "order by n_fid, znak_po"));
    const struct {
        int id;
        QStringList rows;
    } cases[] = {
        {1,
         {QStringLiteral("1/10/1 Ф-1 Насосная 1 1"), QStringLiteral("1/10/2 Ф-2 Котельная -1 -1"),
          QStringLiteral("1/10/7  1 -1")}},  // no such feeder: no name
        {3, {QStringLiteral("1/10/1 Ф-1 Насосная 1 1")}},
        {9, {}},
    };
    for (const auto& c : cases) {
        QStringList rows;
        for (const TSostav& s : store.ReadComposition(q, c.id)) {
            rows << Text(s);
        }
        EXPECT_EQ(rows, c.rows) << c.id;
        // After the call the query stays open and holds exactly the rows returned, so a caller can
        // show the same query.
        EXPECT_TRUE(q.Active());
        EXPECT_EQ(q.RecordCount(), c.rows.size());
    }
    EXPECT_EQ(store.FeederName(1, 10, 2), QStringLiteral("Ф-2 Котельная"));
    // Object 11 does not exist in the metering seed, so the lookup yields an empty string rather
    // than an error.
    EXPECT_EQ(store.FeederName(1, 11, 2), QString());
}

// However an indicator is deleted, its composition and plan rows go with
// it; the temperatures and other indicators' rows stay.
TEST_P(ReferenceStore, DeletedIndicatorTakesItsCompositionAndPlanRows) {
    const QDate day(2024, 3, 10);
    const Write direct = [](const TReferenceStore& s) { s.DeleteIndicator(1); };
    // Deletes through a query opened on vemta_sp with id as its update key; the first row,
    // indicator 1, is current after Open.
    const Write listed = [](const TReferenceStore& s) {
        platform::DataSet list(kRef, QStringLiteral("select * from vemta_sp order by id"));
        list.SetUpdateTable(QStringLiteral("vemta_sp"), {QStringLiteral("id")});
        list.Open();
        s.DeleteListedIndicator(list);
        EXPECT_EQ(list.RecordCount(), 1);
        // The deleted row leaves the list, and indicator 3 becomes the current row.
        EXPECT_EQ(list.Field(QStringLiteral("id")).toInt(), 3);
    };
    for (const Write& remove : {direct, listed}) {
        // Each fill writes 24 hourly rows, so every delete starts with 24 plan rows for indicator
        // 1, 24 for indicator 3 and 24 temperatures.
        store.FillPlanColumn(1, day, kPpp, 1.0);
        store.FillPlanColumn(3, day, kRd, 2.0);
        store.FillTemperature(day, -3.0);
        remove(store);
        EXPECT_EQ(Indicators(), QStringList{kIndicators[1]});
        EXPECT_EQ(Composition(), QStringList{kComposition[2]});
        EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol where id = 1")), 0);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol where id = 3")), 24);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol_temperature")), 24);
        Seed();  // the indicator back for the other way
    }
}

TEST_P(ReferenceStore, ListedIndicatorRefusedByTheDatabaseStaysListed) {
    platform::DataSet list(kRef, QStringLiteral("select * from vemta_sp order by id"));
    list.SetUpdateTable(QStringLiteral("vemta_sp"), {QStringLiteral("id")});
    list.Open();
    Refuse(QStringLiteral("delete"), QStringLiteral("vemta_sp"));
    try {
        store.DeleteListedIndicator(list);
        ADD_FAILURE() << "refused indicator deleted";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("отказано"))) << e.text().toStdString();
    }
    // The refused delete leaves both rows in the list, with the current row still indicator 1.
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.Field(QStringLiteral("id")).toInt(), 1);
    Allow();
    EXPECT_EQ(Indicators(), kIndicators);
}

// A fill writes one column of the day's 24 hours: missing hours are
// inserted with the other column Null, existing ones keep it; rows of other
// days and indicators stay. Hour 24 is keyed at 23:59 of the day itself.
TEST_P(ReferenceStore, PlanFillAndHourWriteOneColumnOfTheDay) {
    const struct {
        QString column;
        QDate day;
    } cases[] = {{kPpp, QDate(2024, 3, 10)}, {kRd, QDate(2024, 12, 31)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column.toStdString());
        // Each column case starts from an empty plan table so the counts below see only its own
        // rows.
        ExecSql(kRef, QStringLiteral("delete from vemta_kvadrol"));
        const QString other = c.column == kPpp ? kRd : kPpp;
        // The insert below puts 30 in the limit column and 40 in limit_rd; otherValue is what the
        // hour-3 row keeps in the column that is not filled.
        const double otherValue = c.column == kPpp ? 40.0 : 30.0;  // of the hour-3 row
        const auto insert = [&](int id, const QDateTime& key) {
            ExecSql(kRef,
                    QStringLiteral("insert into vemta_kvadrol (id, iddate, \"limit\", limit_rd) "
                                   "values (:id, :d, 30, 40)"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("d"), platform::DbDateTimeParam(key)}});
        };
        // An existing hour of the day, which the fill must update in place rather than duplicate.
        insert(1, HourKey(c.day, 3));
        // The next day's midnight and the previous day's 23:59 hour-24 key lie outside the day and
        // must stay untouched.
        insert(1, platform::WallClock(c.day.addDays(1)));                  // next day's 00:00
        insert(1, platform::WallClock(c.day.addDays(-1), QTime(23, 59)));  // day before
        // Same day, other indicator; the fill for indicator 1 must leave it.
        insert(3, HourKey(c.day, 5));

        store.FillPlanColumn(1, c.day, c.column, 5.0);
        // Writing an empty QVariant stores Null, so hour 24 reads back as nullopt after the fill
        // had set it.
        store.UpdatePlanHour(1, c.day, c.column, 24, QVariant());
        store.UpdatePlanHour(1, c.day, c.column, 2, 7.25);

        platform::DataSet q(kRef, QString());
        store.OpenPlanDay(q, 1, c.day);
        // The day's rows come back in hour order, so record h - 1 holds hour h.
        ASSERT_EQ(q.RecordCount(), 24);
        for (int h = 1; h <= 24; ++h) {
            q.MoveTo(h - 1);
            EXPECT_EQ(platform::ParseDbDateTime(q.Field(QStringLiteral("iddate"))),
                      HourKey(c.day, h))
                << h;
            const std::optional<double> written =
                h == 24 ? std::nullopt : std::optional<double>(h == 2 ? 7.25 : 5.0);
            EXPECT_EQ(Value(q.Field(c.column)), written) << h;
            EXPECT_EQ(Value(q.Field(other)),
                      h == 3 ? std::optional<double>(otherValue) : std::nullopt)
                << h;
        }
        // 24 rows of the day plus the three rows outside it; 27 in all.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol")), 24 + 3);
        // The hour-3 row lost its original value in the filled column, so only the two rows
        // outside the day keep both 30 and 40.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol where id = 1 and "
                                       "\"limit\" = 30 and limit_rd = 40")),
                  2);
    }
}

// The day's query is the grid's: a row edited in it is written by its key,
// also on a server whose time zone is not the client's.
TEST_P(ReferenceStore, DayRowsAreEditedInPlace) {
    if (Postgres()) {
        // A server time zone differing from the client's checks that posting finds rows by their
        // stored key rather than by a converted time.
        ExecSql(kRef, QStringLiteral("set time zone 'Asia/Vladivostok'"));
    }
    const QDate day(2024, 3, 10);
    store.FillPlanColumn(1, day, kPpp, 5.0);
    store.FillTemperature(day, 1.5);
    platform::DataSet plan(kRef, QString());
    store.OpenPlanDay(plan, 1, day);
    // Record 23 is hour 24, keyed at 23:59 of the day.
    plan.MoveTo(23);
    plan.SetField(kRd, 8.0);
    plan.Post();
    platform::DataSet temperatures(kRef, QString());
    store.OpenTemperatureDay(temperatures, day);
    temperatures.MoveTo(0);
    temperatures.SetField(QStringLiteral("temperature"), -2.0);
    temperatures.Post();

    store.OpenPlanDay(plan, 1, day);
    plan.MoveTo(23);
    EXPECT_EQ(Value(plan.Field(kRd)), 8.0);
    EXPECT_EQ(Value(plan.Field(kPpp)), 5.0);
    // Exactly one row holds the posted value, so the post updated the hour-24 row rather than
    // inserting another.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol where limit_rd = 8")), 1);
    store.OpenTemperatureDay(temperatures, day);
    EXPECT_EQ(Value(temperatures.Field(QStringLiteral("temperature"))), -2.0);
    // 24 filled hours minus the edited first hour leaves 23 at the fill value; an extra inserted
    // row would not lower this count.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol_temperature "
                                   "where temperature = 1.5")),
              23);
}

// One temperature series: a fill writes every hour of the day whoever
// asks, an hour write one hour; other days stay.
TEST_P(ReferenceStore, TemperatureFillAndHourWriteTheDay) {
    // A day at the end of a year, so the next day's key falls in another year.
    const QDate day(2024, 12, 31);
    // An existing hour of the day with a different value, which the fill must overwrite rather
    // than duplicate.
    ExecSql(kRef, QStringLiteral("insert into vemta_kvadrol_temperature values (:d, 9)"),
            {{QStringLiteral("d"), platform::DbDateTimeParam(HourKey(day, 7))}});
    // The next day's midnight belongs to the next day and must keep its value.
    ExecSql(
        kRef, QStringLiteral("insert into vemta_kvadrol_temperature values (:d, 9)"),
        {{QStringLiteral("d"), platform::DbDateTimeParam(platform::WallClock(day.addDays(1)))}});
    store.FillTemperature(day, -4.5);
    store.UpdateTemperatureHour(day, 24, QVariant());
    store.UpdateTemperatureHour(day, 1, 0.0);
    platform::DataSet q(kRef, QString());
    store.OpenTemperatureDay(q, day);
    ASSERT_EQ(q.RecordCount(), 24);
    for (int h = 1; h <= 24; ++h) {
        q.MoveTo(h - 1);
        EXPECT_EQ(platform::ParseDbDateTime(q.Field(QStringLiteral("iddate"))), HourKey(day, h))
            << h;
        const std::optional<double> expected =
            h == 24 ? std::nullopt : std::optional<double>(h == 1 ? 0.0 : -4.5);
        EXPECT_EQ(Value(q.Field(QStringLiteral("temperature"))), expected) << h;
    }
    // The day's 24 hours plus the next-day row.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_kvadrol_temperature")), 25);
}

// Every TEST_P above runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, ReferenceStore, ::testing::Values("sqlite", "postgresql"));

// The key of a new indicator follows the highest one in the reference file.
TEST(ReferenceStoreKeys, NewIndicatorIdFollowsTheHighestKey) {
    Sandbox box;
    platform::OpenSqliteFile(kRef, MakeReferenceFile(box));
    const TReferenceStore store(kRef);
    // An empty indicator table yields 1.
    EXPECT_EQ(store.NewIndicatorId(), 1);
    ExecSql(kRef, QStringLiteral("insert into vemta_sp values (41, 'a', 2, 'ws', 1), "
                                 "(7, 'b', 2, 'ws', 1)"));
    // Keys 41 and 7 give 42: one past the highest key, not one past the count or the last row
    // inserted.
    EXPECT_EQ(store.NewIndicatorId(), 42);
    platform::DropConnection(kRef);
    // Without a connection the store returns -1 rather than throwing.
    EXPECT_EQ(store.NewIndicatorId(), -1);
}

}  // namespace
