/*
 * Keeps the SQL of the reference tables and runs it on the reference connection; only feeder names
 * are read from the metering connection. Writes of the indicator editor go through EditorWrite,
 * which turns any failure into one fixed message per action, while composition writes pass the
 * database's own error on. Whole-day writes of plan and temperature values share WriteEveryHour,
 * which walks hours 1..24 and updates or inserts one row at a time. A failure part way therefore
 * leaves the earlier hours written. Day grids are opened by OpenDay, which binds the day's 00:00
 * and 23:59 bounds as parameters.
 */
#include "reference_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>

#include "common/core/Kor_func.h"
#include "common/core/hour_key.h"
#include "platform/core/db_waits.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"

using namespace common;

namespace dialogs {

bool AddMode = false;
int CurrentSpId = 0;
TArrSostav ArrSostav;
int SostavIndex = 0;

namespace {

// ---- indicators ---------------------------------------------------------------

const QString kInsertIndicatorSql = QStringLiteral(
    "insert into vemta_sp (id, idname, allow_percent, comp_name, show_default)\n"
    "values (:prm_id, :prm_idname, :prm_allow_percent, :prm_comp_name, :prm_show_default)");
const QString kUpdateIndicatorSql = QStringLiteral(
    "update vemta_sp \n"
    "set \n"
    "  idname = :prm_idname, \n"
    "  allow_percent = :prm_allow_percent, \n"
    "  comp_name = :prm_comp_name,\n"
    "  show_default = :prm_show_default\n"
    "where\n"
    "  id = :prm_id");
const QString kDeleteIndicatorSql = QStringLiteral(
    "delete from vemta_sp\n"
    "where id = :prm_id");

const QString kInsertFailed =
    QStringLiteral("При создании контролируемого показателя произошла ошибка");
const QString kUpdateFailed =
    QStringLiteral("При редактировании контролируемого показателя произошла ошибка");
const QString kDeleteFailed =
    QStringLiteral("При удалении созданного контролируемого показателя произошла ошибка");
const QString kRemoveFeederFailed =
    QStringLiteral("При удалении фидера из состава контролируемого показателя произошла ошибка");

// The insert and the update both bind all five names, so one set serves them both; the delete
// takes only prm_id.
platform::SqlParams IndicatorParams(const TIndicator& indicator) {
    return {{QStringLiteral("prm_id"), indicator.id},
            {QStringLiteral("prm_idname"), indicator.idname},
            {QStringLiteral("prm_allow_percent"), indicator.allowPercent},
            {QStringLiteral("prm_comp_name"), indicator.compName},
            {QStringLiteral("prm_show_default"), indicator.showDefault}};
}

// ---- composition --------------------------------------------------------------

const QString kFeederNameSql = QStringLiteral(
    "select * \n"
    "from fid\n"
    "where syb_rnk = :syb_rnk\n"
    "  and n_ob = :n_ob\n"
    "  and n_fid = :n_fid");
const QString kAddFeederSql = QStringLiteral(
    "insert into vemta_sp_sostav (id_sp, syb_rnk, n_ob, n_fid, znak_po, sum_znak)\n"
    "values(:prm_id_sp, :prm_syb_rnk, :prm_n_ob, :prm_n_fid, :prm_znak_po, :prm_sum_znak)");
const QString kFeederSignSql = QStringLiteral(
    "update vemta_sp_sostav \n"
    "set \n"
    "  sum_znak  = :prm_sum_znak \n"
    "where \n"
    "      id_sp = :prm_id_sp\n"
    "  and syb_rnk = :prm_syb_rnk\n"
    "  and n_ob = :prm_n_ob\n"
    "  and n_fid = :prm_n_fid\n"
    "  and znak_po = :prm_znak_po");
const QString kRemoveFeederSql = QStringLiteral(
    "delete from vemta_sp_sostav\n"
    "where id_sp = :prm_id\n"
    "  and syb_rnk = :prm_syb_rnk\n"
    "  and n_ob = :prm_n_ob\n"
    "  and n_fid = :prm_n_fid\n"
    "  and znak_po = :prm_znak_po");

// A composition row's key (indicator, feeder, direction) and its sign.
platform::SqlParams FeederParams(const QString& indicatorParam, int idSp, const TSostav& feeder) {
    // The first parameter's name varies because the delete names the indicator :prm_id, while the
    // insert and the sign update name it :prm_id_sp. The feeder key, direction and sign follow
    // under fixed names.
    return {{indicatorParam, idSp},
            {QStringLiteral("prm_syb_rnk"), feeder.syb_rnk},
            {QStringLiteral("prm_n_ob"), feeder.n_ob},
            {QStringLiteral("prm_n_fid"), feeder.n_fid},
            {QStringLiteral("prm_znak_po"), feeder.znak_po},
            {QStringLiteral("prm_sum_znak"), feeder.sum_znak}};
}

// ---- hourly rows ----------------------------------------------------------------

// The day's rows: their keys lie from 00:00 to 23:59 of the day.
const QString kPlanDaySql = QStringLiteral(
    "select id, iddate, \"limit\", limit_rd\n"
    "from vemta_kvadrol\n"
    "where id = :prm_id\n"
    "and iddate between :prm_iddate and :prm_iddate_end\n"
    "order by iddate");
const QString kInsertPppSql = QStringLiteral(
    "insert into vemta_kvadrol (id, iddate, \"limit\")\n"
    "values (:prm_id, :prm_iddate, :prm_znak)");
const QString kUpdatePppSql = QStringLiteral(
    "update vemta_kvadrol\n"
    "set \"limit\" = :prm_znak\n"
    "where id = :prm_id\n"
    "and iddate = :prm_iddate");
const QString kInsertRdSql = QStringLiteral(
    "insert into vemta_kvadrol (id, iddate, limit_rd)\n"
    "values (:prm_id, :prm_iddate, :prm_znak)");
const QString kUpdateRdSql = QStringLiteral(
    "update vemta_kvadrol\n"
    "set limit_rd = :prm_znak\n"
    "where id = :prm_id\n"
    "and iddate = :prm_iddate");

const QString kTemperatureDaySql = QStringLiteral(
    "select iddate, temperature\n"
    "from vemta_kvadrol_temperature\n"
    "where iddate between :prm_iddate and :prm_iddate_end\n"
    "order by iddate");
const QString kInsertTemperatureSql = QStringLiteral(
    "insert into vemta_kvadrol_temperature (iddate, temperature)\n"
    "values (:prm_iddate, :prm_temperature)");
const QString kUpdateTemperatureSql = QStringLiteral(
    "update vemta_kvadrol_temperature\n"
    "set temperature = :prm_temperature\n"
    "where iddate = :prm_iddate");

const QString kPlanHourRowsSql = QStringLiteral(
    "select count(*)\n"
    "from vemta_kvadrol\n"
    "where id = :prm_id\n"
    "and iddate = :prm_iddate");
const QString kTemperatureHourRowsSql = QStringLiteral(
    "select count(*)\n"
    "from vemta_kvadrol_temperature\n"
    "where iddate = :prm_iddate");

// The insert and the update of one hour's value, and the count of the
// hour's rows.
struct HourStatements {
    // These refer to the namespace's statement constants, so a value of this type is only as valid
    // as the strings it names; here those live for the whole program.
    const QString& insert;
    const QString& update;
    const QString& rows;
};

HourStatements PlanStatements(const QString& column) {
    // Only the exact name kPppColumn picks the statements of "limit"; any other text, not just
    // kRdColumn, picks those of limit_rd. Both share one count, since whether a row exists does
    // not depend on the column.
    if (column == TReferenceStore::kPppColumn) {
        return {kInsertPppSql, kUpdatePppSql, kPlanHourRowsSql};
    }
    return {kInsertRdSql, kUpdateRdSql, kPlanHourRowsSql};
}

platform::SqlParams PlanHourParams(int id, const QDate& day, int hour, const QVariant& value) {
    return {{QStringLiteral("prm_id"), id},
            {QStringLiteral("prm_iddate"), platform::DbDateTimeParam(HourKey(day, hour))},
            {QStringLiteral("prm_znak"), value}};
}

platform::SqlParams TemperatureHourParams(const QDate& day, int hour, const QVariant& value) {
    return {{QStringLiteral("prm_iddate"), platform::DbDateTimeParam(HourKey(day, hour))},
            {QStringLiteral("prm_temperature"), value}};
}

// The number a count statement gives; throws platform::DatabaseError.
int CountRows(const QString& connection, const QString& sql, const platform::SqlParams& params) {
    QSqlQuery query = platform::PrepareSql(connection, sql, params);
    // A failed execution and an empty result both throw FailedStatement with the query's last
    // error, so the caller never gets a count it could mistake for zero.
    if (!query.exec() || !query.next()) {
        throw platform::FailedStatement(connection, query.lastError());
    }
    return query.value(0).toInt();
}

// Every hour 1..24, one at a time: updated where its row exists, inserted
// where it does not. An hour of `kept` keeps its row as it is; where it has
// none, its row is inserted with the parameters of `keptParamsOfHour`.
void WriteEveryHour(const QString& connection, const HourStatements& sql,
                    const std::function<platform::SqlParams(int hour)>& paramsOfHour,
                    const QList<int>& kept = {},
                    const std::function<platform::SqlParams(int hour)>& keptParamsOfHour = {}) {
    // Example with kept {3, 4}: hour 3 with a row is not touched, and hour 4 without one gets a
    // row inserted from keptParamsOfHour. Hour 5 with a row is updated, and hour 6 without one is
    // inserted with the value from paramsOfHour.
    for (int hour = 1; hour <= 24; ++hour) {
        // A kept hour calls keptParamsOfHour, so a caller that passes a non-empty `kept` must also
        // pass that function; the empty default would throw std::bad_function_call.
        if (kept.contains(hour)) {
            const platform::SqlParams params = keptParamsOfHour(hour);
            // A kept hour is counted rather than updated, because an update would overwrite the
            // value it is to keep; it is inserted only when the count is 0.
            if (CountRows(connection, sql.rows, params) == 0) {
                platform::ExecSql(connection, sql.insert, params);
            }
            continue;
        }
        const platform::SqlParams params = paramsOfHour(hour);
        // The update runs first, so where the row exists only this column changes and the other
        // keeps its value. The insert runs only when the update touched no row, which creates the
        // row with the other column Null.
        if (platform::ExecSql(connection, sql.update, params) == 0) {
            platform::ExecSql(connection, sql.insert, params);
        }
    }
}

// Opens `q` as the rows of `day` of the hourly table `table` (key `keys`).
void OpenDay(platform::DataSet& q, const QString& sql, const QString& table,
             const QStringList& keys, const QDate& day) {
    if (q.Sql() != sql) {
        q.SetSql(sql);
    }
    q.SetUpdateTable(table, keys);
    // The query is closed before the parameters change so that Open reads the rows anew for the
    // new day. The upper bound is 23:59 of the same day, so a row keyed at 00:00 of the next day
    // is not part of it.
    q.Close();
    q.SetParam(QStringLiteral("prm_iddate"), platform::DbDateTimeParam(platform::WallClock(day)));
    q.SetParam(QStringLiteral("prm_iddate_end"),
               platform::DbDateTimeParam(platform::WallClock(day, QTime(23, 59))));
    q.Open();
}

}  // namespace

int WholePercent(const QString& title, const QString& text) {
    bool ok = false;
    // Surrounding spaces are dropped and a sign is allowed: " 15 " gives 15 and "-5" gives -5.
    // "15.5" or an empty text throws, with a message that names `title` and quotes the text.
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        throw platform::Error(
            QStringLiteral("%1: \"%2\" не является целым числом").arg(title, text));
    }
    return value;
}

TReferenceStore::TReferenceStore(QString referenceConnection, QString meteringConnection)
    : referenceConnection_(std::move(referenceConnection)),
      meteringConnection_(std::move(meteringConnection)) {}

void TReferenceStore::EditorWrite(const QString& failed, const QString& sql,
                                  const platform::SqlParams& params) const {
    // Any std::exception of the statement, a database error included, is replaced by the fixed
    // message `failed`, so the database's own text does not reach the user.
    try {
        platform::ExecSql(referenceConnection_, sql, params);
    } catch (const std::exception&) {
        throw ReferenceWriteError(failed);
    }
}

// ---- indicators -----------------------------------------------------------------

int TReferenceStore::NewIndicatorId() const {
    return NextId(QStringLiteral("vemta_sp"), QStringLiteral("id"), referenceConnection_);
}

void TReferenceStore::InsertIndicator(const TIndicator& indicator) const {
    if (indicator.id < 0) {
        // No key could be found: nothing is inserted under an invalid id.
        throw ReferenceWriteError(kInsertFailed);
    }
    EditorWrite(kInsertFailed, kInsertIndicatorSql, IndicatorParams(indicator));
}

void TReferenceStore::UpdateIndicator(const TIndicator& indicator) const {
    EditorWrite(kUpdateFailed, kUpdateIndicatorSql, IndicatorParams(indicator));
}

void TReferenceStore::DeleteIndicator(int id) const {
    EditorWrite(kDeleteFailed, kDeleteIndicatorSql, {{QStringLiteral("prm_id"), id}});
}

void TReferenceStore::DeleteListedIndicator(platform::DataSet& list) const {
    list.Delete();  // by the list's key, id
}

// ---- composition ----------------------------------------------------------------

TArrSostav TReferenceStore::ReadComposition(platform::DataSet& q_sostav_sp, int idSp) const {
    platform::DataSet& q = q_sostav_sp;
    // The query is closed before the parameter is set so that Open reads the composition of `idSp`
    // instead of keeping the rows already fetched.
    q.Close();
    q.SetParam(QStringLiteral("prm_id_sp"), idSp);
    q.Open();
    // The vector is sized by RecordCount and filled by index in the loop, so that count must match
    // the rows the loop walks. Each element starts from TSostav's defaults and has every field
    // overwritten.
    TArrSostav rows(static_cast<size_t>(q.RecordCount()));
    size_t i = 0;
    for (q.First(); !q.Eof(); q.Next(), ++i) {
        TSostav& s = rows[i];
        s.syb_rnk = q.Field(QStringLiteral("syb_rnk")).toInt();
        s.n_ob = q.Field(QStringLiteral("n_ob")).toInt();
        s.n_fid = q.Field(QStringLiteral("n_fid")).toInt();
        // This runs one query on the metering connection per feeder, so a composition of n rows
        // makes n name lookups.
        s.name = FeederName(s.syb_rnk, s.n_ob, s.n_fid);
        s.znak_po = q.Field(QStringLiteral("znak_po")).toInt();
        s.sum_znak = q.Field(QStringLiteral("sum_znak")).toInt();
    }
    return rows;
}

QString TReferenceStore::FeederName(int sybRnk, int nOb, int nFid) const {
    platform::DataSet q(meteringConnection_, kFeederNameSql);
    q.SetParam(QStringLiteral("syb_rnk"), sybRnk);
    q.SetParam(QStringLiteral("n_ob"), nOb);
    q.SetParam(QStringLiteral("n_fid"), nFid);
    q.Open();
    // Only the first matching row's field txt is taken; no match gives an empty string, not an
    // error.
    return q.Eof() ? QString() : q.Field(QStringLiteral("txt")).toString();
}

void TReferenceStore::AddFeeder(int idSp, const TSostav& feeder) const {
    // Unlike the editor writes, this runs ExecSql directly, so its own error, with the database's
    // text, reaches the caller.
    platform::ExecSql(referenceConnection_, kAddFeederSql,
                      FeederParams(QStringLiteral("prm_id_sp"), idSp, feeder));
}

void TReferenceStore::SetFeederSign(int idSp, const TSostav& feeder) const {
    platform::ExecSql(referenceConnection_, kFeederSignSql,
                      FeederParams(QStringLiteral("prm_id_sp"), idSp, feeder));
}

void TReferenceStore::RemoveFeeder(int idSp, const TSostav& feeder) const {
    // This goes through EditorWrite, so a failure carries kRemoveFeederFailed. The delete names
    // the indicator :prm_id, hence that parameter name here.
    EditorWrite(kRemoveFeederFailed, kRemoveFeederSql,
                FeederParams(QStringLiteral("prm_id"), idSp, feeder));
}

// ---- plan rows --------------------------------------------------------------------

void TReferenceStore::OpenPlanDay(platform::DataSet& q, int id, const QDate& day) const {
    q.SetParam(QStringLiteral("prm_id"), id);
    OpenDay(q, kPlanDaySql, QStringLiteral("vemta_kvadrol"),
            {QStringLiteral("id"), QStringLiteral("iddate")}, day);
}

void TReferenceStore::FillPlanColumn(int id, const QDate& day, const QString& column,
                                     const QVariant& value, const QList<int>& keptHours) const {
    WriteEveryHour(
        referenceConnection_, PlanStatements(column),
        [&](int hour) { return PlanHourParams(id, day, hour, value); }, keptHours,
        [&](int hour) {
            // A kept hour without a row is inserted with an invalid double QVariant, a typed Null.
            // The insert names only the chosen column, so both columns of that row end up Null.
            return PlanHourParams(id, day, hour, QVariant(QMetaType::fromType<double>()));
        });
}

void TReferenceStore::UpdatePlanHour(int id, const QDate& day, const QString& column, int hour,
                                     const QVariant& value) const {
    // Only the update runs, never the insert, and the count it returns is ignored. An hour without
    // a row stays without one, and no error says so.
    platform::ExecSql(referenceConnection_, PlanStatements(column).update,
                      PlanHourParams(id, day, hour, value));
}

// ---- temperature rows ---------------------------------------------------------

void TReferenceStore::OpenTemperatureDay(platform::DataSet& q, const QDate& day) const {
    OpenDay(q, kTemperatureDaySql, QStringLiteral("vemta_kvadrol_temperature"),
            {QStringLiteral("iddate")}, day);
}

void TReferenceStore::FillTemperature(const QDate& day, const QVariant& value,
                                      const QList<int>& keptHours) const {
    // This is the same walk as for plan rows, with the temperature statements grouped here. The
    // temperature table is keyed by iddate alone, so no indicator parameter is bound.
    WriteEveryHour(
        referenceConnection_,
        {kInsertTemperatureSql, kUpdateTemperatureSql, kTemperatureHourRowsSql},
        [&](int hour) { return TemperatureHourParams(day, hour, value); }, keptHours,
        [&](int hour) {
            return TemperatureHourParams(day, hour, QVariant(QMetaType::fromType<double>()));
        });
}

void TReferenceStore::UpdateTemperatureHour(const QDate& day, int hour,
                                            const QVariant& value) const {
    platform::ExecSql(referenceConnection_, kUpdateTemperatureSql,
                      TemperatureHourParams(day, hour, value));
}

}  // namespace dialogs
