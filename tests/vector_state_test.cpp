// The upper halves of the AVX registers are cleared before SQLite runs a
// statement, whatever ran before it.
#include "platform/core/vector_state.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "test_support_core.h"

namespace {

using testing_support::Sandbox;

// What a 256-bit instruction that is not followed by vzeroupper leaves.
void DirtyUpperHalves() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __asm__ volatile("vcmpps $15, %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
#endif
}

// An SQL function that tells whether the upper halves are in use while
// SQLite runs the statement.
void UpperHalvesInUse(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_int(context, platform::VectorStateInUse().value_or(false) ? 1 : 0);
}

TEST(VectorState, ClearedAsWhatRunsBeforeLeftIt) {
    if (!platform::VectorStateInUse()) {
        GTEST_SKIP() << "the CPU does not tell whether the upper halves are in use";
    }
    DirtyUpperHalves();
    EXPECT_EQ(platform::VectorStateInUse(), true);
    platform::ClearVectorState();
    EXPECT_EQ(platform::VectorStateInUse(), false);
}

TEST(VectorState, EverySqliteStatementStartsClean) {
    if (!platform::VectorStateInUse()) {
        GTEST_SKIP() << "the CPU does not tell whether the upper halves are in use";
    }
    Sandbox box;
    const QString name = QStringLiteral("vector_state");
    QSqlDatabase db = platform::OpenSqliteFile(name, testing_support::MakeReferenceFile(box));
    sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());
    ASSERT_EQ(sqlite3_create_function_v2(handle, "upper_halves_in_use", 0, SQLITE_UTF8, nullptr,
                                         &UpperHalvesInUse, nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        QSqlQuery query(db);
        ASSERT_TRUE(query.prepare(QStringLiteral("select upper_halves_in_use(), :run")));
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(run);
            query.bindValue(QStringLiteral(":run"), run);
            DirtyUpperHalves();
            ASSERT_TRUE(query.exec());
            ASSERT_TRUE(query.next());
            EXPECT_EQ(query.value(0).toInt(), 0);
        }
    }
    // Read row by row with the program's reader, also when the reader's own
    // work between the rows leaves them in use.
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "select upper_halves_in_use() from (select 1 union all select 2 union all select 3)")));
        int rows = 0;
        for (;;) {
            DirtyUpperHalves();
            if (!platform::NextRow(query)) {
                break;
            }
            ++rows;
            EXPECT_EQ(query.value(0).toInt(), 0) << "row " << rows;
        }
        EXPECT_EQ(rows, 3);
    }
    db = QSqlDatabase();
    platform::DropConnection(name);
}

}  // namespace
