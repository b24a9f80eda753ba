/*
 * Drives a TzvkDBGrid over an updatable DataSet on a reference SQLite file through real mouse and
 * key events. The fixture stores five rows in vemta_sp and shows name, percent and bool-switch
 * columns. Each test then compares the grid's current row with the data set's record, and checks
 * its Edit state, the values held in it, those in the file and the captured messages. Cell
 * pictures grabbed from the viewport are checked against pictures the style draws at CheckBoxRect.
 * Changes stay held in the data set until the row is left or Post is called.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTest>
#include <memory>

#include "dialogs/zvkDBGrid.h"
#include "platform/core/dataset.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/dataset_model.h"
#include "test_support.h"

using namespace dialogs;

using namespace testing_support;
using platform::DataSet;
using platform::ExecSql;

namespace {

const QString kConnection = QStringLiteral("grid_ref");
const QString kSelect =
    QStringLiteral("select id, idname, allow_percent, show_default from vemta_sp order by id");

// Column positions follow the order Columns returns, not the select's field order, which starts
// with id.
enum Col { kName = 0, kPercent = 1, kShow = 2 };

// A grid over the indicators of a reference file: names, percents and the
// "shown" flag with the values 5, -1, Null, 0 and 1.
class ZvkGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::OpenSqliteFile(kConnection, MakeReferenceFile(box));
        // Rows with ids 1 to 5 carry show_default 5, -1, null, 0 and 1, so row index r holds id r
        // + 1, and the cases below depend on this.
        ExecSql(kConnection,
                QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, 'WS', 5), "
                               "(2, 'Город', 3, 'WS', -1), (3, 'Район', 4, 'WS', null), "
                               "(4, 'Поселок', 5, 'WS', 0), (5, 'Порт', 6, 'WS', 1)"));
        q = std::make_unique<DataSet>(kConnection, kSelect);
        // Naming the update table and its key makes the data set modifiable; a data set opened
        // without it is the unmodifiable case in a later test.
        q->SetUpdateTable(QStringLiteral("vemta_sp"), {QStringLiteral("id")});
        q->Open();
        grid = std::make_unique<TzvkDBGrid>();
        grid->SetDataSet(q.get(), Columns());
        grid->resize(520, 260);
        grid->show();
        grid->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    void TearDown() override {
        grid.reset();
        q.reset();
        platform::DropConnection(kConnection);
    }

    static std::vector<TzvkColumn> Columns() {
        TzvkColumn show(QStringLiteral("show_default"), QStringLiteral("Отображать"), 69);
        // Marking the column as a bool switch draws check boxes and turns left double clicks into
        // switches, as the tests below show.
        show.SetBoolSwitch(true);
        return {TzvkColumn(QStringLiteral("idname"), QStringLiteral("Наименование"), 202),
                TzvkColumn(QStringLiteral("allow_percent"), QStringLiteral("Откл, %"), 54), show};
    }

    QModelIndex Index(int row, int column) const { return grid->Model()->index(row, column); }
    QPoint Centre(int row, int column) const {
        return grid->visualRect(Index(row, column)).center();
    }
    void Click(int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Centre(row, column));
    }
    // Press, release, double click, as a mouse sends them.
    void DoubleClick(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(grid->viewport(), button, {}, Centre(row, column));
        QTest::mouseDClick(grid->viewport(), button, {}, Centre(row, column));
    }
    QVariant Shown(int row) const { return q->Value(row, q->FieldIndex("show_default")); }
    QVariant InFile(int id, const QString& field = QStringLiteral("show_default")) const {
        // Reads the stored value through a separate data set, so changes held in q but not posted
        // do not show here.
        DataSet f(kConnection, QStringLiteral("select %1 from vemta_sp where id = :id").arg(field));
        f.SetParam(QStringLiteral("id"), id);
        f.Open();
        return f.Value(0, 0);
    }
    bool Editing() const { return q->CurrentState() == DataSet::State::Edit; }

    // The cell as the screen shows it.
    QImage Shot(int row, int column) const {
        return grid->viewport()
            ->grab(grid->visualRect(Index(row, column)))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // A cell with only a check box of the style on its background.
    QImage Box(int row, int column, bool checked, bool selected, int size = 16) const {
        const QRect cell = grid->visualRect(Index(row, column));
        // Follows the grid's palette group, since an inactive window may use other colors for base
        // and highlight.
        const QPalette::ColorGroup group =
            grid->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        QImage image(cell.size(), QImage::Format_RGB32);
        image.fill(grid->palette().color(group, selected ? QPalette::Highlight : QPalette::Base));
        QPainter painter(&image);
        painter.translate(-cell.topLeft());
        QStyleOptionButton box;
        // The same rectangle the grid computes, so a mismatch shows up in the drawing rather than
        // in the placement.
        box.rect = TzvkDBGrid::CheckBoxRect(cell, size);
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        box.palette = grid->palette();
        grid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, grid.get());
        painter.end();
        return image;
    }

    Sandbox box;
    MessageCapture messages;
    std::unique_ptr<DataSet> q;
    std::unique_ptr<TzvkDBGrid> grid;
};

TEST(ZvkColumn, BoolSwitchAlsoDisablesTheEditorSwitchingOffLeavesIt) {
    TzvkColumn c(QStringLiteral("f"), QStringLiteral("F"));
    EXPECT_FALSE(c.DisableEditor());
    c.SetBoolSwitch(false);
    EXPECT_FALSE(c.DisableEditor());
    c.SetBoolSwitch(true);
    EXPECT_TRUE(c.BoolSwitch());
    EXPECT_TRUE(c.DisableEditor());
    // Turning the switch off again leaves DisableEditor set.
    c.SetBoolSwitch(false);
    EXPECT_FALSE(c.BoolSwitch());
    EXPECT_TRUE(c.DisableEditor());
}

TEST(ZvkColumn, CheckBoxIsCentredWithTruncatedHalves) {
    struct Case {
        QRect cell;
        int size;
        QRect box;
    };
    // A cell 69 wide with size 16 gives an offset of (69-16)/2 = 26 and a width of 69-2×26 = 17. A
    // 13×10 cell gives (13-16)/2 and (10-16)/2, truncated toward zero to -1 and -3.
    const Case cases[] = {
        {QRect(0, 0, 69, 20), 16, QRect(26, 2, 17, 16)},    // odd width: one pixel wider
        {QRect(10, 5, 40, 40), 16, QRect(22, 17, 16, 16)},  // even: exactly the size
        {QRect(100, 50, 17, 17), 10, QRect(103, 53, 11, 11)},
        {QRect(0, 0, 13, 10), 16, QRect(-1, -3, 15, 16)},  // smaller cell: halves toward zero
        {QRect(4, 4, 16, 16), 16, QRect(4, 4, 16, 16)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TzvkDBGrid::CheckBoxRect(c.cell, c.size), c.box)
            << c.cell.width() << "x" << c.cell.height() << " size " << c.size;
    }
}

TEST_F(ZvkGrid, ShowsTitlesAndWidthsAndFollowsTheDataSetsRow) {
    EXPECT_EQ(grid->Model()->headerData(kShow, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Отображать"));
    // The given widths, wider where a title needs more at the screen font.
    const int widths[] = {202, 54, 69};
    // Each width is the larger of the one given and the header's size hint for the title.
    for (int c : {kName, kPercent, kShow}) {
        EXPECT_EQ(grid->columnWidth(c),
                  std::max(widths[c], grid->horizontalHeader()->sectionSizeHint(c)));
    }
    EXPECT_EQ(grid->currentIndex().row(), 0);

    ASSERT_TRUE(q->Locate(QStringLiteral("id"), 4));
    // After Locate, SyncCurrentRow brings the grid's current index and the ▶ marker to the data
    // set's row, and id 4 sits at row 3.
    grid->SyncCurrentRow();
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(grid->Model()->headerData(3, Qt::Vertical, Qt::DisplayRole).toString(),
              QStringLiteral("▶"));
    EXPECT_TRUE(grid->Model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString().isEmpty());

    // A click goes the other way, moving the data set's record to the clicked row.
    Click(1, kName);
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->Model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(),
              QStringLiteral("▶"));
}

TEST_F(ZvkGrid, DrawsACentredCheckBoxInsteadOfTheText) {
    // Selecting a row away from the tested cells keeps them on the base background.
    Click(4, kName);  // the check box cells are not selected
    struct Case {
        int row;
        bool checked;
    };
    // Every value other than null and 0 shows checked: 5, -1 and 1 all do.
    for (const Case& c :
         {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}, Case{4, true}}) {
        EXPECT_EQ(grid->IsChecked(Index(c.row, kShow)), c.checked) << c.row;
        EXPECT_EQ(Shot(c.row, kShow), Box(c.row, kShow, c.checked, false)) << c.row;
    }
    EXPECT_NE(Box(0, kShow, true, false), Box(0, kShow, false, false));

    // The selected cell has the highlight behind the box.
    Click(0, kShow);
    EXPECT_EQ(Shot(0, kShow), Box(0, kShow, true, true));

    // A smaller image size draws a 10 pixel box, which is compared with a Box of the same size.
    grid->SetStdImageSize(10);
    Click(4, kName);
    EXPECT_EQ(Shot(1, kShow), Box(1, kShow, true, false, 10));
}

// The selected cell is highlighted only while the grid has the focus.
TEST_F(ZvkGrid, SelectionIsHighlightedOnlyWithTheFocus) {
    const QColor base = grid->palette().color(QPalette::Active, QPalette::Base);
    auto corner = [&](int row, int column) { return QColor(Shot(row, column).pixel(1, 1)); };
    grid->setFocus();
    Click(1, kName);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_NE(corner(1, kName), base);  // the style's highlight
    grid->clearFocus();
    ASSERT_FALSE(grid->hasFocus());
    EXPECT_EQ(corner(1, kName), base);

    grid->setFocus();
    Click(2, kShow);
    EXPECT_EQ(Shot(2, kShow), Box(2, kShow, false, true));
    grid->clearFocus();
    EXPECT_EQ(Shot(2, kShow), Box(2, kShow, false, false));
}

TEST_F(ZvkGrid, LeftDoubleClickSwitchesZeroToOneAndAnythingElseToZero) {
    struct Case {
        int row;
        QVariant first;
        QVariant second;
    };
    // One double click turns 0 and null into 1 and any other value into 0. The second applies the
    // same rule to that result, so each row ends on the opposite of its first value.
    const Case cases[] = {
        {0, 0, 1},  // 5
        {1, 0, 1},  // -1
        {2, 1, 0},  // Null
        {3, 1, 0},  // 0
        {4, 0, 1},  // 1
    };
    for (const Case& c : cases) {
        const int id = c.row + 1;
        const QVariant stored = InFile(id);
        // The double click also makes the row current and puts the data set into Edit without
        // posting.
        DoubleClick(c.row, kShow);
        EXPECT_EQ(q->RecNo(), c.row);
        EXPECT_EQ(Shown(c.row).toInt(), c.first.toInt()) << c.row;
        EXPECT_FALSE(Shown(c.row).isNull());
        EXPECT_TRUE(Editing());
        EXPECT_EQ(grid->IsChecked(Index(c.row, kShow)), c.first.toInt() != 0);
        DoubleClick(c.row, kShow);
        EXPECT_EQ(Shown(c.row).toInt(), c.second.toInt()) << c.row;
        EXPECT_TRUE(Editing());
        EXPECT_EQ(InFile(id), stored) << "not posted";
        EXPECT_EQ(grid->InplaceEditor(), nullptr);
        q->Cancel();
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ZvkGrid, LeavingTheRowPostsTheSwitchClosingDiscardsIt) {
    // Switching id 4 from 0 to 1 and then leaving the row posts the change and leaves Edit.
    DoubleClick(3, kShow);
    Click(1, kName);
    EXPECT_EQ(InFile(4).toInt(), 1);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(q->RecNo(), 1);

    DoubleClick(1, kShow);
    // Closing the data set while the switch on id 2 is held discards it: the stored -1 stays, and
    // the grid returns to row 0 after Refresh.
    q->Close();
    q->Open();
    grid->Refresh();
    EXPECT_EQ(InFile(2).toInt(), -1);
    EXPECT_EQ(Shown(1).toInt(), -1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(ZvkGrid, SingleClickAndRightDoubleClickChangeNothing) {
    Click(0, kShow);
    Click(0, kShow);  // on the selected cell
    EXPECT_EQ(q->RecNo(), 0);
    // F2 on a bool-switch cell opens no text editor either.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    DoubleClick(0, kShow, Qt::RightButton);
    EXPECT_EQ(Shown(0).toInt(), 5);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
}

TEST_F(ZvkGrid, NoSwitchWithoutEditingOnReadOnlyColumnOrUnmodifiableDataSet) {
    DataSet readOnly(kConnection, kSelect);
    readOnly.Open();
    // Each setup takes away one condition the switch needs. After it, the grid is put back to the
    // editing options and the updatable data set.
    const std::vector<std::pair<const char*, std::function<void()>>> setups = {
        {"editing off", [&] { grid->SetOptions(dgTitles | dgIndicator); }},
        {"read-only columns",
         [&] {
             grid->Column(kShow).ReadOnly = true;
             grid->Column(kName).ReadOnly = true;
         }},
        {"data set without update table", [&] { grid->SetDataSet(&readOnly, Columns()); }},
    };
    for (const auto& [name, setup] : setups) {
        setup();
        DataSet& data = *grid->Data();
        DoubleClick(3, kShow);
        EXPECT_EQ(data.Value(3, data.FieldIndex("show_default")).toInt(), 0) << name;
        EXPECT_EQ(data.CurrentState(), DataSet::State::Browse) << name;
        DoubleClick(3, kName);
        EXPECT_EQ(grid->InplaceEditor(), nullptr) << name;
        grid->SetOptions(dgEditing | dgTitles | dgIndicator);
        grid->SetDataSet(q.get(), Columns());
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ZvkGrid, TextEditorOpensOnlyWhereTheColumnAllowsIt) {
    // Disabling the editor on the percent column blocks both the double click and F2, while the
    // row still becomes current.
    grid->Column(kPercent).SetDisableEditor(true);
    DoubleClick(1, kPercent);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(q->RecNo(), 1);

    DoubleClick(1, kName);
    auto* editor = qobject_cast<QLineEdit*>(grid->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Город"));
    // Typing into the editor does not yet put the data set into Edit.
    editor->setText(QStringLiteral("Новый город"));
    EXPECT_FALSE(Editing());

    // The text goes into the row when the row is left, and is posted then.
    Click(3, kName);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(InFile(2, QStringLiteral("idname")).toString(), QStringLiteral("Новый город"));
    EXPECT_FALSE(Editing());
}

TEST_F(ZvkGrid, UpdateDataPutsTheOpenEditorsTextIntoTheRowWithoutPosting) {
    DoubleClick(2, kPercent);
    auto* editor = qobject_cast<QLineEdit*>(grid->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("7"));
    // UpdateData closes the editor and writes its text into the field, leaving Edit on while the
    // file still holds 4 until Post.
    grid->UpdateData();
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(Editing());
    EXPECT_EQ(q->Field(QStringLiteral("allow_percent")).toString(), QStringLiteral("7"));
    EXPECT_EQ(InFile(3, QStringLiteral("allow_percent")).toInt(), 4);
    q->Post();
    EXPECT_EQ(InFile(3, QStringLiteral("allow_percent")).toInt(), 7);
}

TEST_F(ZvkGrid, DataSetErrorsGoToTheErrorBox) {
    // A bool-switch column bound to a field the data set lacks. A double click on it reports
    // exactly one error through the captured messages and leaves the data set out of Edit.
    TzvkColumn missing(QStringLiteral("no_such_field"), QStringLiteral("?"));
    missing.SetBoolSwitch(true);
    grid->SetDataSet(q.get(), {Columns()[0], missing});
    DoubleClick(0, 1);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("Поле «no_such_field» не найдено в наборе данных"));
    EXPECT_FALSE(Editing());
}

TEST_F(ZvkGrid, RowWhosePostFailsKeepsTheGridOnIt) {
    // A trigger that aborts every update makes the post on leaving the row fail.
    ExecSql(kConnection, QStringLiteral("create trigger no_update before update on vemta_sp "
                                        "begin select raise(abort, 'Изменение запрещено'); end"));
    DoubleClick(0, kShow);
    Click(2, kName);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].kind, platform::MessageKind::Error);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("Изменение запрещено")));
    // After the failed post, the record, the Edit state and the grid's current row all stay on row
    // 0, and the file keeps 5.
    EXPECT_EQ(q->RecNo(), 0);
    EXPECT_TRUE(Editing());
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(InFile(1).toInt(), 5);
}

}  // namespace
