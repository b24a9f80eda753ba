/*
 * Builds and feeds one indicator's window: a table of per-row numbers above a chart with six fixed
 * series, whose order must match the SeriesIndex values. A refresh in a derived window is expected
 * to go through the protected steps in order. It sizes the table with SetupGridFrame and clears
 * the chart with ClearSeries, then fills columns with AddPlanPoints and AddContractPoint, and
 * finally sets SetValueAxis and scrolls. Problems with single values gather in problems_ and leave
 * through ThrowProblems as a ValueProblems exception. SetStale, PrintChart and the cell painter
 * share the chart title and the stale flag, and each rewrites the title's second line.
 */
#include "IndicatorWindow.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "common/core/Kor_func.h"
#include "common/u_dm.h"
#include "platform/chart.h"
#include "platform/chart_print.h"
#include "platform/core/errors.h"
#include "platform/core/wall_clock.h"
#include "platform/handlers.h"
#include "platform/messages.h"

using namespace common;

namespace monitor {

namespace {

const QString kFactTitle = QStringLiteral("Объем фактического потребления");
const QString kPlanTitle = QStringLiteral("Планово-почасовой объем");
const QString kContractTitle = QStringLiteral("Объем регулируемого договора");

}  // namespace

IndicatorWindow::IndicatorWindow(const IndicatorInfo& indicator, QWidget* parent)
    : QWidget(parent), q_sostav(TDM::kReferenceConnection, TDM::kSostavSql) {
    setWindowTitle(QStringLiteral("График"));
    resize(718, 523);
    IndicatorId = indicator.id;
    IndicatorName = indicator.name;
    AllowPercent = indicator.allowPercent;

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(113);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new platform::StringGrid(Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetDefaultRowHeight(17);
    Grid->SetDrawCell([this](platform::StringGrid::CellContext& cell) { GridDrawCell(cell); });
    // The filter lets eventFilter see the grid's own resize, which comes after the window's, so
    // the table scrolls with the new width.
    Grid->installEventFilter(this);
    panelLayout->addWidget(Grid);
    layout_->addWidget(Panel1);

    Chart = new platform::Chart(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    layout_->addWidget(Chart, 1);
    struct Design {
        QString title;
        QColor color;
        int width;
        Qt::PenStyle style;
    };
    // The order of this array gives the series their indices 0 to 5 (kFact to kLabels), so an
    // entry added or moved shifts every SeriesIndex. The "-2%" and "+2%" titles only hold until
    // SetCorridorTitles writes the indicator's real percentage. The last entry repeats the
    // consumption design so that the legend can show the consumption even while kFact itself is
    // kept out of it.
    const Design design[] = {
        {kFactTitle, QColor(0x00, 0x80, 0x00), 2, Qt::SolidLine},
        {kPlanTitle, Qt::red, 2, Qt::SolidLine},
        {QStringLiteral("-2%"), Qt::blue, 1, Qt::DotLine},
        {QStringLiteral("+2%"), Qt::blue, 1, Qt::DotLine},
        {kContractTitle, QColor(0xFF, 0x00, 0xFF), 2, Qt::SolidLine},
        {kFactTitle, QColor(0x00, 0x80, 0x00), 2, Qt::SolidLine},
    };
    for (const Design& d : design) {
        platform::ChartSeries& s = Chart->Series(Chart->AddSeries());
        s.SetTitle(d.title);
        s.SetColor(d.color);
        s.SetLineWidth(d.width);
        s.SetPenStyle(d.style);
    }
    // Each consumption point carries its own colour, passed to AddPoint, instead of the series
    // colour.
    Chart->Series(kFact).SetColorEachPoint(true);
    Chart->Series(kFact).SetMarkFormatter(FormatMark);
    // The value axis is not scaled by the chart: SetValueAxis sets its range from MaxValue and
    // MinValue after each refresh.
    Chart->LeftAxis().SetAutomatic(false);
    Chart->LeftAxis().SetMinimumOffset(5);
    Chart->LeftAxis().SetMaximumOffset(5);

    PopupMenu1 = new QMenu(this);
    N2 = PopupMenu1->addAction(QStringLiteral("Печать активного окна"));
    platform::ConnectHandler(N2, &QAction::triggered, this, &IndicatorWindow::PrintChart);
    Chart->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click position, which is mapped from chart coordinates to the screen.
    connect(Chart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Chart->mapToGlobal(pos)); });
}

IndicatorWindow::~IndicatorWindow() = default;

void IndicatorWindow::OpenComposition() {
    q_sostav.Close();
    // Reopening with the indicator's id replaces the feeders of any earlier read.
    q_sostav.SetParam(QStringLiteral("prm_id_sp"), IndicatorId);
    q_sostav.Open();
}

void IndicatorWindow::ThrowProblems() {
    // Duplicates are dropped first, so the same text found twice in one refresh is reported once.
    problems_.removeDuplicates();
    // A value is reported when it first turns up, not again at every refresh
    // while it stays; one that goes and comes back is new again.
    QStringList fresh;
    for (const QString& problem : std::as_const(problems_)) {
        if (!reported_.contains(problem)) {
            fresh << problem;
        }
    }
    // reported_ is replaced, not extended, before any throw. For example, reported_ {A, B} and
    // problems_ {B, C} give fresh {C}, and reported_ becomes {B, C}; if A turns up again later, it
    // is fresh again.
    reported_ = problems_;
    if (!fresh.isEmpty()) {
        // Each line names the window, however many there are in the box.
        const QString name = ReportName() + QStringLiteral(": ");
        // With the name "X" and fresh {A, C}, the message is "X: A\nX: C". problems_ is left as it
        // is; ClearProblems empties it before the next refresh.
        throw ValueProblems(name + fresh.join(QLatin1Char('\n') + name));
    }
}

void IndicatorWindow::SetCaption(bool withBypass) {
    const QString caption =
        IndicatorName + (withBypass ? QStringLiteral(" (с учетом ОВ)") : QString());
    setWindowTitle(caption);
    Chart->Model().SetTitle(QStringList{caption});
}

void IndicatorWindow::ShowNameAsTitle() {
    Chart->Model().SetTitleVisible(true);
    Chart->Model().SetTitle(QStringList{IndicatorName});
}

void IndicatorWindow::SetupGridFrame(int rowCount, bool showRD) {
    // Column 0 holds the row titles, so 24 rows of data need 25 columns.
    Grid->SetColCount(rowCount + 1);
    const int tableRows = showRD ? 5 : 4;
    Grid->SetRowCount(tableRows);
    // 65 and 70 pixels hold the labels in the classic 8-point font; a wider
    // screen font gets wider columns and rows, never smaller ones.
    const QFontMetrics metrics(Grid->font());
    // For example, a font 13 pixels high keeps the 17-pixel row, and one 16 pixels high gives 19.
    const int rowHeight = std::max(17, metrics.height() + 3);
    Grid->SetDefaultColWidth(
        std::max(65, metrics.horizontalAdvance(QStringLiteral("00:00-00:00")) + 6));
    Grid->SetDefaultRowHeight(rowHeight);
    Grid->SetColWidth(0,
                      std::max(70, metrics.horizontalAdvance(QStringLiteral("Сентябрь 2026")) + 6));
    // Each row takes its height plus a one-pixel line. With five rows of 17 pixels and a 17-pixel
    // scroll bar, 5 × 18 + 17 + 2 = 109 stays below 113, so 113 is used; rows of 20 pixels give
    // 124.
    Panel1->setFixedHeight(
        std::max(showRD ? 113 : 96, tableRows * (rowHeight + 1) + Grid->ScrollBarHeight() + 2));
    // Every cell is emptied, so a column that AddPlanPoints or AddContractPoint skips stays blank.
    Grid->ClearCells();
}

void IndicatorWindow::SetRowTitles(const QString& unit) {
    // Rows 1 to 4 are the consumption, plan, deviation and contract rows; CellColorsOf highlights
    // row 3. Row 4 is set even when SetupGridFrame made only four rows.
    Grid->SetCell(0, 1, QStringLiteral("Факт, ") + unit);
    Grid->SetCell(0, 2, QStringLiteral("ППП, ") + unit);
    Grid->SetCell(0, 3, QStringLiteral("Откл., ") + FloatText(AllowPercent) + QLatin1Char('%'));
    Grid->SetCell(0, 4, QStringLiteral("РД, ") + unit);
    Chart->LeftAxis().SetTitle(QStringLiteral("Мощность, ") + unit);
}

void IndicatorWindow::SetCorridorTitles() {
    // These titles replace the fixed "-2%" and "+2%" from the constructor with the indicator's own
    // AllowPercent.
    Chart->Series(kLower).SetTitle(QLatin1Char('-') + FloatText(AllowPercent) + QLatin1Char('%'));
    Chart->Series(kUpper).SetTitle(QLatin1Char('+') + FloatText(AllowPercent) + QLatin1Char('%'));
}

void IndicatorWindow::ClearSeries() {
    // Only kFact leaves the legend; its entry there is kLabels, which is emptied with all the
    // others.
    Chart->Series(kFact).SetShownInLegend(false);
    for (int i = 0; i < Chart->Model().SeriesCount(); ++i) {
        Chart->Series(i).Clear();
    }
}

void IndicatorWindow::SetPlanSeriesColors(const PlanColors& colors) {
    Chart->Series(kPlan).SetColor(colors.ppp);
    Chart->Series(kLower).SetColor(colors.cor);
    Chart->Series(kUpper).SetColor(colors.cor);
    Chart->Series(kContract).SetColor(colors.rd);
}

void IndicatorWindow::AddPlanPoints(int col, const Variant& ppp, const Variant& lower,
                                    const Variant& upper, const QString& pppText,
                                    const QString& xLabel, bool showCorridor,
                                    const PlanColors& colors) {
    platform::ChartSeries& lowerSeries = Chart->Series(kLower);
    platform::ChartSeries& upperSeries = Chart->Series(kUpper);
    // A row without a plan still adds null points on all three series, so the x positions of these
    // series stay in step with the others. The table cell in row 2 stays empty.
    if (!ppp) {
        Chart->Series(kPlan).AddNull(xLabel);
        lowerSeries.AddNull(xLabel);
        upperSeries.AddNull(xLabel);
        return;
    }
    Grid->SetCell(col, 2, pppText);
    Chart->Series(kPlan).AddPoint(*ppp, xLabel, colors.ppp);
    if (showCorridor) {
        // A missing bound is drawn at 0. The corridor points carry no x label of their own, unlike
        // the plan point.
        lowerSeries.AddPoint(lower.value_or(0), QString(), colors.cor);
        upperSeries.AddPoint(upper.value_or(0), QString(), colors.cor);
    } else {
        lowerSeries.AddNull(xLabel);
        upperSeries.AddNull(xLabel);
    }
}

void IndicatorWindow::AddContractPoint(int col, const Variant& rd, const QString& rdText,
                                       const QString& xLabel, bool showRD,
                                       const PlanColors& colors) {
    // The table's row 4 and the point are written only when the contract row is shown; otherwise
    // the series gets a null point to keep its x positions.
    if (rd && showRD) {
        Grid->SetCell(col, 4, rdText);
        Chart->Series(kContract).AddPoint(*rd, xLabel, colors.rd);
    } else {
        Chart->Series(kContract).AddNull(xLabel);
    }
}

void IndicatorWindow::SetValueAxis() {
    ApplyValueAxisRange(Chart->LeftAxis(), MaxValue, MinValue);
}

void IndicatorWindow::ScrollToLastData() {
    // One move, so that a table already in place is not scrolled away and
    // back (and its scroll bar not painted for nothing).
    Grid->SetLeftCol(Grid->ColWidth(1) != 0
                         ? LeftColumnForLastData(LastIndex + 1, Grid->FullyVisibleColumns())
                         : 1);
}

bool IndicatorWindow::eventFilter(QObject* watched, QEvent* event) {
    // The table is scrolled once the grid has its new width: the window's own
    // resize comes before its children are laid out anew.
    if (watched == Grid && event->type() == QEvent::Resize) {
        ScrollToLastData();
    }
    // The event is passed on, so the grid still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

CellColors IndicatorWindow::CellColorsOf(int col, int row, const QString& text,
                                         const CellColors& normal) const {
    return DeviationCellColors(col, row, text, AllowPercent, normal, PereborColor(),
                               HalfPereborColor());
}

void IndicatorWindow::GridDrawCell(platform::StringGrid::CellContext& cell) {
    // AllowFraction is recomputed at every paint: 2 percent gives 0.02.
    AllowFraction = AllowPercent / 100;
    const QString text = Grid->Cell(cell.col, cell.row);
    // Title cells in row 0 and column 0 keep their normal colours even while the data is stale;
    // data cells keep their background but get grey text.
    if (stale_ && cell.col > 0 && cell.row > 0) {
        // Old numbers are neither highlighted nor shown in full black.
        cell.text = Qt::gray;
    } else {
        const CellColors colors =
            CellColorsOf(cell.col, cell.row, text, {cell.background, cell.text});
        cell.background = colors.background;
        cell.text = colors.text;
    }
    if (cell.row == 0 || cell.col == 0) {
        // Title cells are drawn left-aligned, 3 pixels in; data cells are right-aligned. For
        // example, text 30 pixels wide in a 65-pixel column starts at 65 − 30 − 1 = 34.
        platform::StringGrid::DrawCellText(cell, text, 3);
    } else {
        const int width = cell.painter.fontMetrics().horizontalAdvance(text);
        platform::StringGrid::DrawCellText(cell, text, Grid->ColWidth(cell.col) - width - 1);
    }
}

void IndicatorWindow::SetStairsOf(bool on) {
    // The contract series and kLabels keep their lines as they are.
    for (int i : {kFact, kPlan, kLower, kUpper}) {
        Chart->Series(i).SetStairs(on);
        Chart->Series(i).SetInvertedStairs(on);
    }
}

void IndicatorWindow::SetFactMarks(bool on) {
    Chart->Series(kFact).SetMarksVisible(on);
}

void IndicatorWindow::SetLegendTitlesOf(bool fullNames, bool corridorInLegend) {
    // The consumption title goes on kLabels, since kFact is kept out of the legend.
    Chart->Series(kLabels).SetTitle(fullNames ? kFactTitle : QStringLiteral("Факт"));
    Chart->Series(kPlan).SetTitle(fullNames ? kPlanTitle : QStringLiteral("ППП"));
    Chart->Series(kContract).SetTitle(fullNames ? kContractTitle : QStringLiteral("РД"));
    Chart->Series(kLower).SetShownInLegend(corridorInLegend);
    Chart->Series(kUpper).SetShownInLegend(corridorInLegend);
}

void IndicatorWindow::SetTitleVisible(bool visible) {
    Chart->Model().SetTitleVisible(visible);
}

void IndicatorWindow::SetStale(bool stale) {
    const bool was = stale_;
    stale_ = stale;
    // A successful refresh records its time for a later stale mark. Only when it ends a stale
    // state does it drop the second title line and give title visibility back to the setting.
    if (!stale) {
        lastRefresh_ = platform::WallClockNow();
        if (was) {
            const QStringList title = Chart->Model().Title();
            Chart->Model().SetTitle(QStringList{title.value(0)});
            Chart->Model().SetTitleVisible(TitleSetting());
        }
    } else {
        // Without any successful refresh yet, the mark says the data was not loaded. Otherwise it
        // gives the time of the last success, which stays the same while further refreshes fail.
        const QString mark = lastRefresh_.isValid()
                                 ? QStringLiteral("Данные не обновлены с ") +
                                       lastRefresh_.toString(QStringLiteral("HH:mm dd.MM.yyyy"))
                                 : QStringLiteral("Данные не загружены");
        const QStringList title = Chart->Model().Title();
        Chart->Model().SetTitle(QStringList{title.value(0), mark});
        // The title is forced visible so that the stale mark is seen even when the setting hides
        // titles.
        Chart->Model().SetTitleVisible(true);
    }
    // The chart repaints what its title changes; the table's numbers change
    // colour when the state does.
    if (stale != was) {
        Grid->update();
    }
}

void IndicatorWindow::PrintChart() {
    // Only a window inside an MDI sub-window is maximised before printing.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->showMaximized();
    }
    const QStringList remembered = Chart->Model().Title();
    const QString firstLine = remembered.isEmpty() ? QString() : remembered.first();
    Chart->Model().SetTitleVisible(true);
    // The printed title is the first line of the current title plus CalendarDate; any second line,
    // such as a stale mark, is not printed.
    Chart->Model().SetTitle(
        QStringList{firstLine, CalendarDate.toString(QStringLiteral("dd.MM.yyyy"))});
    // The title is put back however printing ends.
    struct RestoreTitle {
        IndicatorWindow* window;
        QString line;
        // The destructor runs on normal exit and during unwinding alike. It leaves the title with
        // the first line only, with its visibility set from TitleSetting.
        ~RestoreTitle() {
            window->Chart->Model().SetTitle(QStringList{line});
            window->Chart->Model().SetTitleVisible(window->TitleSetting());
            window->Chart->update();
        }
    };
    QString pdfPath;
    QString error;
    bool printed = false;
    {
        RestoreTitle restore{this, firstLine};
        // The inner block ends before the checks below, so the title is already back when an error
        // is thrown or the message is shown.
        printed = platform::PrintChart(*Chart, &pdfPath, &error);
    }
    if (!printed) {
        throw platform::Error(error);
    }
    // A non-empty pdfPath means the chart went to that file, and the message gives its path.
    if (!pdfPath.isEmpty()) {
        platform::ShowMessage(QStringLiteral("Принтер не настроен. График сохранен в файл\r") +
                              pdfPath);
    }
}

void IndicatorWindow::closeEvent(QCloseEvent* event) {
    // ClearRows is a derived window's hook and is called before the close is accepted.
    ClearRows();
    event->accept();
}

}  // namespace monitor
