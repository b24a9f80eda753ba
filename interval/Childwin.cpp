/*
 * Shows one indicator's interval consumption as a grid and chart, with a panel below for the
 * average power, the forecast range and an over/under status. RefreshData runs the cycle in a
 * fixed order: it reads the feeder composition and their interval values into Rows, attaches the
 * plan, computes deviations, average and forecast, then rebuilds the grid and every series from
 * Rows. Problems collected along the way are handed on at the end. PlacePanel4 lays the panel out
 * by hand and is run again on every panel resize and whenever the label texts or the forecast's
 * visibility change.
 */
#include "Childwin.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "common/u_dm.h"
#include "interval/core/IntervalData.h"
#include "monitor_shared/core/plan_rows.h"
#include "platform/chart.h"

using namespace common;

namespace interval {

namespace {

// Used both as a colour and as the marker that ShowStatus compares against to tell which way the
// status was last painted.
const QColor kStatusRed(0xFF, 0x00, 0x00);
const QColor kHourBeforeColor = platform::ColorFromWin(0xFFFF00);  // aqua

QLineEdit* PanelEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // Borderless, read-only and bold: the figures are shown, never edited.
    edit->setFrame(false);
    // Its own background: a new figure repaints the field alone, not the
    // panel and window below it.
    edit->setAutoFillBackground(true);
    QFont font = edit->font();
    font.setBold(true);
    edit->setFont(font);
    return edit;
}

// The text of a value, made once for a run of equal values: the plan and the
// contract volume repeat for every interval of their hour.
class RepeatedText {
  public:
    // digits is passed to FormatValue unchanged.
    explicit RepeatedText(int digits) : digits_(digits) {}
    const QString& Of(const Variant& value) {
        // made_ forces formatting on the first call even when the value equals a default Variant.
        // For plan values 50, 50, 50, 60 the text is formatted twice: for the first 50 and for 60.
        if (!made_ || value != last_) {
            last_ = value;
            text_ = FormatValue(value, digits_);
            made_ = true;
        }
        return text_;
    }

  private:
    int digits_;
    bool made_ = false;
    Variant last_;
    QString text_;
};

}  // namespace

TMDIChild::TMDIChild(const monitor::IndicatorInfo& indicator, QWidget* parent)
    : IndicatorWindow(indicator, parent) {
    // A green average-power series, 2 px wide, whose marks use FormatMark.
    platform::ChartSeries& average = Chart->Series(Chart->AddSeries());
    average.SetTitle(QStringLiteral("Средняя мощность"));
    average.SetColor(QColor(0x00, 0xFF, 0x00));
    average.SetLineWidth(2);
    average.SetMarkFormatter(FormatMark);
    CreatePanel4();
}

TMDIChild::~TMDIChild() = default;

void TMDIChild::CreatePanel4() {
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // The same height formula gives PlacePanel4's one-line height: 28, or the font height plus 14
    // if that is larger.
    Panel4->setFixedHeight(std::max(28, QFontMetrics(Panel4->font()).height() + 14));
    p_Status = new QLabel(QStringLiteral("Превышение"), Panel4);
    p_Status->setObjectName(QStringLiteral("p_Status"));
    p_Status->setAlignment(Qt::AlignCenter);
    // Matches the width PlacePanel4 reserves for the status.
    p_Status->setMinimumWidth(94);
    p_Status->setAutoFillBackground(true);
    QFont bold = p_Status->font();
    bold.setBold(true);
    p_Status->setFont(bold);
    // Hidden until ShowStatus finds an over or under status.
    p_Status->hide();
    Label1 = new QLabel(Panel4);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e_avg_power = PanelEdit(Panel4, QStringLiteral("e_avg_power"));
    e_prognoz_min = PanelEdit(Panel4, QStringLiteral("e_prognoz_min"));
    Label3 = new QLabel(Panel4);
    Label3->setObjectName(QStringLiteral("Label3"));
    e_prognoz_max = PanelEdit(Panel4, QStringLiteral("e_prognoz_max"));
    WindowLayout()->addWidget(Panel4);
    // Watching the panel's own resizes lets eventFilter lay it out again.
    Panel4->installEventFilter(this);
    PlacePanel4();
}

void TMDIChild::PlacePanel4() {
    const QFontMetrics editFont(e_avg_power->font());
    // Sized for a sample figure of the widest expected form, plus 8, with at least 60.
    const int editWidth =
        std::max(60, editFont.horizontalAdvance(QStringLiteral("-000 000,0")) + 8);
    const int editHeight = std::max(19, editFont.height() + 4);
    const int lineHeight = std::max(22, editHeight);
    struct Part {
        QWidget* widget;
        int width;
        int height;
        int gap;  // to the next part, as designed
    };
    // The status keeps its place while it is hidden.
    const Part parts[] = {
        {p_Status, std::max(94, p_Status->sizeHint().width()), lineHeight, 12},
        {Label1, Label1->sizeHint().width(), lineHeight, 6},
        {e_avg_power, editWidth, editHeight, 19},
        {e_prognoz_min, editWidth, editHeight, 6},
        {Label3, Label3->sizeHint().width(), lineHeight, 6},
        {e_prognoz_max, editWidth, editHeight, 0},
    };
    constexpr int kLeft = 7;
    constexpr int kCloseGap = 4;
    constexpr int kForecastFrom = 3;  // the forecast range: the last three parts
    const bool forecastShown = !Label3->isHidden();
    // When the forecast is hidden only the first three parts count toward the fit; the loop still
    // places all six.
    const int partCount = forecastShown ? 6 : kForecastFrom;
    // Sums the widths of parts [from, to) with the gap after each part except the last. With
    // status 94, Label1 120 and edit 60, the loose width of the first three is 94+12+120+6+60 =
    // 292 and the close width is 94+4+120+4+60 = 282.
    auto widthOf = [&](int from, int to, bool close) {
        int width = 0;
        for (int i = from; i < to; ++i) {
            width += parts[i].width + (i + 1 < to ? (close ? kCloseGap : parts[i].gap) : 0);
        }
        return width;
    };
    // In one line as designed; closer together when the window is narrower;
    // the forecast range in a second line when even that does not fit, so
    // that every figure stays in view.
    const int available = Panel4->width() - kLeft;
    // Close spacing only when the loose row overflows; two lines only when the forecast is shown
    // and even the close row overflows.
    const bool close = widthOf(0, partCount, false) > available;
    const bool twoLines = forecastShown && close && widthOf(0, partCount, true) > available;
    int x = kLeft;
    int top = 3;
    for (int i = 0; i < 6; ++i) {
        // The forecast starts the second line at the left edge, one line height plus 3 lower.
        if (twoLines && i == kForecastFrom) {
            x = kLeft;
            top += lineHeight + 3;
        }
        const Part& part = parts[i];
        part.widget->setGeometry(x, top, part.width, part.height);
        x += part.width + (close ? kCloseGap : part.gap);
    }
    // No window is made narrower than two close lines need.
    Panel4->setMinimumWidth(
        kLeft + std::max(widthOf(0, kForecastFrom, true), widthOf(kForecastFrom, 6, true)) + kLeft);
    const int lines = twoLines ? 2 : 1;
    // Each extra line adds the same lineHeight + 3 that the second line was moved down by.
    Panel4->setFixedHeight(std::max(28, QFontMetrics(Panel4->font()).height() + 14) +
                           (lines - 1) * (lineHeight + 3));
}

bool TMDIChild::eventFilter(QObject* watched, QEvent* event) {
    // Only the panel's resizes trigger a layout; every event still goes on to the base window.
    if (watched == Panel4 && event->type() == QEvent::Resize) {
        PlacePanel4();
    }
    return IndicatorWindow::eventFilter(watched, event);
}

// Stairs and marks are applied after the refresh, once the series are filled.
void TMDIChild::FormCreate(const Bounds& bounds) {
    ShowNameAsTitle();
    RefreshData(bounds);
    SetStairs();
    SetMarks();
}

void TMDIChild::RefreshData(const Bounds& bounds) {
    ClearProblems();
    CalendarDate = bounds.periodBegin.date();
    firstInterval_ = bounds.firstInterval;
    // Dimention 0 gives a divisor of 1000 and any other value gives 1; it is passed to both the
    // feeder and the plan rows.
    Divisor = Dimention == 0 ? 1000 : 1;
    AllowFraction = AllowPercent / 100;
    OpenComposition();
    LoadMeteringData(bounds);
    LoadPlan(bounds);
    CalcDeviations();
    CalcAverageAndForecast(bounds);
    SetupGrid();
    SetSeriesColors();
    FillTableAndChart();
    SetCorridorTitles();
    SetValueAxis();
    ScrollToLastData();
    ThrowProblems();
}

void TMDIChild::LoadMeteringData(const Bounds& bounds) {
    platform::DataSet& q = q_sostav;
    q.First();
    // FeederCount is set before the interval-type check, so it holds the composition's count even
    // when no intervals are read.
    FeederCount = q.RecordCount();
    // Without an interval type there are no intervals to show.
    const bool intervals = IsIntervalType(bounds.typeInterval);
    // With no interval type, Rows are set up from an empty Bounds.
    InitHours(Rows, intervals ? bounds : Bounds{});
    if (!intervals) {
        return;
    }
    std::vector<monitor::SummedFeeder> feeders;
    feeders.reserve(static_cast<size_t>(FeederCount));
    for (; !q.Eof(); q.Next()) {
        feeders.push_back({q.Field(QStringLiteral("syb_rnk")).toInt(),
                           q.Field(QStringLiteral("n_ob")).toInt(),
                           q.Field(QStringLiteral("n_fid")).toInt(),
                           q.Field(QStringLiteral("znak_po")).toInt() == 1 ? 1 : 2,
                           q.Field(QStringLiteral("sum_znak")).toInt()});
    }
    if (feeders.empty()) {
        return;
    }
    // Created on the first load that has feeders and reused by every later refresh.
    if (!meteringQuery_) {
        meteringQuery_ = std::make_unique<IntervalDataQuery>(DM->OS_vemta.ConnectionName());
    }
    IntervalValues values;
    meteringQuery_->Load(bounds, feeders, values, Problems());
    // The signs are in the sums.
    AddFeeder(Rows, values, 1, Divisor, bounds);
}

void TMDIChild::LoadPlan(const Bounds& bounds) {
    // With no rows there is nothing to attach a plan to, so none is read.
    if (Rows.empty()) {
        return;
    }
    const std::vector<monitor::PlanRow> plan =
        monitor::ReadPlanRows(DM->OS_kor_acs.ConnectionName(), IndicatorId, bounds.PlanBegin(),
                              bounds.PlanEnd(), Problems());
    AttachPlan(Rows, plan, Divisor);
}

void TMDIChild::CalcDeviations() {
    const ValueRange range = interval::CalcDeviations(Rows, AllowPercent, FeederCount, DrawFullHour,
                                                      ShowCorridor, ShowRD);
    // The extremes of the rows as computed for the current deviation and display options.
    MaxValue = range.max;
    MinValue = range.min;
}

void TMDIChild::CalcAverageAndForecast(const Bounds& bounds) {
    const Summary summary =
        interval::CalcAverageAndForecast(Rows, bounds, FeederCount, DrawFullHour);
    LastIndex = summary.lastIndex;
    SumPower = summary.sumPower;
    AvgPower = summary.avgPower;
    MissingCount = summary.missingCount;
    Status = summary.status;
    ForecastMax = summary.forecastMax;
    ForecastMin = summary.forecastMin;
    // The panel texts come from the summary formatted with the average and forecast dimensions.
    const SummaryTexts texts = FormatSummary(summary, Rows, DimAvg, DimPrognoz);
    e_avg_power->setText(texts.avgPower);
    e_prognoz_min->setText(texts.prognozMin);
    e_prognoz_max->setText(texts.prognozMax);
}

void TMDIChild::SetupGrid() {
    // Hidden at each setup; only ShowStatus shows it again.
    p_Status->hide();
    SetCaption(WithBypass);
    SetupGridFrame(static_cast<int>(Rows.size()), ShowRD);
    const QString unit = monitor::UnitText(Dimention);
    SetRowTitles(unit);
    Label1->setText(QStringLiteral("Средняя мощность, ") + unit);
    Label3->setText(QStringLiteral("=< Прогноз, ") + unit + QStringLiteral(" <="));
    // Run after the label texts change, because their size hints set the part widths.
    PlacePanel4();
    // The contract volume keeps its legend entry whatever ShowRD says.
    ClearSeries();
}

auto TMDIChild::PlanSeriesColors() const -> PlanColors {
    return {platform::ColorFromWin(ColorPPP), platform::ColorFromWin(ColorCor),
            platform::ColorFromWin(ColorRD)};
}

void TMDIChild::SetSeriesColors() {
    // The consumption's points carry their own colours; its legend entry
    // (the labels' series) shows ColorFact.
    SetPlanSeriesColors(PlanSeriesColors());
    Chart->Series(kLabels).SetColor(platform::ColorFromWin(ColorFact));
    Chart->Series(kAverage).SetColor(platform::ColorFromWin(ColorAVG));
}

void TMDIChild::FillTableAndChart() {
    // The fact exponent comes from DimFact; the plan and contract texts use 0 digits.
    const int factExponent = DecimalsExponent(DimFact);
    const PlanColors colors = PlanSeriesColors();
    const QColor complete = platform::ColorFromWin(ColorFact);
    const QColor incomplete = platform::ColorFromWin(ColorIncomplete);
    const QColor average = platform::ColorFromWin(ColorAVG);
    platform::ChartSeries& factSeries = Chart->Series(kFact);
    platform::ChartSeries& labelSeries = Chart->Series(kLabels);
    platform::ChartSeries& averageSeries = Chart->Series(kAverage);
    RepeatedText planText(0);
    RepeatedText contractText(0);
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TVal& r = Rows[i];
        // Grid row c is row i + 1, so row 0 stays free for the titles.
        const int c = static_cast<int>(i) + 1;
        Grid->SetCell(c, 0, r.label);
        const QString& xLabel = r.label;
        labelSeries.AddNull(xLabel);
        const bool isComplete = IsComplete(r, FeederCount);
        // A fact value is shown only if it exists and the row is complete, or DrawFullHour lets
        // incomplete rows through; those get ColorIncomplete. A row with no fact gets a null
        // point, so the chart keeps one x position per row.
        if (r.fact && (isComplete || DrawFullHour)) {
            Grid->SetCell(c, 1, FormatValue(r.fact, factExponent));
            Grid->SetCell(c, 3, FormatValue(r.dev, -2));
            factSeries.AddPoint(*r.fact, xLabel, isComplete ? complete : incomplete);
        } else {
            factSeries.AddNull(xLabel);
        }
        AddPlanPoints(c, r.ppp, r.lower, r.upper, planText.Of(r.ppp), xLabel, ShowCorridor, colors);
        AddContractPoint(c, r.rd, contractText.Of(r.rd), xLabel, ShowRD, colors);
        if (r.avg) {
            averageSeries.AddPoint(*r.avg, xLabel, average);
        } else {
            averageSeries.AddNull(xLabel);
        }
    }
    Grid->update();
}

monitor::CellColors TMDIChild::CellColorsOf(int col, int row, const QString& text,
                                            const monitor::CellColors& normal) const {
    // When the first interval is not 1, columns 1 and 2 of every data row are painted aqua on
    // black; all other cells get the base colours.
    if (firstInterval_ != 1 && row >= 1 && (col == 1 || col == 2)) {
        return {kHourBeforeColor, Qt::black};
    }
    return IndicatorWindow::CellColorsOf(col, row, text, normal);
}

void TMDIChild::SetStatusColors(const QColor& background, const QColor& text) {
    // The background is recorded so that the next ShowStatus can tell which way to paint.
    statusColor_ = background;
    QPalette palette = p_Status->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    p_Status->setPalette(palette);
}

bool TMDIChild::ShowStatus() {
    if (Status == kUnder) {
        p_Status->setText(QStringLiteral("Недобор"));
        p_Status->show();
    } else if (Status == kOver) {
        p_Status->setText(QStringLiteral("Перебор"));
        p_Status->show();
    } else {
        p_Status->hide();
    }
    // Each call swaps the colours: after a red background the next call gives a white one, and
    // otherwise red again. This holds even while the status is hidden.
    if (statusColor_ == kStatusRed) {
        SetStatusColors(Qt::white, kStatusRed);
    } else {
        SetStatusColors(kStatusRed, Qt::white);
    }
    // True whenever there is a status to show, over or under.
    return Status != kNoStatus;
}

void TMDIChild::SetStairs() {
    SetStairsOf(Stairs);
    // The average series takes the same Stairs_avg value for both stairs and inverted stairs.
    Chart->Series(kAverage).SetStairs(Stairs_avg);
    Chart->Series(kAverage).SetInvertedStairs(Stairs_avg);
}

void TMDIChild::SetMarks() {
    SetFactMarks(Marks);
    Chart->Series(kAverage).SetMarksVisible(Marks_avg);
}

void TMDIChild::SetLegendTitles() {
    SetLegendTitlesOf(FullLegendName, ShowCorridorInLegend);
}

// The panel is laid out again because Label3's visibility decides how many parts count toward the
// fit.
void TMDIChild::SetForecastVisible(bool visible) {
    Label3->setVisible(visible);
    e_prognoz_min->setVisible(visible);
    e_prognoz_max->setVisible(visible);
    PlacePanel4();
}

}  // namespace interval
