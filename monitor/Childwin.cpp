/*
 * Shows one indicator's hours for the main window's period as a grid and a six-series chart of
 * consumption, plan, corridor and contract volume. The constructor builds the grid, the series and
 * the print menu, and FormCreate runs RefreshData. RefreshData reloads everything in a fixed
 * order: the composition query, hour rows, metering sums per feeder, plan rows, the last filled
 * hour and its projection, and deviations. It then lays out the grid, sets colours, fills cells
 * and points, and sets corridor titles, the axis range and the scroll position. Value problems
 * collect in problems_ and are thrown as one error only after drawing.
 */
#include "Childwin.h"

#include <QCloseEvent>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "FeederData.h"
#include "Main.h"
#include "common/u_config.h"
#include "common/u_dm.h"
#include "platform/chart.h"
#include "platform/chart_print.h"
#include "platform/colors.h"
#include "platform/date_edit.h"
#include "platform/errors.h"
#include "platform/handlers.h"
#include "platform/messages.h"

namespace {

// Indices follow the order in which the constructor adds series. kLabels carries the x labels as
// null points. It also stands in the legend for the fact series, which SetupGrid hides from the
// legend.
enum SeriesIndex { kFact = 0, kPlan = 1, kLower = 2, kUpper = 3, kContract = 4, kLabels = 5 };

const QString kFactTitle = QStringLiteral("Объем фактического потребления");
const QString kPlanTitle = QStringLiteral("Планово-почасовой объем");
const QString kContractTitle = QStringLiteral("Объем регулируемого договора");

// With no main form the window falls back to the day layout.
bool DayView() {
    return MainForm == nullptr || MainForm->rbDay->isChecked();
}

// FloatToStr: the general text of a number in the locale.
QString FloatText(double value) {
    // Up to 15 significant digits, then the locale's decimal point; for example 2.5 becomes "2,5"
    // where the separator is a comma.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QString MonthYearText(const QDate& day) {
    QString month = QLocale().standaloneMonthName(day.month(), QLocale::LongFormat);
    if (!month.isEmpty()) {
        // Standalone month names may start lower-case, so only the first letter is raised.
        month[0] = month[0].toUpper();
    }
    return month + QLatin1Char(' ') + QString::number(day.year());
}

}  // namespace

QString UnitText(int dimention) {
    return dimention == 0 ? QStringLiteral("МВт") : QStringLiteral("КВт");
}

// Only row 3 (deviations) with col > 0 is coloured. allowFraction * 100 is the allowed percentage
// itself. With 2% allowed (0.02), "-2,5" gives perebor and "1,5" gives halfPerebor, since the
// limits are 2 and 1. Text is parsed with the locale, so it must be written in the same format.
CellColors DeviationCellColors(int col, int row, const QString& text, double allowFraction,
                               const CellColors& normal, const QColor& perebor,
                               const QColor& halfPerebor) {
    if (row != 3 || col <= 0 || text.isEmpty()) {
        return normal;
    }
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    if (!ok) {
        return normal;
    }
    if (std::fabs(v) > allowFraction * 100) {
        return {perebor, Qt::white};
    }
    if (std::fabs(v) > allowFraction * 50) {
        return {halfPerebor, Qt::white};
    }
    return normal;
}

// The current indicator's id, name and percentage are copied once here, so later changes to the
// main window's current indicator leave this window alone.
TMDIChild::TMDIChild(QWidget* parent)
    : QWidget(parent), q_sostav(TDM::kReferenceConnection, TDM::kSostavSql) {
    setWindowTitle(QStringLiteral("График"));
    resize(718, 523);
    IndicatorId = CurrentId;
    IndicatorName = CurrentName;
    AllowPercent = CurrentAllowPercent;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(113);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new platform::StringGrid(Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetDefaultRowHeight(17);
    Grid->SetDrawCell([this](platform::StringGrid::CellContext& cell) { GridDrawCell(cell); });
    panelLayout->addWidget(Grid);
    layout->addWidget(Panel1);

    Chart = new platform::Chart(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    layout->addWidget(Chart, 1);
    struct Design {
        QString title;
        QColor color;
        int width;
        Qt::PenStyle style;
    };
    // Entry order defines SeriesIndex. The last entry repeats the fact title and colour for the
    // label series' legend entry. The "-2%"/"+2%" titles are replaced by SetCorridorTitles on each
    // refresh.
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
    // Fact points take their own colours (complete, half-hour projection, incomplete) as
    // FillTableAndChart assigns them.
    Chart->Series(kFact).SetColorEachPoint(true);
    Chart->Series(kFact).SetMarkFormatter([](double v) { return FormatValue(v, 0); });
    // The range is manual; SetValueAxis sets it from the refreshed data.
    Chart->LeftAxis().SetAutomatic(false);
    Chart->LeftAxis().SetMinimumOffset(5);
    Chart->LeftAxis().SetMaximumOffset(5);

    PopupMenu1 = new QMenu(this);
    N2 = PopupMenu1->addAction(QStringLiteral("Печать активного окна"));
    platform::ConnectHandler(N2, &QAction::triggered, this, &TMDIChild::PrintChart);
    Chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Chart->mapToGlobal(pos)); });
}

TMDIChild::~TMDIChild() = default;

// RefreshData may throw, in which case the stairs and marks settings are not applied.
void TMDIChild::FormCreate() {
    Chart->Model().SetTitleVisible(true);
    Chart->Model().SetTitle(QStringList{CurrentName});
    RefreshData();
    SetStairs(Stairs);
    SetMarks(Marks);
}

void TMDIChild::OpenComposition() {
    // Closed first so the statement reruns with the new parameter.
    q_sostav.Close();
    q_sostav.SetParam(QStringLiteral("prm_id_sp"), IndicatorId);
    q_sostav.Open();
}

void TMDIChild::RefreshData() {
    problems_.clear();
    // Dimention 0 (the first unit of UnitText) divides by 1000, for example 12500 becomes 12.5;
    // any other value keeps the numbers as read.
    Divisor = Dimention == 0 ? 1000 : 1;
    AllowFraction = AllowPercent / 100;
    OpenComposition();
    InitHours(Rows, PeriodBegin, HourCount, DayView());
    LoadMeteringData();
    LoadPlan();
    // LastIndex must be known before the projection of the last hour and before FillTableAndChart
    // picks the half-hour colour.
    LastIndex = LastDataIndex(Rows);
    ProjectLastHour(Rows, LastIndex, FeederCount);
    CalcDeviations();
    SetupGrid();
    SetSeriesColors();
    FillTableAndChart();
    SetCorridorTitles();
    SetValueAxis();
    ScrollToLastData();
    // Thrown only after the grid and chart are filled, so the window still shows what could be
    // loaded; each distinct message appears once.
    if (!problems_.isEmpty()) {
        problems_.removeDuplicates();
        throw platform::DatabaseError(IndicatorName + QStringLiteral(": ") +
                                      problems_.join(QLatin1Char('\n')));
    }
}

void TMDIChild::LoadMeteringData() {
    platform::DataSet& q = q_sostav;
    q.First();
    FeederCount = q.RecordCount();
    const QDate autumnDay = DstSwitchDate(2, PeriodBegin.date()).date();
    // PeriodEnd is exclusive midnight, so the last day read is the one before it.
    const QDateTime lastDay = PeriodEnd.addDays(-1);
    FeederValues values(PeriodBegin.date(), static_cast<int>(PeriodBegin.daysTo(PeriodEnd)));
    FeederDataQuery query(DM->OS_vemta.ConnectionName());
    for (; !q.Eof(); q.Next()) {
        const int z = q.Field(QStringLiteral("sum_znak")).toInt();
        // Channel 1 only when znak_po is exactly 1; any other value reads channel 2.
        const int nGrTy = q.Field(QStringLiteral("znak_po")).toInt() == 1 ? 1 : 2;
        query.Load(PeriodBegin, lastDay, q.Field(QStringLiteral("syb_rnk")).toInt(),
                   q.Field(QStringLiteral("n_ob")).toInt(),
                   q.Field(QStringLiteral("n_fid")).toInt(), nGrTy, values, problems_);
        AddFeeder(Rows, values, z, Divisor, autumnDay);
    }
}

void TMDIChild::LoadPlan() {
    const std::vector<PlanRow> plan = LoadPlanRows(DM->OS_kor_acs.ConnectionName(), IndicatorId,
                                                   PeriodBegin, PeriodEnd, problems_);
    for (const PlanRow& p : plan) {
        if (!p.iddate.isValid()) {
            continue;
        }
        // Rows end at whole hours after the period's start: row i at i + 1 hours.
        const qint64 secs = PeriodBegin.secsTo(p.iddate);
        if (secs % 3600 != 0) {
            continue;
        }
        const qint64 index = secs / 3600 - 1;
        if (index < 0 || index >= static_cast<qint64>(Rows.size())) {
            continue;
        }
        TVal& row = Rows[static_cast<size_t>(index)];
        // A Null volume clears the row's value rather than keeping an earlier one.
        row.ppp = p.limit ? Variant(*p.limit / Divisor) : Variant();
        row.rd = p.limitRd ? Variant(*p.limitRd / Divisor) : Variant();
    }
}

void TMDIChild::CalcDeviations() {
    // The returned extremes drive SetValueAxis; if no value was found they keep the sentinel
    // defaults.
    const ValueRange range = ::CalcDeviations(Rows, AllowPercent, ShowCorridor, ShowRD);
    MaxValue = range.max;
    MinValue = range.min;
}

void TMDIChild::SetupGrid() {
    const QString caption =
        IndicatorName + (WithBypass ? QStringLiteral(" (с учетом ОВ)") : QString());
    setWindowTitle(caption);
    Chart->Model().SetTitle(QStringList{caption});

    // Column 0 holds row labels, then one column per hour row.
    Grid->SetColCount(static_cast<int>(Rows.size()) + 1);
    Grid->SetRowCount(ShowRD ? 5 : 4);
    // 65 and 70 pixels hold the labels in the classic 8-point font; a wider
    // screen font gets wider columns and rows, never smaller ones.
    const QFontMetrics metrics(Grid->font());
    // Row height never falls below 17 px however small the font is.
    const int rowHeight = std::max(17, metrics.height() + 3);
    Grid->SetDefaultColWidth(
        std::max(65, metrics.horizontalAdvance(QStringLiteral("00:00-00:00")) + 6));
    Grid->SetDefaultRowHeight(rowHeight);
    Grid->SetColWidth(0,
                      std::max(70, metrics.horizontalAdvance(QStringLiteral("Сентябрь 2026")) + 6));
    const int rows = ShowRD ? 5 : 4;
    // Each row takes its height plus one grid line, with room for the scroll bar.
    Panel1->setFixedHeight(
        std::max(ShowRD ? 113 : 96, rows * (rowHeight + 1) + Grid->ScrollBarHeight() + 2));
    Grid->ClearCells();

    // One minute before the exclusive end lands on the last day inside the period.
    const QDate selected = PeriodEnd.addSecs(-60).date();
    Grid->SetCell(
        0, 0,
        DayView() ? selected.toString(QStringLiteral("dd.MM.yyyy")) : MonthYearText(selected));
    const QString unit = UnitText(Dimention);
    Grid->SetCell(0, 1, QStringLiteral("Факт, ") + unit);
    Grid->SetCell(0, 2, QStringLiteral("ППП, ") + unit);
    Grid->SetCell(0, 3, QStringLiteral("Откл., ") + FloatText(AllowPercent) + QLatin1Char('%'));
    Grid->SetCell(0, 4, QStringLiteral("РД, ") + unit);
    Chart->LeftAxis().SetTitle(QStringLiteral("Мощность, ") + unit);

    Chart->Series(kFact).SetShownInLegend(false);
    Chart->Series(kContract).SetShownInLegend(ShowRD);
    // Series are emptied so that FillTableAndChart appends exactly one point per row and all
    // series stay aligned on x.
    for (int i = 0; i < Chart->Model().SeriesCount(); ++i) {
        Chart->Series(i).Clear();
    }
}

void TMDIChild::SetSeriesColors() {
    Chart->Series(kFact).SetColor(platform::ColorFromWin(ColorFact));
    Chart->Series(kPlan).SetColor(platform::ColorFromWin(ColorPPP));
    Chart->Series(kLower).SetColor(platform::ColorFromWin(ColorCor));
    Chart->Series(kUpper).SetColor(platform::ColorFromWin(ColorCor));
    Chart->Series(kContract).SetColor(platform::ColorFromWin(ColorRD));
}

void TMDIChild::FillTableAndChart() {
    const bool dayView = DayView();
    const int n = FeederCount;
    const QColor fact = platform::ColorFromWin(ColorFact);
    const QColor halfHour = platform::ColorFromWin(ColorHalfHour);
    const QColor incomplete = platform::ColorFromWin(ColorIncomplete);
    const QColor ppp = platform::ColorFromWin(ColorPPP);
    const QColor cor = platform::ColorFromWin(ColorCor);
    const QColor rd = platform::ColorFromWin(ColorRD);
    platform::ChartSeries& factSeries = Chart->Series(kFact);
    platform::ChartSeries& planSeries = Chart->Series(kPlan);
    platform::ChartSeries& lowerSeries = Chart->Series(kLower);
    platform::ChartSeries& upperSeries = Chart->Series(kUpper);
    platform::ChartSeries& contractSeries = Chart->Series(kContract);
    platform::ChartSeries& labelSeries = Chart->Series(kLabels);

    // Every series gets either a point or a null for each row, keeping x positions equal across
    // series.
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TVal& r = Rows[i];
        const int c = static_cast<int>(i) + 1;
        Grid->SetCell(c, 0, r.label);
        // In day view "00:00-01:00" becomes "00-01" (chars 0–1 plus 5–7).
        const QString xLabel = dayView ? r.label.left(2) + r.label.mid(5, 3) : r.label;
        labelSeries.AddNull(xLabel);

        // A doubled (switch-over) hour counts every feeder twice, so completeness compares with 2
        // * n.
        const bool doubledComplete = r.doubled && (r.count1 == 2 * n || r.count2 == 2 * n);
        // With n = 10, count1 = 10 and count2 = 4, the value is shown in the grid. It is not
        // complete, though, so without DrawFullHour the chart gets a null.
        const bool shown =
            r.fact && (DrawFullHour || r.count1 == n || r.count2 == n || doubledComplete);
        if (shown) {
            Grid->SetCell(c, 1, FormatValue(r.fact, 0));
            Grid->SetCell(c, 3, FormatValue(r.dev, -2));
            const bool complete = (r.count1 == n && r.count2 == n && !r.doubled) ||
                                  (r.count1 == 2 * n && r.count2 == 2 * n && r.doubled);
            if (complete) {
                factSeries.AddPoint(*r.fact, xLabel, fact);
            } else if (!DrawFullHour) {
                factSeries.AddNull(xLabel);
            } else if ((r.count1 == n || (r.count1 == 2 * n && r.doubled)) &&
                       static_cast<int>(i) == LastIndex && r.prognoz) {
                factSeries.AddPoint(*r.prognoz, xLabel, halfHour);
            } else {
                factSeries.AddPoint(*r.fact, xLabel, incomplete);
            }
        } else {
            factSeries.AddNull(xLabel);
        }

        if (r.ppp) {
            Grid->SetCell(c, 2, FormatValue(r.ppp, 0));
            planSeries.AddPoint(*r.ppp, xLabel, ppp);
            if (ShowCorridor) {
                // A missing bound is drawn at 0; corridor points carry no label of their own.
                lowerSeries.AddPoint(r.lower.value_or(0), QString(), cor);
                upperSeries.AddPoint(r.upper.value_or(0), QString(), cor);
            } else {
                lowerSeries.AddNull(xLabel);
                upperSeries.AddNull(xLabel);
            }
        } else {
            planSeries.AddNull(xLabel);
            lowerSeries.AddNull(xLabel);
            upperSeries.AddNull(xLabel);
        }

        if (r.rd && ShowRD) {
            Grid->SetCell(c, 4, FormatValue(r.rd, 0));
            contractSeries.AddPoint(*r.rd, xLabel, rd);
        } else {
            contractSeries.AddNull(xLabel);
        }
    }
}

void TMDIChild::SetCorridorTitles() {
    Chart->Series(kLower).SetTitle(QLatin1Char('-') + FloatText(AllowPercent) + QLatin1Char('%'));
    Chart->Series(kUpper).SetTitle(QLatin1Char('+') + FloatText(AllowPercent) + QLatin1Char('%'));
}

void TMDIChild::SetValueAxis() {
    // Sentinels still in place mean no value was found, so the axis falls back to zero.
    if (MaxValue == -1e10) {
        MaxValue = 0;
    }
    if (MinValue == 1e10) {
        MinValue = 0;
    }
    platform::ValueAxis& axis = Chart->LeftAxis();
    try {
        axis.SetAutomatic(false);
        // The axis is first collapsed to 0..0, then set in an order that never puts the minimum
        // above the maximum, which the catch below treats as failure. For example, with Max -5 and
        // Min -20 the minimum -20 is set first, then the maximum -5.
        if (axis.Maximum() >= 0) {
            axis.SetMinimum(0);
            axis.SetMaximum(0);
        } else {
            axis.SetMaximum(0);
            axis.SetMinimum(0);
        }
        if (MaxValue >= 0) {
            axis.SetMaximum(MaxValue);
            axis.SetMinimum(MinValue);
        } else {
            axis.SetMinimum(MinValue);
            axis.SetMaximum(MaxValue);
        }
        axis.SetMaximumOffset(5);
        axis.SetMinimumOffset(5);
    } catch (const std::exception&) {
        axis.SetAutomatic(true);
    }
    Chart->update();
}

void TMDIChild::ScrollToLastData() {
    // l is the grid column of the last data row. With client width 700, column 0 at 70, columns at
    // 65 and LastIndex 20, v = 9 and the left column becomes 13, so columns 13–21 are visible. The
    // zero-width check avoids dividing by zero.
    const int l = LastIndex + 1;
    Grid->SetLeftCol(1);
    if (Grid->ColWidth(1) != 0) {
        const int v = (Grid->ClientWidth() - Grid->ColWidth(0)) / Grid->ColWidth(1);
        if (l > v) {
            Grid->SetLeftCol(std::max(2, l - v + 1));
        }
    }
}

void TMDIChild::GridDrawCell(platform::StringGrid::CellContext& cell) {
    // Derived again on each paint, since painting can come before any refresh.
    AllowFraction = AllowPercent / 100;
    const QString text = Grid->Cell(cell.col, cell.row);
    const CellColors colors = DeviationCellColors(
        cell.col, cell.row, text, AllowFraction, {cell.background, cell.text},
        platform::ColorFromWin(ColorPerebor), platform::ColorFromWin(ColorHalfPerebor));
    cell.background = colors.background;
    cell.text = colors.text;
    // Headers and labels sit 3 px from the left; values are right-aligned 1 px from the column's
    // right edge.
    if (cell.row == 0 || cell.col == 0) {
        platform::StringGrid::DrawCellText(cell, text, 3);
    } else {
        const int width = cell.painter.fontMetrics().horizontalAdvance(text);
        platform::StringGrid::DrawCellText(cell, text, Grid->ColWidth(cell.col) - width - 1);
    }
}

void TMDIChild::SetStairs(bool on) {
    // The contract and label series keep straight lines.
    for (int i : {kFact, kPlan, kLower, kUpper}) {
        Chart->Series(i).SetStairs(on);
        Chart->Series(i).SetInvertedStairs(on);
    }
    Chart->update();
}

void TMDIChild::SetMarks(bool on) {
    Chart->Series(kFact).SetMarksVisible(on);
    Chart->update();
}

void TMDIChild::SetLegendTitles() {
    // The title goes on the label series because that one, not the fact series, is shown in the
    // legend.
    Chart->Series(kLabels).SetTitle(FullLegendName ? kFactTitle : QStringLiteral("Факт"));
    Chart->Series(kPlan).SetTitle(FullLegendName ? kPlanTitle : QStringLiteral("ППП"));
    Chart->Series(kContract).SetTitle(FullLegendName ? kContractTitle : QStringLiteral("РД"));
    Chart->Series(kLower).SetShownInLegend(ShowCorridorInLegend);
    Chart->Series(kUpper).SetShownInLegend(ShowCorridorInLegend);
    Chart->update();
}

void TMDIChild::SetTitleVisible(bool visible) {
    Chart->Model().SetTitleVisible(visible);
    Chart->update();
}

void TMDIChild::PrintChart() {
    // The MDI sub-window is maximized before printing.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->showMaximized();
    }
    const QStringList remembered = Chart->Model().Title();
    const QString firstLine = remembered.isEmpty() ? QString() : remembered.first();
    // The second title line is the main form's chosen date, or else the last day of the period.
    const QDate date = MainForm ? MainForm->DateEdit1->Date() : PeriodEnd.addDays(-1).date();
    Chart->Model().SetTitleVisible(true);
    Chart->Model().SetTitle(QStringList{firstLine, date.toString(QStringLiteral("dd.MM.yyyy"))});
    // The title is put back however printing ends.
    struct RestoreTitle {
        TMDIChild* window;
        QString line;
        ~RestoreTitle() {
            window->Chart->Model().SetTitle(QStringList{line});
            window->Chart->Model().SetTitleVisible(DrawTitle);
            window->Chart->update();
        }
    };
    QString pdfPath;
    QString error;
    bool printed = false;
    {
        RestoreTitle restore{this, firstLine};
        printed = platform::PrintChart(*Chart, &pdfPath, &error);
    }
    // The error is thrown only after the title has been restored.
    if (!printed) {
        throw platform::Error(error);
    }
    // A non-empty path means the output went to a PDF file instead of a printer.
    if (!pdfPath.isEmpty()) {
        platform::ShowMessage(QStringLiteral("Принтер не настроен. График сохранен в файл\r") +
                              pdfPath);
    }
}

void TMDIChild::closeEvent(QCloseEvent* event) {
    Rows.clear();
    event->accept();
}

void TMDIChild::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The number of columns that fit changes with width, so the scroll position is worked out
    // again.
    ScrollToLastData();
}
