// How an indicator window, at the size of a maximised monitor window, paints
// a refresh: each widget at most once and no pixel twice, the table only the
// cells an update covers, the chart only its plot while everything around
// the plot stays as shown, and the screen then shows what a paint of the
// whole window shows. One table of cases, run for the hourly monitor and for
// the interval edition.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/u_dm.h"
#include "hourly/Childwin.h"
#include "hourly/core/u_config.h"
#include "interval/Childwin.h"
#include "interval/core/u_config.h"
#include "platform/chart.h"
#include "platform/core/compname.h"
#include "platform/core/process.h"
#include "platform/core/sessions.h"
#include "platform/core/sql.h"
#include "platform/core/wall_clock.h"
#include "platform/string_grid.h"
#include "test_support.h"
#include "tools/demo_data.h"

using namespace testing_support;
using common::DM;

namespace {

const QString kMeter = QStringLiteral("paint_meter");
const QString kRef = QStringLiteral("paint_ref");
const QDate kFirstDay(2026, 12, 1);
const QDate kDay(2026, 12, 10);
// The size of a maximised monitor window on a 1280×1024 screen.
const QSize kWallScreen(1272, 924);

std::string Describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

std::string NameOf(const QWidget* widget) {
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) {
        name += ' ';
        name += widget->objectName().toStdString();
    }
    return name;
}

// The paint events the widgets of one window get, with their regions in the
// window's coordinates.
class PaintLog : public QObject {
  public:
    struct Paint {
        QWidget* widget;
        QRegion region;  // in the widget's coordinates
        QRegion inWindow;
    };

    explicit PaintLog(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    const std::vector<Paint>& Paints() const { return paints_; }
    std::vector<Paint> PaintsOf(const QWidget* widget) const {
        std::vector<Paint> of;
        for (const Paint& p : paints_) {
            if (p.widget == widget) {
                of.push_back(p);
            }
        }
        return of;
    }
    std::string Text() const {
        std::string text;
        for (const Paint& p : paints_) {
            text += NameOf(p.widget) + ": " + Describe(p.inWindow.boundingRect()) + "\n";
        }
        return text;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == window_ || window_->isAncestorOf(widget))) {
                const QRegion region = static_cast<QPaintEvent*>(event)->region();
                paints_.push_back(
                    {widget, region, region.translated(widget->mapTo(window_, QPoint()))});
            }
        }
        return false;
    }

  private:
    QWidget* window_;
    std::vector<Paint> paints_;
};

// Receives the marker events of Settle.
class Marker : public QObject {
  public:
    bool delivered = false;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            delivered = true;
            return true;
        }
        return QObject::event(event);
    }
};

// Lets the event loop deliver every event posted so far and those that they
// post in turn: a marker posted with the lowest priority comes after them.
void Settle() {
    Marker marker;
    for (int round = 0; round < 3; ++round) {
        marker.delivered = false;
        QCoreApplication::postEvent(&marker, new QEvent(QEvent::User),
                                    std::numeric_limits<int>::min());
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.delivered; }, 10000));
    }
}

// What differs between the two monitors for these tests.
struct Edition {
    const char* name;
    QString meteringTable;
    QString slotColumn;
    std::function<void()> reset;
    std::function<std::unique_ptr<monitor::IndicatorWindow>(int indicator)> make;
    // The edition's two views of kDay.
    std::vector<const char*> views;
    std::function<void(monitor::IndicatorWindow&, const char* view)> refresh;
};

const Edition kHourly{
    "hourly",
    QStringLiteral("buf_v_int"),
    QStringLiteral("n_inter_ras"),
    [] {
        hourly::ClearSettings();
        hourly::ShowRD = hourly::ShowCorridor = hourly::ShowCorridorInLegend = true;
        hourly::Dimention = 1;
        hourly::ColorFact = 0x008000;
        hourly::ColorPPP = 0x0000FF;
        hourly::ColorRD = 0xFF00FF;
        hourly::ColorCor = 0xFF0000;
    },
    [](int id) -> std::unique_ptr<monitor::IndicatorWindow> {
        return std::make_unique<hourly::TMDIChild>(
            monitor::IndicatorInfo{id, QStringLiteral("Завод"), 3});
    },
    {"month", "day"},
    [](monitor::IndicatorWindow& w, const char* view) {
        static_cast<hourly::TMDIChild&>(w).RefreshData(
            hourly::ComputePeriod(kDay, QByteArray(view) == "month"));
    },
};

const Edition kInterval{
    "interval",
    QStringLiteral("buf_v_ob"),
    QStringLiteral("n_inter"),
    [] {
        interval::ClearSettings();
        interval::TypeInterval = 1;
        interval::ShowRD = interval::ShowCorridor = interval::ShowCorridorInLegend = true;
        interval::Dimention = 1;
        interval::ColorFact = 0x008000;
        interval::ColorPPP = 0x0000FF;
        interval::ColorRD = 0xFF00FF;
        interval::ColorCor = 0xFF0000;
        interval::ColorAVG = 0x00FF00;
    },
    [](int id) -> std::unique_ptr<monitor::IndicatorWindow> {
        return std::make_unique<interval::TMDIChild>(
            monitor::IndicatorInfo{id, QStringLiteral("Завод"), 3});
    },
    {"hour", "day"},
    [](monitor::IndicatorWindow& w, const char* view) {
        interval::Bounds bounds =
            *interval::ComputeBounds(kDay, QByteArray(view) == "hour", 10, interval::TypeInterval);
        bounds.currentHourPicked = false;
        static_cast<interval::TMDIChild&>(w).RefreshData(bounds);
    },
};

class WindowPaint : public ::testing::TestWithParam<const Edition*> {
  protected:
    void SetUp() override {
        GetParam()->reset();
        platform::SetProgramFolder(box.path(QStringLiteral("prog")));
        const QString alias = MakeSqliteMetering(box);
        OpenFixtureConnection(kMeter, alias);
        const QString referencePath = MakeReferenceFile(box);
        platform::OpenSqliteFile(kRef, referencePath);
        // A few feeders with values, plans and contract volumes for every
        // half-hour of the month up to kDay, and the minutes of kDay.
        demo::BenchIndicatorOptions indicator;
        indicator.feederCount = 3;
        indicator.firstDay = kFirstDay;
        indicator.lastDay = kDay;
        indicator.compName = platform::ComputerName();
        indicator.shortIntervals = true;
        indicatorId = demo::AddBenchIndicator(kRef, kMeter, indicator);
        DM = new common::TDM();
        LogOnDataModule(alias, referencePath);
    }

    void TearDown() override {
        window.reset();
        delete DM;
        DM = nullptr;
        platform::DropConnection(kMeter);
        platform::DropConnection(kRef);
        platform::SetProgramFolder(QString());
    }

    // A new window with the view's data, shown at the size of a maximised
    // monitor window and painted.
    void Show(const char* view) {
        window = GetParam()->make(indicatorId);
        GetParam()->refresh(*window, view);
        window->resize(kWallScreen);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Settle();
    }

    QImage Screen() const {
        return window->screen()
            ->grabWindow(window->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage WholePaint() const {
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    Sandbox box;
    MessageCapture messages;
    int indicatorId = 0;
    std::unique_ptr<monitor::IndicatorWindow> window;
};

TEST_P(WindowPaint, ARefreshPaintsEachWidgetOnceAndNoPixelTwice) {
    const std::vector<const char*>& views = GetParam()->views;
    // The same view again, and the other view.
    const std::vector<std::pair<const char*, const char*>> refreshes = {
        {views[0], views[0]}, {views[1], views[1]}, {views[0], views[1]}, {views[1], views[0]}};
    for (const auto& [shown, view] : refreshes) {
        SCOPED_TRACE(std::string(shown) + " to " + view);
        Show(shown);
        PaintLog log(window.get());
        GetParam()->refresh(*window, view);
        Settle();
        std::map<QWidget*, int> paints;
        QRegion painted;
        for (const PaintLog::Paint& p : log.Paints()) {
            ++paints[p.widget];
            EXPECT_TRUE(painted.intersected(p.inWindow).isEmpty())
                << NameOf(p.widget) << " paints again what was painted\n"
                << log.Text();
            painted += p.inWindow;
        }
        for (const auto& [widget, count] : paints) {
            EXPECT_EQ(count, 1) << NameOf(widget) << "\n" << log.Text();
        }
        // The refresh shows its numbers.
        EXPECT_EQ(paints[window->Grid], 1) << log.Text();
        EXPECT_EQ(paints[window->Chart], 1) << log.Text();
    }
}

TEST_P(WindowPaint, TheTablePaintsOnlyTheCellsAnUpdateCovers) {
    Show(GetParam()->views.back());
    platform::StringGrid* grid = window->Grid;
    std::set<std::pair<int, int>> drawn;
    grid->SetDrawCell([&](platform::StringGrid::CellContext& cell) {
        drawn.insert({cell.col, cell.row});
        platform::StringGrid::DrawCellText(cell, grid->Cell(cell.col, cell.row), 3);
    });
    const int col = grid->LeftCol() + 1;
    ASSERT_FALSE(grid->CellRect(col, 2).isEmpty());
    ASSERT_FALSE(grid->CellRect(0, 1).isEmpty());
    grid->update(grid->CellRect(col, 2));
    grid->update(grid->CellRect(0, 1));
    Settle();
    const std::set<std::pair<int, int>> expected = {{col, 2}, {0, 1}};
    EXPECT_EQ(drawn, expected);
}

TEST_P(WindowPaint, TheChartRepaintsItsPlotAloneWhileEverythingAroundItStays) {
    const Edition& edition = *GetParam();
    for (const char* view : edition.views) {
        SCOPED_TRACE(view);
        Show(view);
        platform::Chart* chart = window->Chart;
        const QRect plot = platform::PlotRepaintRect(chart->Geometry(chart->rect(), chart));
        ASSERT_LT(plot.height(), chart->height() - 50) << "title, labels and legend shown";

        // The same numbers, then one value of the day's tenth hour a little
        // higher: the axis, labels, title and legend stay.
        for (const bool change : {false, true}) {
            if (change) {
                platform::ExecSql(
                    kMeter,
                    QStringLiteral("update %1 set val = val + 1 where "
                                   "n_fid = 1 and dd_mm_yyyy = :d and "
                                   "%2 in (20, 600)")
                        .arg(edition.meteringTable, edition.slotColumn),
                    {{QStringLiteral("d"), platform::DbDateTimeParam(platform::WallClock(kDay))}});
            }
            PaintLog log(window.get());
            edition.refresh(*window, view);
            Settle();
            const auto paints = log.PaintsOf(chart);
            ASSERT_EQ(paints.size(), 1u) << log.Text();
            EXPECT_TRUE(paints[0].region == QRegion(plot))
                << "the plot is " << Describe(plot) << "\n"
                << log.Text();
            EXPECT_EQ(Screen(), WholePaint()) << "the screen shows what a whole paint shows";
        }

        // A new title line: the whole chart.
        PaintLog log(window.get());
        window->SetStale(true);
        Settle();
        const auto paints = log.PaintsOf(chart);
        ASSERT_EQ(paints.size(), 1u) << log.Text();
        EXPECT_TRUE(paints[0].region == QRegion(chart->rect())) << log.Text();
        EXPECT_EQ(Screen(), WholePaint());
    }
}

// A picture of the window taken between a change and its repaint (as a
// print preview might) leaves the screen to be repainted.
TEST_P(WindowPaint, APictureTakenBeforeTheRepaintLeavesTheScreenToBeRepainted) {
    Show(GetParam()->views.front());
    window->SetStale(true);  // a second title line
    const QImage picture = WholePaint();
    Settle();
    EXPECT_TRUE(Screen() == picture);
}

INSTANTIATE_TEST_SUITE_P(Editions, WindowPaint, ::testing::Values(&kHourly, &kInterval),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
