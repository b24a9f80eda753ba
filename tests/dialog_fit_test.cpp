#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "common/u_dm.h"
#include "dialogs/u_incl.h"
#include "dialogs/u_limits.h"
#include "dialogs/u_objects.h"
#include "dialogs/u_prop_fider.h"
#include "dialogs/zvkDBGrid.h"
#include "hourly/core/u_config.h"
#include "hourly/u_lines_param.h"
#include "hourly/u_running_row.h"
#include "hourly/u_settings.h"
#include "hourly/u_temperature.h"
#include "interval/core/u_config.h"
#include "interval/u_lines_param.h"
#include "interval/u_sel_int.h"
#include "interval/u_settings.h"
#include "logon/u_db.h"
#include "logon/u_logon.h"
#include "monitor_shared/About.h"
#include "platform/core/dataset.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/dataset_model.h"
#include "platform/file_edit.h"
#include "platform/logon_dialog.h"
#include "platform/modal_form.h"
#include "test_support.h"

using namespace common;
using namespace dialogs;
using namespace testing_support;
using platform::ExecSql;

namespace {

const QString kCancel = QStringLiteral("Отмена");

// The scroll area that holds a window's contents; null when they are laid out
// in the window itself.
QScrollArea* ContentsArea(const QWidget* window) {
    return window->findChild<QScrollArea*>(QStringLiteral("BodyScrollArea"),
                                           Qt::FindDirectChildrenOnly);
}

// One window of the programs: how it is made and the button at its bottom
// right that must be within reach.
struct Window {
    const char* name;
    std::function<QWidget*()> make;
    QString bottomButton;
};

// Every dialog of both monitors and every window of the connection tool, on
// a reference file with the workstation's indicators and a metering database
// with feeders.
class ProgramWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        hourly::ClearSettings();
        interval::ClearSettings();
        interval::TypeInterval = 3;
        AddMode = false;
        CurrentSpId = 0;
        DM = new TDM();
        platform::OpenSqliteFile(TDM::kReferenceConnection, MakeReferenceFile(box));
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp values (1, 'Завод', 2, :c, 1), "
                               "(2, 'Город', 3, :c, 0)"),
                {{QStringLiteral("c"), CompName}});
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp_sostav values (2, 1, 10, 1, 1, 1)"));
        OpenFixtureConnection(TDM::kMeteringConnection, MakeSqliteMetering(box));
        ExecSql(TDM::kMeteringConnection,
                QStringLiteral("insert into syb_rnk values (1, 'Подстанции')"));
        ExecSql(TDM::kMeteringConnection,
                QStringLiteral("insert into obekt values (10, 1, 'ПС Северная')"));
        ExecSql(TDM::kMeteringConnection,
                QStringLiteral("insert into fid values (1, 10, 1, 'Ф-1 Насосная')"));
        DM->q_sp.SetParam(QStringLiteral("prm_comp_name"), CompName);
        DM->q_sp.Open();
        program.date = QDate(2026, 3, 1);
        program::SetCurrent(&program);
        editors = std::make_unique<EditorDialogs>();
    }
    void TearDown() override {
        editors.reset();
        program::SetCurrent(nullptr);
        delete DM;
        DM = nullptr;
        interval::IndicatorArray.clear();
        hourly::ClearSettings();
        interval::ClearSettings();
    }

    // The windows, each made anew by its row (the caller owns it).
    static std::vector<Window> Windows() {
        using namespace hourly;
        return {
            {"general settings", [] { return new hourly::Tf_settings(); }, kCancel},
            {"general settings, interval edition", [] { return new interval::Tf_settings(); },
             kCancel},
            {"line colours", [] { return new hourly::Tf_lines_param(); }, kCancel},
            {"line colours, interval edition", [] { return new interval::Tf_lines_param(); },
             kCancel},
            {"plan input", [] { return new Tf_limits(); }, kCancel},
            {"temperature input", [] { return new Tf_temperature(); }, kCancel},
            {"indicator editor", [] { return new Tf_objects(); }, kCancel},
            {"feeder picker", [] { return new Tf_incl(); }, kCancel},
            {"feeder sign editor", [] { return new Tf_prop_fider(); }, kCancel},
            {"ticker settings", [] { return new Tf_runnig_row(); }, kCancel},
            {"interval type", [] { return new interval::Tf_sel_int(); }, QStringLiteral("Выбрать")},
            {"about box",
             [] {
                 return new monitor::TAboutBox(QStringLiteral("О программе..."),
                                               QStringLiteral("Квадрол"));
             },
             QStringLiteral("OK")},
            {"connection tool", [] { return new Tf_vemta_logon(); }, QStringLiteral("Выход")},
            {"schema administration", [] { return new Tf_db(); }, QStringLiteral("Закрыть")},
            {"metering logon",
             [] {
                 return new platform::LogonDialog(QStringLiteral("Подключение к БД Вемта-Центр"));
             },
             kCancel},
        };
    }

    static QAbstractButton* Button(const QWidget* window, const QString& text) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->text().trimmed() == text) {
                return b;
            }
        }
        return nullptr;
    }

    static void Show(QWidget* window) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    Sandbox box;
    MessageCapture messages;
    PlanProgram program;
    std::unique_ptr<EditorDialogs> editors;
};

// The environment of a child process whose screen has `pixels` at `scale`.
std::vector<std::pair<QString, QString>> Screen(const Sandbox& box, QSize pixels, int scale) {
    const QString config = box.path(QStringLiteral("screen.json"));
    QFile file(config);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1,
                 "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(pixels.width())
                   .arg(pixels.height())
                   .toUtf8());
    file.close();
    return {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config},
            {QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale)}};
}

std::vector<std::pair<QString, QString>> Screen1280x800(const Sandbox& box, int scale) {
    return Screen(box, QSize(1280, 800), scale);
}

// `window`, shown now, lies within the available area of its screen with room
// for a window manager's frame, and `bottom`, a button at its bottom, can be
// brought into view: where the window is smaller than its contents, they
// scroll. True when they scroll.
bool ExpectWithinTheScreen(QWidget* window, QAbstractButton* bottom) {
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "×" << window->frameGeometry().height() << " at "
        << window->frameGeometry().x() << "," << window->frameGeometry().y();
    // Room for the title bar and borders of a window manager.
    const QSize framed =
        window->size() + QSize(8, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    EXPECT_LE(framed.height(), screen.height());
    EXPECT_LE(framed.width(), screen.width());
    EXPECT_NE(bottom, nullptr);
    if (bottom == nullptr) {
        return false;
    }
    QScrollArea* area = ContentsArea(window);
    if (area != nullptr) {
        if (area->widget()->minimumHeight() > area->viewport()->height()) {
            EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        }
        area->ensureWidgetVisible(bottom);
        const QRect inView(bottom->mapTo(area->viewport(), QPoint(0, 0)), bottom->size());
        EXPECT_TRUE(area->viewport()->rect().contains(inView));
    }
    EXPECT_TRUE(bottom->isVisible());
    EXPECT_TRUE(screen.contains(QRect(bottom->mapToGlobal(QPoint(0, 0)), bottom->size())));
    return area != nullptr;
}

// Each window of the programs fits a small screen, its bottom button within
// reach.
TEST_F(ProgramWindows, EachFitsASmallScreenWithItsButtonsInReach) {
    if (RanInChildProcess(QStringLiteral("ProgramWindows.EachFitsASmallScreen*"),
                          Screen1280x800(box, 2))) {
        return;
    }
    ASSERT_EQ(QApplication::primaryScreen()->availableGeometry().size(), QSize(640, 400));
    int scrolling = 0;
    for (const Window& row : Windows()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> window(row.make());
        Show(window.get());
        scrolling += ExpectWithinTheScreen(window.get(), Button(window.get(), row.bottomButton));
        window->hide();
    }
    EXPECT_GT(scrolling, 0) << "the small screen is to be lower than some dialog";
}

// The colour and file dialogs that the programs' dialogs open fit a small
// screen too.
TEST_F(ProgramWindows, TheirColourAndFileDialogsFitASmallScreen) {
    if (RanInChildProcess(QStringLiteral("ProgramWindows.TheirColourAndFileDialogsFit*"),
                          Screen1280x800(box, 2))) {
        return;
    }
    int checked = 0;
    const auto checkAndClose = [&checked](const char* name) {
        WhenModal([&checked, name](QWidget* modal) {
            SCOPED_TRACE(name);
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            EXPECT_NE(buttons, nullptr);
            if (buttons != nullptr) {
                ExpectWithinTheScreen(modal, buttons->button(QDialogButtonBox::Cancel));
                ++checked;
            }
            static_cast<QDialog*>(modal)->reject();
        });
    };
    hourly::Tf_lines_param colours;
    Show(&colours);
    checkAndClose("colour dialog");
    Button(&colours, QStringLiteral("..."))->click();
    colours.hide();

    Tf_vemta_logon tool;
    Show(&tool);
    checkAndClose("file dialog of the reference database");
    tool.e_db_path->BrowseButton()->click();
    tool.hide();

    Tf_limits plans;
    Show(&plans);
    checkAndClose("folder dialog of the plan input");
    plans.DirectoryEdit1->BrowseButton()->click();
    checkAndClose("workbook dialog of the plan input");
    plans.OD->exec();
    plans.btn_cancel->click();
    EXPECT_EQ(checked, 4);
}

// On a screen of 1280×800 at the normal scale every window keeps the size it
// was made with and nothing of it scrolls.
TEST_F(ProgramWindows, OnANormalScreenNothingScrolls) {
    if (RanInChildProcess(QStringLiteral("ProgramWindows.OnANormalScreen*"),
                          Screen1280x800(box, 1))) {
        return;
    }
    ASSERT_EQ(QApplication::primaryScreen()->availableGeometry().size(), QSize(1280, 800));
    for (const Window& row : Windows()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> window(row.make());
        const QSize before = window->size();
        const bool resized = window->testAttribute(Qt::WA_Resized);
        Show(window.get());
        if (QScrollArea* area = ContentsArea(window.get())) {
            EXPECT_FALSE(area->verticalScrollBar()->isVisible());
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        }
        if (resized) {
            EXPECT_EQ(window->size(), before.expandedTo(window->minimumSize()));
        }
        window->hide();
    }
}

// Esc runs "Отмена" wherever a dialog has it, with what its handler does;
// Enter still ends no dialog.
TEST_F(ProgramWindows, EscRunsCancelWhereADialogHasIt) {
    int dialogs = 0;
    for (const Window& row : Windows()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> window(row.make());
        QAbstractButton* cancel = Button(window.get(), kCancel);
        auto* dialog = qobject_cast<QDialog*>(window.get());
        if (cancel == nullptr || dialog == nullptr) {
            continue;
        }
        ++dialogs;
        int clicks = 0;
        QObject::connect(cancel, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        Show(dialog);
        QWidget* keys =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog;
        if (qobject_cast<platform::ModalForm*>(dialog) != nullptr) {
            QTest::keyClick(keys, Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible()) << "Enter ended the dialog";
        }
        QTest::keyClick(keys, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        if (qobject_cast<platform::ModalForm*>(dialog) != nullptr) {
            EXPECT_EQ(clicks, 1) << "Esc did not run the Cancel button's handler";
        }
    }
    EXPECT_EQ(dialogs, 11);
}

// Esc in the indicator editor of a new indicator deletes it, as "Отмена"
// does.
TEST_F(ProgramWindows, EscInTheEditorOfANewIndicatorDeletesIt) {
    const auto count = [] {
        platform::DataSet q(TDM::kReferenceConnection,
                            QStringLiteral("select count(*) from vemta_sp"));
        q.Open();
        return q.Value(0, 0).toInt();
    };
    AddMode = true;
    Show(f_objects);
    EXPECT_EQ(count(), 3);
    QTest::keyClick(f_objects->e_name, Qt::Key_Escape);
    EXPECT_FALSE(f_objects->isVisible());
    EXPECT_EQ(count(), 2);
}

// Esc in a cell being edited ends the edit only; the next one runs "Отмена".
TEST_F(ProgramWindows, EscInACellEditorEndsTheEditFirst) {
    hourly::Tf_settings dialog;
    Show(&dialog);
    TzvkDBGrid* grid = dialog.zvkDBGrid1;
    grid->setFocus();
    grid->setCurrentIndex(grid->Model()->index(0, 0));
    QTest::keyClicks(grid, QStringLiteral("X"));
    QWidget* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

// A screen the programs run on, and whether it has the room to show every
// dialog's grid whole: the day's 24 hours without scrolling, every column of
// the indicator editor's composition.
struct ScreenCase {
    const char* name;
    QSize pixels;
    int scale;
    bool roomy;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
    *out << screen.name;
}

// The dialogs with grids on each screen: where the screen has room they show
// what they hold whole; otherwise they still fit and scroll.
class GridDialogs : public ProgramWindows, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    void SetUp() override {
        ProgramWindows::SetUp();
        // The indicator "Город" gets a second feeder whose name is as long
        // as the metering database holds them.
        ExecSql(TDM::kMeteringConnection, QStringLiteral("insert into fid values (1, 10, 2, :t)"),
                {{QStringLiteral("t"), kLongName}});
        ASSERT_EQ(kLongName.size(), 100);
        ExecSql(TDM::kReferenceConnection,
                QStringLiteral("insert into vemta_sp_sostav values (2, 1, 10, 2, -1, -1)"));
    }

    // The test run again in a child process on the case's screen.
    bool RanOnTheScreen() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return RanInChildProcess(QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()),
                                 Screen(box, GetParam().pixels, GetParam().scale));
    }

    // Moves DM->q_sp to the indicator `id`.
    static void SelectIndicator(int id) {
        platform::DataSet& q = DM->q_sp;
        for (int row = 0; row < q.RecordCount(); ++row) {
            if (q.Value(row, q.FieldIndex(QStringLiteral("id"))).toInt() == id) {
                q.MoveTo(row);
                return;
            }
        }
        FAIL() << "no indicator " << id;
    }

    static inline const QString kLongName = QStringLiteral(
        "ПС 110/10 кВ «Северная», ЗРУ-10 кВ, ячейка 14, Ф-12 Насосная станция второго подъёма, "
        "ввод 2, резерв");
};

// Every column of `grid` shows its title and the text of each of its cells
// whole, and lies within the grid's view.
void ExpectColumnsWhole(const QTableView* grid) {
    const QHeaderView* header = grid->horizontalHeader();
    const int textMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    const int titleMargin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (int column = 0; column < header->count(); ++column) {
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        const int width = grid->columnWidth(column);
        EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(title) + 2 * titleMargin, width);
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QString text = grid->model()->index(row, column).data().toString();
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 2 * textMargin, width)
                << text.toStdString();
        }
        EXPECT_GE(grid->columnViewportPosition(column), 0);
        EXPECT_LE(grid->columnViewportPosition(column) + width, grid->viewport()->width());
    }
}

// Each column of `grid` can be scrolled into view, whole where the view is
// wide enough for it.
void ExpectColumnsInReach(QTableView* grid) {
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        SCOPED_TRACE(column);
        const QModelIndex cell = grid->model()->index(0, column);
        grid->scrollTo(cell);
        const QRect view = grid->viewport()->rect();
        if (grid->columnWidth(column) <= view.width()) {
            EXPECT_TRUE(view.contains(grid->visualRect(cell)));
        } else {
            EXPECT_TRUE(view.intersects(grid->visualRect(cell)));
        }
    }
}

// `grid` shows the 24 hours of a day: all of them whole where `whole`, else
// the last one can be scrolled into view.
void ExpectTheDayShown(QTableView* grid, bool whole) {
    ASSERT_EQ(grid->model()->rowCount(), 24);
    const QModelIndex last = grid->model()->index(23, 0);
    if (!whole) {
        grid->scrollTo(last);
    }
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(last)))
        << grid->rowViewportPosition(23) << " + " << grid->rowHeight(23) << " in "
        << grid->viewport()->height();
    if (whole) {
        EXPECT_GE(grid->rowViewportPosition(0), 0);
    }
}

// A dialog with a grid: how it is made and filled, and its grid.
struct GridDialog {
    const char* name;
    std::function<QWidget*()> make;
    // After showing: fills the grid (the day's 24 hours for the day grids).
    std::function<void(QWidget*)> fill;
    std::function<QTableView*(QWidget*)> grid;
    bool dayGrid;
};

std::vector<GridDialog> DialogsWithGrids() {
    using hourly::Tf_temperature;
    return {
        {"indicator editor", [] { return new Tf_objects(); }, [](QWidget*) {},
         [](QWidget* w) { return static_cast<Tf_objects*>(w)->SG; }, false},
        {"plan input", [] { return new Tf_limits(); },
         [](QWidget* w) { static_cast<Tf_limits*>(w)->btn_fill_ppp->click(); },
         [](QWidget* w) { return static_cast<Tf_limits*>(w)->DBGrid1; }, true},
        {"temperature input", [] { return new Tf_temperature(); },
         [](QWidget* w) { static_cast<Tf_temperature*>(w)->SpeedButton2->click(); },
         [](QWidget* w) { return static_cast<Tf_temperature*>(w)->DBGrid1; }, true},
    };
}

TEST_P(GridDialogs, ShowWhatTheyHoldWhereTheScreenHasRoom) {
    if (RanOnTheScreen()) {
        return;
    }
    const ScreenCase& screen = GetParam();
    ASSERT_EQ(QApplication::primaryScreen()->availableGeometry().size(),
              screen.pixels / screen.scale);
    SelectIndicator(2);  // the editor's indicator: "Город" with both feeders
    for (const GridDialog& row : DialogsWithGrids()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> window(row.make());
        Show(window.get());
        row.fill(window.get());
        QTableView* grid = row.grid(window.get());
        ASSERT_GT(grid->model()->rowCount(), 1);
        ExpectWithinTheScreen(window.get(), Button(window.get(), kCancel));
        if (row.dayGrid) {
            ExpectTheDayShown(grid, screen.roomy);
        }
        if (screen.roomy) {
            if (QScrollArea* area = ContentsArea(window.get())) {
                EXPECT_FALSE(area->verticalScrollBar()->isVisible());
                EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            }
            ExpectColumnsWhole(grid);
        } else {
            ExpectColumnsInReach(grid);
        }
        Button(window.get(), kCancel)->click();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GridDialogs,
    ::testing::Values(ScreenCase{"FullHd", {1920, 1080}, 1, true},
                      ScreenCase{"Small1280x800AtScale2", {1280, 800}, 2, false}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
