/*
 * Tests the indicator editor (f_objects), its feeder picker (Tf_incl, f_incl) and its sign editor
 * (Tf_prop_fider), once against a SQLite metering database and once against PostgreSQL, always
 * with a SQLite reference file. SetUp builds a TDM, publishes it through the global DM, opens both
 * connections and seeds object 10 with feeders 0 to 4 before the dialogs are built. Each test
 * seeds indicators and composition rows in the reference file, then calls exec(); a WhenModal
 * callback drives the dialog while exec() blocks, and a nested WhenModal does the same for a
 * dialog opened from inside it. After exec() returns, the test counts rows in vemta_sp and
 * vemta_sp_sostav and checks the captured messages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "common/u_dm.h"
#include "dialogs/u_incl.h"
#include "dialogs/u_objects.h"
#include "dialogs/u_prop_fider.h"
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

// The indicator editor with its feeder picker and sign editor, on a reference
// file and a metering database of either engine.
class IndicatorEditor : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // An empty result means this engine cannot be reached; every test then skips through
        // Skipped().
        metering = MakeMeteringOf(GetParam(), box);
        if (metering.isEmpty()) {
            skip = true;
            return;
        }
        // DM stays set for the whole test, because the dialogs and PaintProbe read the feeder
        // query through it.
        dm = new TDM();
        DM = dm;
        platform::OpenSqliteFile(TDM::kReferenceConnection, MakeReferenceFile(box));
        OpenFixtureConnection(TDM::kMeteringConnection, metering);
        const QString m = TDM::kMeteringConnection;
        ExecSql(m, QStringLiteral("insert into syb_rnk values (1, 'Подстанции')"));
        ExecSql(m, QStringLiteral("insert into obekt values (10, 1, 'ПС Северная')"));
        // Feeder 0, 'Итого', is left out of the picker, so picker row 0 is Ф-1 and row 3 is Ф-4.
        ExecSql(m,
                QStringLiteral(
                    "insert into fid values (1, 10, 0, 'Итого'), (1, 10, 1, 'Ф-1 Насосная'), "
                    "(1, 10, 2, 'Ф-2 Котельная'), (1, 10, 3, 'Ф-3 Цех'), (1, 10, 4, 'Ф-4 Склад')"));
        dialogs = std::make_unique<EditorDialogs>();
        // These globals carry over between tests, so each test starts in edit mode with no
        // indicator id until it sets them.
        AddMode = false;
        CurrentSpId = 0;
    }
    void TearDown() override {
        // The dialogs go before the TDM, and DM is cleared afterwards so no later code sees the
        // deleted object.
        dialogs.reset();
        delete dm;
        DM = nullptr;
    }
    // An unreachable engine normally just skips the test; with KVADROL_REQUIRE_PG set, the skip is
    // also recorded as a failure.
    bool Skipped() {
        if (skip && qEnvironmentVariableIsSet("KVADROL_REQUIRE_PG")) {
            ADD_FAILURE() << "PostgreSQL promised but not reachable";
        }
        return skip;
    }
    // Reads the first column of the first row on the reference connection, so it serves both
    // count(*) and single-value reads such as sum_znak.
    int Count(const QString& sql) {
        platform::DataSet q(TDM::kReferenceConnection, sql);
        q.Open();
        return q.Value(0, 0).toInt();
    }
    // 300 feeders "Л-001" to "Л-300" of a second object: more than the
    // picker reads at once.
    void LongFeederList() {
        const QString m = TDM::kMeteringConnection;
        ExecSql(m, QStringLiteral("insert into obekt values (20, 1, 'РП-2')"));
        // The zero padding gives names such as 7 → "Л-007" and 300 → "Л-300", so sorting by name
        // keeps the numeric order.
        for (int n = 1; n <= 300; ++n) {
            ExecSql(
                m, QStringLiteral("insert into fid values (1, 20, :n, :t)"),
                {{QStringLiteral("n"), n},
                 {QStringLiteral("t"), QStringLiteral("Л-%1").arg(n, 3, 10, QLatin1Char('0'))}});
        }
    }
    void Indicator(int id, const QString& name) {
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp values (:id, :n, 3, 'someone', 1)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
    }
    // Adds a composition row for indicator `id` on object 10; in the tests below, znak -1 shows as
    // delivery ("отдача") and 1 as receipt ("прием"), while sum gives the "+" or "-" sign.
    void Feeder(int id, int fid, int znak, int sum) {
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp_sostav values (:id, 1, 10, :f, :z, :s)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("f"), fid},
                 {QStringLiteral("z"), znak},
                 {QStringLiteral("s"), sum}});
    }
    // Opens the editor on indicator `id` the way the settings dialog does.
    void SelectIndicator(int id) {
        // The query is closed first so the new text and parameter take effect when it is reopened.
        DM->q_sp.Close();
        DM->q_sp.SetSql(QStringLiteral("select * from vemta_sp t where id = :id"));
        DM->q_sp.SetParam(QStringLiteral("id"), id);
        DM->q_sp.Open();
    }
    // Picks feeders by their row in the picker's list.
    static void Pick(const QList<int>& rows, bool delivery, bool minus) {
        // The callback runs on the picker opened by the next modal exec, which is usually the one
        // started by btn_add_sp.
        WhenModal([rows, delivery, minus](QWidget* modal) {
            auto* picker = qobject_cast<Tf_incl*>(modal);
            ASSERT_NE(picker, nullptr);
            // Select plus Rows adds whole rows to any earlier selection, so several feeders go in
            // with one OK.
            for (int row : rows) {
                picker->dbg_P->selectionModel()->select(
                    picker->model->index(row, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            (delivery ? picker->rb_output : picker->rb_input)->setChecked(true);
            (minus ? picker->rb_minus : picker->rb_plus)->setChecked(true);
            picker->btn_ok->click();
            // If OK was refused, for example on a database error, cancelling lets the picker's
            // exec return so the test does not hang.
            if (picker->isVisible()) {
                picker->btn_cancel->click();
            }
        });
    }

    bool skip = false;
    Sandbox box;
    MessageCapture messages;
    QString metering;
    TDM* dm = nullptr;
    std::unique_ptr<EditorDialogs> dialogs;
};

// With indicator 7 already present, the new indicator gets id 8 and its row exists in vemta_sp
// before anything is saved.
TEST_P(IndicatorEditor, NewIndicatorExistsAtOnceAndCancelTakesItWithItsFeeders) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(7, QStringLiteral("Старый"));
    AddMode = true;
    int result = -1;
    WhenModal([&](QWidget*) {
        EXPECT_TRUE(f_objects->e_name->text().isEmpty());
        EXPECT_EQ(f_objects->e_percent->text(), QStringLiteral("2"));
        EXPECT_TRUE(f_objects->cb_show_default->isChecked());
        EXPECT_EQ(CurrentSpId, 8);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp where id = 8 and idname = '' "
                                       "and allow_percent = 2 and show_default = 1")),
                  1);
        platform::DataSet q(TDM::kReferenceConnection,
                            QStringLiteral("select comp_name from vemta_sp where id = 8"));
        q.Open();
        EXPECT_EQ(q.Value(0, 0).toString(), CompName);

        // OK with no feeders leaves the dialog open; it produces the single message checked after
        // exec.
        f_objects->btn_ok->click();  // empty composition
        EXPECT_TRUE(f_objects->isVisible());
        // Rows 0 to 2 are Ф-1 to Ф-3, added as delivery with a minus sign, which gives znak_po =
        // -1 and sum_znak = -1.
        Pick({0, 1, 2}, true, true);
        f_objects->btn_add_sp->click();
        EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav where id_sp = 8 "
                                       "and znak_po = -1 and sum_znak = -1")),
                  3);
        EXPECT_EQ(f_objects->SG->rowCount(), 3);
        EXPECT_EQ(f_objects->SG->item(0, 1)->text(), QStringLiteral("отдача"));
        EXPECT_EQ(f_objects->SG->item(0, 2)->text(), QStringLiteral("-"));
        f_objects->btn_cancel->click();
    });
    // Cancel in add mode deletes the new indicator and its three feeders, so only indicator 7 is
    // left.
    result = f_objects->exec();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "В состав контролируемого показателя должен входить хотя бы один фидер")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp where id = 8")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav where id_sp = 8")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp")), 1);
}

// Closing with the close box must undo everything, just as btn_cancel does in add mode.
TEST_P(IndicatorEditor, ClosingANewIndicatorByTheCloseBoxActsAsCancel) {
    if (Skipped())
        GTEST_SKIP();
    AddMode = true;
    WhenModal([&](QWidget*) {
        Pick({1}, false, false);
        f_objects->btn_add_sp->click();
        f_objects->close();
    });
    EXPECT_EQ(f_objects->exec(), QDialog::Rejected);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav")), 0);
}

// The same feeder appears once for receipt and once for delivery; a removal must delete only the
// row whose direction matches.
TEST_P(IndicatorEditor, AFeederInBothDirectionsIsRemovedByItsWholeKey) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Завод"));
    Feeder(1, 2, 1, 1);
    Feeder(1, 2, -1, -1);
    SelectIndicator(1);
    WhenModal([&](QWidget*) {
        ASSERT_EQ(f_objects->SG->rowCount(), 2);
        EXPECT_EQ(f_objects->SG->item(0, 0)->text(), QStringLiteral("Ф-2 Котельная"));
        EXPECT_EQ(f_objects->SG->item(1, 0)->text(), QStringLiteral("Ф-2 Котельная"));
        // The order of the two rows is not fixed here, so the delivery row is found by its text.
        const int delivery = f_objects->SG->item(0, 1)->text() == QStringLiteral("отдача") ? 0 : 1;
        f_objects->SG->setCurrentCell(delivery, 0);
        f_objects->btn_remove_sp->click();
        ASSERT_EQ(f_objects->SG->rowCount(), 1);
        EXPECT_EQ(f_objects->SG->item(0, 1)->text(), QStringLiteral("прием"));
        f_objects->btn_remove_sp->click();  // the last one: one blank row stays
        EXPECT_EQ(f_objects->SG->rowCount(), 1);
        EXPECT_EQ(f_objects->SG->item(0, 0), nullptr);
        f_objects->btn_edit->click();  // nothing to edit
        f_objects->btn_cancel->click();
    });
    // Cancel in edit mode does not restore removed rows: the composition stays empty, while the
    // indicator is kept.
    f_objects->exec();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp")), 1);  // edit mode: kept
    EXPECT_TRUE(messages.messages().empty());
}

// Each column must be at least as wide as its title and at least 250, 100 and 30 pixels; a font
// 1.6 times larger makes the titles the binding limit.
TEST_P(IndicatorEditor, CompositionColumnsAreAtLeastAsWideAsTheirTitles) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Завод"));
    Feeder(1, 2, 1, 1);
    SelectIndicator(1);
    const QFont saved = QApplication::font();
    QFont large = saved;
    large.setPointSizeF(saved.pointSizeF() * 1.6);
    QApplication::setFont(large);
    // The dialogs are rebuilt so their widths are worked out under the enlarged application font;
    // the font is restored after exec.
    dialogs.reset();
    dialogs = std::make_unique<EditorDialogs>();  // made at the screen font
    WhenModal([&](QWidget*) {
        QHeaderView* header = f_objects->SG->horizontalHeader();
        const int widths[] = {250, 100, 30};
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(f_objects->SG->columnWidth(c), header->sectionSizeHint(c)) << c;
            EXPECT_GE(f_objects->SG->columnWidth(c), widths[c]) << c;
        }
        f_objects->btn_cancel->click();
    });
    f_objects->exec();
    QApplication::setFont(saved);
}

// After a sign change, an add or a removal the grid stays on the feeder the
// user was on (or, after a removal, on the row that took its place).
TEST_P(IndicatorEditor, CompositionKeepsTheCurrentFeederAcrossChanges) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Завод"));
    for (int fid : {2, 3, 4}) {
        Feeder(1, fid, 1, 1);
    }
    SelectIndicator(1);
    auto current = [] { return f_objects->SG->item(f_objects->SG->currentRow(), 0)->text(); };
    WhenModal([&](QWidget*) {
        f_objects->SG->setCurrentCell(1, 0);  // Ф-3
        WhenModal([](QWidget* modal) {
            auto* editor = qobject_cast<Tf_prop_fider*>(modal);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->e_name->text().isEmpty(); }, 5000));
            editor->rb_minus->setChecked(true);
            editor->btn_ok->click();
        });
        f_objects->btn_edit->click();
        EXPECT_EQ(f_objects->SG->item(1, 2)->text(), QStringLiteral("-"));
        EXPECT_EQ(current(), QStringLiteral("Ф-3 Цех"));

        f_objects->SG->setCurrentCell(2, 0);  // Ф-4
        Pick({0}, false, false);              // Ф-1 goes in before it
        f_objects->btn_add_sp->click();
        ASSERT_EQ(f_objects->SG->rowCount(), 4);
        EXPECT_EQ(current(), QStringLiteral("Ф-4 Склад"));

        f_objects->SG->setCurrentCell(2, 0);  // Ф-3
        f_objects->btn_remove_sp->click();
        ASSERT_EQ(f_objects->SG->rowCount(), 3);
        EXPECT_EQ(f_objects->SG->currentRow(), 2);
        EXPECT_EQ(current(), QStringLiteral("Ф-4 Склад"));
        f_objects->btn_remove_sp->click();  // the last row: the one before becomes current
        EXPECT_EQ(current(), QStringLiteral("Ф-2 Котельная"));
        f_objects->btn_cancel->click();
    });
    f_objects->exec();
    // Only Ф-1 and Ф-2 remain, which shows that edit-mode changes persist after cancel.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav")), 2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav where n_fid in (1, 2)")),
              2);
    EXPECT_TRUE(messages.messages().empty());
}

// Ф-3 is already in the composition, so inserting it again is refused by the database.
TEST_P(IndicatorEditor, DuplicateFeederShowsTheDatabaseErrorAndKeepsThePickerOpen) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Завод"));
    Feeder(1, 3, 1, 1);
    SelectIndicator(1);
    bool pickerStayedOpen = false;
    WhenModal([&](QWidget*) {
        WhenModal([&](QWidget* modal) {
            auto* picker = qobject_cast<Tf_incl*>(modal);
            // Rows: Ф-1, Ф-2, Ф-3, Ф-4; Ф-2 goes in, Ф-3 is there already.
            for (int row : {1, 2, 3}) {
                picker->dbg_P->selectionModel()->select(
                    picker->model->index(row, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            // The picked feeders are written in row order: Ф-2 is written, the error on Ф-3 stops
            // the loop, and the error text becomes the single message.
            picker->btn_ok->click();
            pickerStayedOpen = picker->isVisible();
            picker->btn_cancel->click();
        });
        f_objects->btn_add_sp->click();
        f_objects->btn_cancel->click();
    });
    f_objects->exec();
    EXPECT_TRUE(pickerStayedOpen);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_FALSE(messages.texts()[0].isEmpty());
    // The one before the failing one stays; the one after was not reached.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav where n_fid = 2")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav where n_fid = 4")), 0);
}

// The picker is run directly, with indicator 1 as the target and no composition.
TEST_P(IndicatorEditor, PickerFilterFollowsTypingAndAnEmptySelectionIsOk) {
    if (Skipped())
        GTEST_SKIP();
    CurrentSpId = 1;
    Indicator(1, QStringLiteral("Завод"));
    WhenModal([&](QWidget* modal) {
        auto* picker = qobject_cast<Tf_incl*>(modal);
        EXPECT_EQ(picker->model->rowCount(), 4);  // feeder 0 is not a feeder
        picker->dbg_P->selectionModel()->select(
            picker->model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        int rowsAfterFirstKey = -1;
        // Matching ignores case: "к" finds capital К in Котельная and small к in Склад, and "кот"
        // leaves only Котельная.
        for (const QString& key : {QStringLiteral("к"), QStringLiteral("о"), QStringLiteral("т")}) {
            picker->e_filter->insert(key);  // typed key by key
            if (rowsAfterFirstKey < 0) {
                rowsAfterFirstKey = picker->model->rowCount();
            }
        }
        EXPECT_EQ(rowsAfterFirstKey, 2);  // "к": Котельная, Склад
        EXPECT_EQ(picker->model->rowCount(), 1);
        EXPECT_EQ(picker->model->data(picker->model->index(0, 0), Qt::DisplayRole).toString(),
                  QStringLiteral("Ф-2 Котельная"));
        // Re-filtering drops the earlier selection of Ф-1, so the later OK picks nothing.
        EXPECT_TRUE(picker->dbg_P->selectionModel()->selectedRows().isEmpty());
        // Text with quotes is matched as plain text and finds no feeder here.
        picker->e_filter->setText(QStringLiteral("' or ''='"));
        EXPECT_EQ(picker->model->rowCount(), 0);
        picker->e_filter->clear();
        EXPECT_EQ(picker->model->rowCount(), 4);
        picker->btn_ok->click();
    });
    // OK with an empty selection still accepts and writes no composition row.
    EXPECT_EQ(f_incl->exec(), QDialog::Accepted);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp_sostav")), 0);
}

// A list longer than what the picker reads at once: the first rows show at
// once, the rest arrives when the dialog is idle, and a row read late is
// picked like any other, also after another statement ran on the connection.
TEST_P(IndicatorEditor, LongFeederListIsReadWhileThePickerShowsItsFirstRows) {
    if (Skipped())
        GTEST_SKIP();
    // A statement on the same connection while rows are still unread must not disturb the
    // remaining reads.
    const QString m = TDM::kMeteringConnection;
    LongFeederList();
    CurrentSpId = 1;
    Indicator(1, QStringLiteral("Завод"));
    int rowsAtOnce = -1;
    WhenModal([&](QWidget* modal) {
        auto* picker = qobject_cast<Tf_incl*>(modal);
        // "л-" matches all 300 feeders of object 20 but none of object 10, whose names start with
        // "Ф-".
        picker->e_filter->setText(QStringLiteral("л-"));
        rowsAtOnce = picker->model->rowCount();
        ExecSql(m, QStringLiteral("select count(*) from fid"));  // another statement meanwhile
        QTRY_COMPARE(picker->model->rowCount(), 300);
        // The picker's model shows all 300 rows only once q_fider has no unread rows left.
        EXPECT_FALSE(DM->q_fider.HasUnreadRows());
        // Row 299 is Л-300 because the zero-padded names sort in numeric order.
        EXPECT_EQ(picker->model->data(picker->model->index(299, 0), Qt::DisplayRole).toString(),
                  QStringLiteral("Л-300"));
        picker->dbg_P->selectionModel()->select(
            picker->model->index(299, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        picker->btn_ok->click();
    });
    EXPECT_EQ(f_incl->exec(), QDialog::Accepted);
    EXPECT_GT(rowsAtOnce, 0);
    EXPECT_LT(rowsAtOnce, 300);
    // A row read late is saved with its own object and feeder, here object 20 and feeder 300.
    EXPECT_EQ(Count(QStringLiteral(
                  "select count(*) from vemta_sp_sostav where n_ob = 20 and n_fid = 300")),
              1);
    EXPECT_EQ(messages.messages().size(), 0u);
}

// Paints of a widget, and whether the feeder list still had rows to read at
// the first of them.
class PaintProbe : public QObject {
  public:
    explicit PaintProbe(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    // The filter is removed in the destructor, because the probe lives on the stack inside a
    // callback while the viewport lives longer.
    ~PaintProbe() override { widget_->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        // The post-increment means only the paint that finds paints at 0, the first one, takes the
        // snapshot.
        if (object == widget_ && event->type() == QEvent::Paint && paints++ == 0) {
            unreadAtFirstPaint = DM->q_fider.HasUnreadRows();
            rowsAtFirstPaint = DM->q_fider.RecordCount();
        }
        // Returning false lets the paint go on to the widget.
        return false;
    }
    int paints = 0;
    bool unreadAtFirstPaint = false;
    int rowsAtFirstPaint = 0;

  private:
    QWidget* widget_;
};

// The user sees the first rows of a long list as soon as they are read: the
// list is painted before the rest is read.
TEST_P(IndicatorEditor, PickerPaintsItsFirstRowsBeforeItReadsTheRest) {
    if (Skipped())
        GTEST_SKIP();
    LongFeederList();
    CurrentSpId = 1;
    Indicator(1, QStringLiteral("Завод"));
    WhenModal([&](QWidget* modal) {
        auto* picker = qobject_cast<Tf_incl*>(modal);
        // Waiting until the list read on showing is complete means the probe sees only the
        // filtered query started below.
        QTRY_VERIFY(!DM->q_fider.HasUnreadRows());  // the list of the showing
        PaintProbe probe(picker->dbg_P->viewport());
        picker->e_filter->setText(QStringLiteral("л-"));
        QTRY_VERIFY(probe.paints > 0);
        // At the first paint some rows were already read but others were not, so drawing did not
        // wait for the full list.
        EXPECT_TRUE(probe.unreadAtFirstPaint);
        EXPECT_GT(probe.rowsAtFirstPaint, 0);
        EXPECT_LT(probe.rowsAtFirstPaint, 300);
        QTRY_COMPARE(picker->model->rowCount(), 300);
        picker->btn_cancel->click();
    });
    EXPECT_EQ(f_incl->exec(), QDialog::Rejected);
    EXPECT_EQ(messages.messages().size(), 0u);
}

// The vertical header marks only the current row with non-empty text, and q_fider's RecNo follows
// the clicked row with the same zero-based index.
TEST_P(IndicatorEditor, PickerRowMarkerFollowsTheClickedRow) {
    if (Skipped())
        GTEST_SKIP();
    CurrentSpId = 1;
    Indicator(1, QStringLiteral("Завод"));
    WhenModal([&](QWidget* modal) {
        auto* picker = qobject_cast<Tf_incl*>(modal);
        auto marked = [&] {
            QList<int> rows;
            for (int row = 0; row < picker->model->rowCount(); ++row) {
                if (!picker->model->headerData(row, Qt::Vertical, Qt::DisplayRole)
                         .toString()
                         .isEmpty()) {
                    rows << row;
                }
            }
            return rows;
        };
        // Before any click, the first row is marked.
        EXPECT_EQ(marked(), QList<int>{0});
        for (int row : {2, 1}) {
            const QRect cell = picker->dbg_P->visualRect(picker->model->index(row, 0));
            QTest::mouseClick(picker->dbg_P->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(marked(), QList<int>{row});
            EXPECT_EQ(DM->q_fider.RecNo(), row);
        }
        picker->btn_cancel->click();
    });
    EXPECT_EQ(f_incl->exec(), QDialog::Rejected);
}

// The sign editor shows the name and direction read-only, so only the sign can change; the
// direction stays -1 while the sign becomes 1.
TEST_P(IndicatorEditor, SignEditorRoundTrip) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Завод"));
    Feeder(1, 4, -1, -1);
    SelectIndicator(1);
    WhenModal([&](QWidget*) {
        WhenModal([&](QWidget* modal) {
            auto* editor = qobject_cast<Tf_prop_fider*>(modal);
            // The form fills itself shortly after showing.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->e_name->text().isEmpty(); }, 5000));
            EXPECT_EQ(editor->e_name->text(), QStringLiteral("Ф-4 Склад"));
            EXPECT_FALSE(editor->e_name->isEnabled());
            EXPECT_TRUE(editor->rb_output->isChecked());
            EXPECT_FALSE(editor->direction->isEnabled());
            EXPECT_TRUE(editor->rb_minus->isChecked());
            editor->rb_plus->setChecked(true);
            editor->btn_ok->click();
        });
        f_objects->btn_edit->click();
        EXPECT_EQ(f_objects->SG->item(0, 2)->text(), QStringLiteral("+"));
        f_objects->btn_cancel->click();
    });
    f_objects->exec();
    // Count reads the single stored value here, not a count.
    EXPECT_EQ(Count(QStringLiteral("select sum_znak from vemta_sp_sostav")), 1);
    EXPECT_EQ(Count(QStringLiteral("select znak_po from vemta_sp_sostav")), -1);
}

// allow_percent 2.5 is written with the check constraints turned off, so the editor has to handle
// a fraction already present in the file.
TEST_P(IndicatorEditor, EditingChecksThePercentAndRewritesTheComputerName) {
    if (Skipped())
        GTEST_SKIP();
    Indicator(1, QStringLiteral("Завод"));
    Feeder(1, 1, 1, 1);
    // A file made before allow_percent was checked may hold a fraction.
    ExecSql(TDM::kReferenceConnection, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    ExecSql(TDM::kReferenceConnection, QStringLiteral("update vemta_sp set allow_percent = 2.5"));
    ExecSql(TDM::kReferenceConnection, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    SelectIndicator(1);
    WhenModal([&](QWidget*) {
        EXPECT_EQ(f_objects->e_percent->text(), QStringLiteral("2.5"));
        EXPECT_EQ(f_objects->e_name->text(), QStringLiteral("Завод"));
        // OK with "2.5" is refused with the "not an integer" message and the dialog stays open;
        // the second OK with "4" saves.
        f_objects->btn_ok->click();
        EXPECT_TRUE(f_objects->isVisible());
        f_objects->e_percent->setText(QStringLiteral("4"));
        f_objects->e_name->setText(QStringLiteral("Завод №2"));
        f_objects->cb_show_default->setChecked(false);
        f_objects->btn_ok->click();
    });
    EXPECT_EQ(f_objects->exec(), QDialog::Accepted);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("не является целым числом")));
    platform::DataSet q(TDM::kReferenceConnection, QStringLiteral("select * from vemta_sp"));
    q.Open();
    EXPECT_EQ(q.Field(QStringLiteral("idname")).toString(), QStringLiteral("Завод №2"));
    EXPECT_EQ(q.Field(QStringLiteral("allow_percent")).toInt(), 4);
    EXPECT_EQ(q.Field(QStringLiteral("show_default")).toInt(), 0);
    // comp_name was 'someone' when the row was inserted; saving replaces it with CompName.
    EXPECT_EQ(q.Field(QStringLiteral("comp_name")).toString(), CompName);
}

// InsertIndicator fails at once when CurrentSpId is -1: it shows the creation error and writes no
// row.
TEST_P(IndicatorEditor, NoKeyForANewIndicatorInsertsNothing) {
    if (Skipped())
        GTEST_SKIP();
    CurrentSpId = -1;
    f_objects->e_percent->setText(QStringLiteral("2"));
    EXPECT_FALSE(f_objects->InsertIndicator());
    EXPECT_EQ(
        messages.texts(),
        QStringList{QStringLiteral("При создании контролируемого показателя произошла ошибка")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from vemta_sp")), 0);
}

// Each test runs once per engine; the postgresql run skips when its database cannot be reached.
INSTANTIATE_TEST_SUITE_P(Engines, IndicatorEditor, ::testing::Values("sqlite", "postgresql"));

}  // namespace
