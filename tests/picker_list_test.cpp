#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

#include "common/u_dm.h"
#include "dialogs/u_incl.h"
#include "platform/core/connect_string.h"
#include "platform/core/dataset.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/dataset_model.h"
#include "test_support.h"

using namespace dialogs;
using namespace common;
using namespace testing_support;
using platform::ExecSql;

namespace {

// The longest the dialog may go without answering while its list completes.
constexpr qint64 kLongestGapMs = 50;
// How long a list may take to complete before the test gives up on it.
constexpr std::chrono::seconds kCompletionLimit{30};

// How long the calling thread has waited, in all, to be run while it could
// run (the machine busy with other processes), in ns, as Linux counts it;
// none where the system does not say.
std::optional<qint64> WaitedToRunNs() {
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // time run, time waited to run, time slices
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 waited = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(waited) : std::nullopt;
}

// Runs an event loop, as the dialog's own, until `done` holds, and gives the
// longest time its ticks of a millisecond were apart, in ms: the loop waits
// between them as the dialog's does, and work that holds it shows as a late
// tick. The time the thread only waited for a processor (a machine loaded
// by other processes) is not the dialog's and is taken off. It ends
// (failing the test) after kCompletionLimit.
qint64 LongestGapUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QElapsedTimer sincePass;
    QElapsedTimer total;
    qint64 longestNs = 0;
    std::optional<qint64> waitedBefore = WaitedToRunNs();
    QTimer pass;
    pass.setTimerType(Qt::PreciseTimer);
    pass.setInterval(1);
    QObject::connect(&pass, &QTimer::timeout, [&] {
        qint64 gapNs = sincePass.nsecsElapsed();
        sincePass.restart();
        if (const std::optional<qint64> waited = WaitedToRunNs(); waited && waitedBefore) {
            gapNs -= *waited - *waitedBefore;
            waitedBefore = waited;
        }
        longestNs = std::max(longestNs, gapNs);
        if (done() ||
            total.hasExpired(
                std::chrono::duration_cast<std::chrono::milliseconds>(kCompletionLimit).count())) {
            loop.quit();
        }
    });
    total.start();
    sincePass.start();
    pass.start();
    loop.exec();
    EXPECT_TRUE(done()) << "what was awaited did not come";
    return longestNs / 1'000'000;
}

// The feeder picker over a long list of feeders, on a metering database of
// either engine.
class PickerList : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        metering = MakeMeteringOf(GetParam(), box);
        if (metering.isEmpty()) {
            if (qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
                FAIL() << "PostgreSQL promised but not reachable";
            }
            GTEST_SKIP() << "no PostgreSQL server";
        }
        dm = std::make_unique<TDM>();
        DM = dm.get();
        platform::OpenSqliteFile(TDM::kReferenceConnection, MakeReferenceFile(box));
        OpenFixtureConnection(TDM::kMeteringConnection, metering);
        const QString m = TDM::kMeteringConnection;
        ExecSql(m, QStringLiteral("insert into syb_rnk values (900, 'Потребители')"));
        ExecSql(m, QStringLiteral("insert into obekt values (9000, 900, 'РП-9')"));
        const QString numbers = Sqlite()
                                    ? QStringLiteral(
                                          "with recursive n(i) as (select 1 union all select i + 1 "
                                          "from n where i < %1) ")
                                          .arg(Feeders())
                                    : QString();
        const QString from =
            Sqlite() ? QStringLiteral("from n")
                     : QStringLiteral("from generate_series(1, %1) n(i)").arg(Feeders());
        ExecSql(m, numbers +
                       QStringLiteral("insert into fid select 900, 9000, i, "
                                      "'Ф-' || i || ' ТП-' || (i % 97) || ' Линия' ") +
                       from);
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp values (1, 'Завод', 3, 'someone', 1)"));
        CurrentSpId = 1;
        picker = std::make_unique<Tf_incl>();
    }
    void TearDown() override {
        picker.reset();
        DM = nullptr;
        dm.reset();
    }

    bool Sqlite() const { return QString::fromLatin1(GetParam()) == QLatin1String("sqlite"); }
    // Feeders of one object, all matching "ф": a list that takes the
    // database and the driver two or three times the longest gap allowed to
    // give in one go (SQLite is the quicker).
    int Feeders() const { return Sqlite() ? 60000 : 30000; }

    // The list of `filter` read whole, as the picker's statement gives it.
    std::vector<QVector<QVariant>> WholeList(const QString& filter) const {
        platform::DataSet whole(TDM::kMeteringConnection, DM->q_fider.Sql());
        whole.SetParam(QStringLiteral("filter"), filter);
        whole.Open();
        std::vector<QVector<QVariant>> rows;
        for (int row = 0; row < whole.RecordCount(); ++row) {
            QVector<QVariant> values;
            for (int field = 0; field < whole.FieldCount(); ++field) {
                values << whole.Value(row, field);
            }
            rows.push_back(values);
        }
        return rows;
    }
    // Whether the picker's list is the whole list, row by row.
    bool Shows(const std::vector<QVector<QVariant>>& whole) const {
        const platform::DataSet& q = DM->q_fider;
        if (picker->model->rowCount() != static_cast<int>(whole.size()) ||
            q.RecordCount() != static_cast<int>(whole.size())) {
            return false;
        }
        for (int row = 0; row < q.RecordCount(); ++row) {
            for (int field = 0; field < q.FieldCount(); ++field) {
                if (q.Value(row, field) != whole[static_cast<size_t>(row)][field]) {
                    return false;
                }
            }
        }
        return true;
    }
    bool Complete() const {
        return !DM->q_fider.HasUnreadRows() && picker->model->rowCount() == Feeders();
    }
    Sandbox box;
    QString metering;
    MessageCapture messages;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Tf_incl> picker;
};

// Each keystroke shows the first rows of a list of many feeders at once;
// while the rest of it is read, the dialog's event loop never goes longer
// than kLongestGapMs without a pass (a list read in one go holds it for the
// whole read). The list completes as the statement gives it. The event
// loop of a test process can be held up by the machine itself (other
// processes of a test run): of three keystrokes, the one held up least
// counts.
TEST_P(PickerList, AnswersWhileItsListCompletes) {
    picker->show();  // its list is abandoned by the first keystroke
    const auto whole = WholeList(QStringLiteral("ф"));
    ASSERT_EQ(whole.size(), static_cast<size_t>(Feeders()));
    qint64 least = LLONG_MAX;
    int keystroke = 0;
    for (const QString& key : {QStringLiteral("ф"), QStringLiteral("Ф"), QStringLiteral("ф")}) {
        picker->e_filter->setText(key);
        EXPECT_LT(picker->model->rowCount(), Feeders());  // the first rows, the rest to come
        const qint64 longest = LongestGapUntil([&] { return Complete(); });
        RecordProperty("longest_gap_ms_" + std::to_string(++keystroke), static_cast<int>(longest));
        least = std::min(least, longest);
        EXPECT_TRUE(Shows(whole));
    }
    EXPECT_LT(least, kLongestGapMs);
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join('\n').toStdString();
}

// A keystroke while the list of the one before is still being read abandons
// that list at once: the new list shows its first rows and nothing of the
// old one, and completes as its own. A row picked while the list completes
// is the one added.
TEST_P(PickerList, AKeystrokeAbandonsTheListBeforeAndPickedRowsAreAdded) {
    picker->show();
    picker->e_filter->setText(QStringLiteral("ф"));
    picker->e_filter->setText(QStringLiteral("ф-1"));
    const auto whole = WholeList(QStringLiteral("ф-1"));
    ASSERT_GT(whole.size(), 1000u);
    EXPECT_LT(picker->model->rowCount(), static_cast<int>(whole.size()));
    for (int row = 0; row < picker->model->rowCount(); ++row) {
        EXPECT_TRUE(DM->q_fider.Value(row, 5).toString().startsWith(QStringLiteral("Ф-1")));
    }
    // A row beyond the first ones, picked as soon as it is there.
    constexpr int kPicked = 500;
    LongestGapUntil([&] { return picker->model->rowCount() > kPicked; });
    picker->dbg_P->selectionModel()->select(
        picker->model->index(kPicked, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    picker->btn_ok->click();
    LongestGapUntil([&] {
        return !DM->q_fider.HasUnreadRows() &&
               picker->model->rowCount() == static_cast<int>(whole.size());
    });
    EXPECT_TRUE(Shows(whole));
    platform::DataSet added(TDM::kReferenceConnection,
                            QStringLiteral("select n_fid from vemta_sp_sostav where id_sp = 1"));
    added.Open();
    ASSERT_EQ(added.RecordCount(), 1);
    EXPECT_EQ(added.Value(0, 0).toInt(), whole[kPicked][2].toInt());
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join('\n').toStdString();
}

// The rest of a list cannot be read (a server that takes no new sessions):
// the error box says why, the first rows stay, the dialog goes on, and the
// next keystroke reads its list whole. An SQLite file is read by both
// sessions: once it is gone, the program's own session finds it missing at
// the first rows already, and the box names it; the list is read whole once
// it is back.
TEST_P(PickerList, AFailureWhileTheRestIsReadIsReported) {
    AllowNewSessions(metering, TDM::kMeteringConnection, false);
    picker->show();
    LongestGapUntil([&] { return !messages.messages().empty(); });
    AllowNewSessions(metering, TDM::kMeteringConnection, true);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
    EXPECT_FALSE(messages.messages()[0].text.trimmed().isEmpty());
    EXPECT_FALSE(DM->q_fider.HasUnreadRows());
    if (Sqlite()) {
        EXPECT_TRUE(
            messages.messages()[0].text.contains(platform::ParseConnectString(metering).path))
            << messages.messages()[0].text.toStdString();
    } else {
        EXPECT_GT(picker->model->rowCount(), 0);  // the first rows
    }
    EXPECT_LT(picker->model->rowCount(), Feeders());
    picker->e_filter->setText(QStringLiteral("Ф"));
    LongestGapUntil([&] { return Complete(); });
    EXPECT_TRUE(Shows(WholeList(QStringLiteral("Ф"))));
    EXPECT_EQ(messages.messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, PickerList, ::testing::Values("sqlite", "postgresql"));

}  // namespace
