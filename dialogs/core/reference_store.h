#pragma once

// The system's own reference data and every statement the dialogs read and
// write it with: the indicators (vemta_sp), their composition
// (vemta_sp_sostav), the hourly plan rows (vemta_kvadrol) and the hourly
// temperatures (vemta_kvadrol_temperature), all on the reference connection,
// one statement per write, without a transaction; the feeder names come from
// the metering connection. Here too is the state that the indicator editor
// shares with the feeder picker, the sign editor and the settings dialog.
// No widgets.

#include <QDate>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/core/dataset.h"
#include "platform/core/errors.h"

namespace dialogs {

// One feeder of the indicator being edited, as shown.
struct TSostav {
    int syb_rnk = 0;
    int n_ob = 0;
    int n_fid = 0;
    QString name;
    int znak_po = 1;   // 1 receipt, -1 delivery
    int sum_znak = 1;  // sign in the indicator's sum
};
using TArrSostav = std::vector<TSostav>;

// State shared by the indicator editor, the feeder picker, the sign editor
// and the general settings dialog.
extern bool AddMode;          // the editor creates a new indicator
extern int CurrentSpId;       // id of the indicator being created or edited
extern TArrSostav ArrSostav;  // the composition as shown: element i is grid row i + 1
extern int SostavIndex;       // element opened in the sign editor

// An allowed percent typed as text, as an integer; throws platform::Error
// naming the field by `title` when the text is not a whole number.
int WholePercent(const QString& title, const QString& text);

// The values of an indicator row as the indicator editor writes them.
struct TIndicator {
    int id = 0;
    QString idname;
    int allowPercent = 0;
    QString compName;
    int showDefault = 1;
};

// A write of the indicator editor that failed; its text is the editor's
// message to the user, the same whatever the database answered.
class ReferenceWriteError : public platform::Error {
  public:
    using Error::Error;
};

class TReferenceStore {
  public:
    // The two value columns of a plan row (constants, so that other units
    // may use them while they are initialised themselves).
    static constexpr QLatin1String kPppColumn{"limit"};
    static constexpr QLatin1String kRdColumn{"limit_rd"};

    explicit TReferenceStore(QString referenceConnection, QString meteringConnection = QString());

    // ---- indicators ---------------------------------------------------------

    // Key of a new indicator: the highest id + 1, 1 for an empty table, -1
    // when it cannot be found.
    int NewIndicatorId() const;
    // These throw ReferenceWriteError with the editor's message. An insert
    // under a negative id (no key was found) runs no statement.
    void InsertIndicator(const TIndicator& indicator) const;
    void UpdateIndicator(const TIndicator& indicator) const;
    // Deletes the row of indicator `id`; its composition and plan rows go with
    // it through the tables' cascading relations. No row is no error.
    void DeleteIndicator(int id) const;
    // Deletes the current row of the indicator list `list` (the data module's
    // q_sp) in the database and from the list, as DeleteIndicator does;
    // throws platform::DatabaseError with the database's own text.
    void DeleteListedIndicator(platform::DataSet& list) const;

    // ---- composition --------------------------------------------------------

    // Re-reads the composition query `q_sostav_sp` (parameter prm_id_sp;
    // fields syb_rnk, n_ob, n_fid, znak_po, sum_znak) for indicator `idSp`
    // and gives its rows in the query's order with their feeder names. The
    // query is left open at its end.
    TArrSostav ReadComposition(platform::DataSet& q_sostav_sp, int idSp) const;
    // Name of a feeder in the metering database; empty when there is none.
    QString FeederName(int sybRnk, int nOb, int nFid) const;
    // Adds `feeder` (key, direction znak_po and sign sum_znak) to indicator
    // `idSp`; throws platform::DatabaseError with the database's own text
    // (a feeder already there in the same direction breaks the key).
    void AddFeeder(int idSp, const TSostav& feeder) const;
    // Sets sum_znak of the composition row keyed by indicator `idSp`, the
    // feeder's key and its direction znak_po; throws platform::DatabaseError
    // with the database's own text. No such row is no error.
    void SetFeederSign(int idSp, const TSostav& feeder) const;
    // Deletes the composition row keyed by indicator `idSp`, the feeder's key
    // and its direction; throws ReferenceWriteError with the editor's
    // message.
    void RemoveFeeder(int idSp, const TSostav& feeder) const;

    // ---- plan rows ----------------------------------------------------------

    // Makes `q` (a query on the reference connection) the rows of indicator
    // `id` on `day`, 00:00 to 23:59: id, iddate, limit, limit_rd in key order,
    // each editable in place and written by its key; and opens it.
    void OpenPlanDay(platform::DataSet& q, int id, const QDate& day) const;
    // Sets `column` (kPppColumn, any other name for РД) of every hour 1..24 of
    // the day to `value` (a number or Null), hour by hour: an hour that has
    // its row is updated, a missing one is inserted with the other column
    // Null; rows at other times are left alone. The hours of `keptHours`
    // keep their values; one without a row gets it, both columns Null.
    void FillPlanColumn(int id, const QDate& day, const QString& column, const QVariant& value,
                        const QList<int>& keptHours = {}) const;
    // Sets `column` of hour `hour` (1..24) to `value`; the hour's row must
    // exist.
    void UpdatePlanHour(int id, const QDate& day, const QString& column, int hour,
                        const QVariant& value) const;

    // ---- temperature rows ---------------------------------------------------

    // Makes `q` (a query on the reference connection) the temperatures of
    // `day`, 00:00 to 23:59: iddate, temperature in key order, each editable
    // in place and written by its key; and opens it.
    void OpenTemperatureDay(platform::DataSet& q, const QDate& day) const;
    // Sets every hour 1..24 of the day to `value`, hour by hour: an hour that
    // has its row is updated, a missing one is inserted; rows at other times
    // are left alone. The hours of `keptHours` keep their values; one
    // without a row gets it, with Null.
    void FillTemperature(const QDate& day, const QVariant& value,
                         const QList<int>& keptHours = {}) const;
    // Sets hour `hour` (1..24) to `value` (a number or Null); the hour's row
    // must exist.
    void UpdateTemperatureHour(const QDate& day, int hour, const QVariant& value) const;

  private:
    // Runs a write of the indicator editor; any failure becomes
    // ReferenceWriteError(`failed`).
    void EditorWrite(const QString& failed, const QString& sql,
                     const platform::SqlParams& params) const;

    QString referenceConnection_;
    QString meteringConnection_;
};

}  // namespace dialogs
