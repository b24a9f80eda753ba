#include "TestData.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include "platform/core/wall_clock.h"

namespace interval {

// The feeder is fixed: object type 6, object 1565, feeder 401, receipt.
const QString kTestDataSql = QStringLiteral(
    "insert into buf_v_ob (SYB_RNK, N_OB, N_FID, N_GR_TY, INTERV, N_INTER, DD_MM_YYYY, VAL)\n"
    "values (6, 1565, 401, 1, :INTERV, :N_INTER, :DD_MM_YYYY, :VAL)");

int TestDataMinutes(const QDate& day, const QDateTime& now) {
    if (day == now.date()) {
        return now.time().hour() * 60 + now.time().minute();
    }
    return 24 * 60;
}

namespace {

// One insert of the statement. On PostgreSQL a refused statement would abort
// the whole transaction, so each insert runs inside a savepoint there and a
// refused one is rolled back alone; the other engines roll back the
// statement by themselves.
class TestDataInsert {
  public:
    explicit TestDataInsert(const QSqlDatabase& db)
        : db_(db), query_(db), savepoints_(db.driverName() == QLatin1String("QPSQL")) {
        prepared_ = query_.prepare(kTestDataSql);
    }

    bool Run(int interv, int nInter, const QDate& day, double val) {
        if (!prepared_) {
            return false;
        }
        query_.bindValue(QStringLiteral(":INTERV"), interv);
        query_.bindValue(QStringLiteral(":N_INTER"), nInter);
        query_.bindValue(QStringLiteral(":DD_MM_YYYY"),
                         platform::DbDateTimeParam(platform::WallClock(day)));
        query_.bindValue(QStringLiteral(":VAL"), val);
        if (savepoints_) {
            Exec(QStringLiteral("savepoint test_data"));
        }
        const bool inserted = query_.exec();
        if (savepoints_) {
            Exec(inserted ? QStringLiteral("release savepoint test_data")
                          : QStringLiteral("rollback to savepoint test_data"));
        }
        return inserted;
    }

  private:
    void Exec(const QString& sql) { QSqlQuery(db_).exec(sql); }

    QSqlDatabase db_;
    QSqlQuery query_;
    bool savepoints_;
    bool prepared_ = false;
};

void Count(bool inserted, int& rows, TestDataResult& result) {
    ++(inserted ? rows : result.skipped);
}

}  // namespace

TestDataResult WriteTestData(const QString& connectionName, const QDate& day, int minutes,
                             std::mt19937& random) {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    TestDataResult result;
    db.transaction();
    {
        TestDataInsert insert(db);
        std::uniform_int_distribution<int> draw(3000, 4999);
        const QDate weekBefore = day.addDays(-7);
        double sum = 0.0;
        for (int k = 1; k <= minutes; ++k) {
            const double v = draw(random) / 10000.0;
            sum += v;
            if (k % 3 == 0) {
                Count(insert.Run(3, k / 3, weekBefore, sum), result.threeMinuteRows, result);
                sum = 0.0;
            }
            Count(insert.Run(1, k, day, v), result.oneMinuteRows, result);
        }
    }
    result.committed = db.commit();
    if (!result.committed) {
        // A commit refused (by a deferred check) may leave the transaction
        // open: the session must not go on inside it.
        db.rollback();
    }
    return result;
}

}  // namespace interval
