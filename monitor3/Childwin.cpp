/*
 * Shows one indicator's interval data as a grid of fact, plan, deviation and contract values, with
 * a bottom panel for average power, a forecast range and an over or under status label.
 * RefreshData runs a fixed pipeline: it opens the feeder composition, sums each feeder's intervals
 * into Rows, attaches the plan, computes deviations and the value range, then the average and
 * forecast, and finally lays out and fills the grid. Problems found along the way are collected
 * and thrown together only after the grid is filled. Each ShowStatus call swaps the label's red
 * and white.
 */
#include "Childwin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "IntervalData.h"
#include "common/u_dm.h"
#include "monitor_shared/plan_rows.h"
#include "platform/chart.h"

namespace interval {

namespace {

// ShowStatus compares the stored background with this colour to tell which of the two colour
// phases is current.
const QColor kStatusRed(0xFF, 0x00, 0x00);

QLineEdit* PanelEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFixedWidth(60);
    QFont font = edit->font();
    font.setBold(true);
    edit->setFont(font);
    return edit;
}

// The text of a value, made once for a run of equal values: the plan and the
// contract volume repeat for every interval of their hour.
class RepeatedText {
  public:
    explicit RepeatedText(int digits) : digits_(digits) {}
    // Formats only when the value differs from the last one and otherwise reuses the stored text;
    // made_ makes the first call format even if the value equals a default Variant.
    const QString& Of(const Variant& value) {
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
    // The panel is built at construction so later refreshes only need to set its texts.
    CreatePanel4();
}

TMDIChild::~TMDIChild() = default;

void TMDIChild::CreatePanel4() {
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(28);
    auto* row = new QHBoxLayout(Panel4);
    row->setContentsMargins(7, 3, 7, 3);
    p_Status = new QLabel(QStringLiteral("Превышение"), Panel4);
    p_Status->setObjectName(QStringLiteral("p_Status"));
    p_Status->setAlignment(Qt::AlignCenter);
    p_Status->setMinimumWidth(94);
    p_Status->setAutoFillBackground(true);
    QFont bold = p_Status->font();
    bold.setBold(true);
    p_Status->setFont(bold);
    p_Status->hide();
    Label1 = new QLabel(Panel4);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e_avg_power = PanelEdit(Panel4, QStringLiteral("e_avg_power"));
    e_prognoz_min = PanelEdit(Panel4, QStringLiteral("e_prognoz_min"));
    Label3 = new QLabel(Panel4);
    Label3->setObjectName(QStringLiteral("Label3"));
    e_prognoz_max = PanelEdit(Panel4, QStringLiteral("e_prognoz_max"));
    row->addWidget(p_Status);
    row->addSpacing(8);
    row->addWidget(Label1);
    row->addWidget(e_avg_power);
    row->addSpacing(16);
    row->addWidget(e_prognoz_min);
    row->addWidget(Label3);
    row->addWidget(e_prognoz_max);
    row->addStretch(1);
    WindowLayout()->addWidget(Panel4);
}

void TMDIChild::FormCreate(const Bounds& bounds) {
    ShowNameAsTitle();
    RefreshData(bounds);
    SetStairs();
    SetMarks();
}

void TMDIChild::RefreshData(const Bounds& bounds) {
    // Problems from an earlier refresh are cleared first so they are not thrown again.
    ClearProblems();
    CalendarDate = bounds.periodBegin.date();
    // A Dimention of 0 divides values by 1000; any other value divides by 1.
    Divisor = Dimention == 0 ? 1000 : 1;
    AllowFraction = AllowPercent / 100;
    OpenComposition();
    LoadMeteringData(bounds);
    LoadPlan(bounds);
    CalcDeviations();
    CalcAverageAndForecast(bounds);
    SetupGrid();
    FillTable();
    ScrollToLastData();
    // Thrown last so the window still shows whatever did load.
    ThrowProblems();
}

void TMDIChild::LoadMeteringData(const Bounds& bounds) {
    platform::DataSet& q = q_sostav;
    q.First();
    FeederCount = q.RecordCount();
    // Without an interval type there are no intervals to show.
    const bool intervals = IsIntervalType(bounds.typeInterval);
    // With no interval type, Rows is initialised from an empty Bounds and no feeder is read.
    InitHours(Rows, intervals ? bounds : Bounds{});
    if (!intervals) {
        return;
    }
    IntervalValues values;
    IntervalDataQuery query(DM->OS_vemta.ConnectionName());
    for (; !q.Eof(); q.Next()) {
        // sum_znak is passed to AddFeeder as the sign of this feeder's contribution; the same
        // values buffer is reused for every feeder.
        const int sign = q.Field(QStringLiteral("sum_znak")).toInt();
        // A znak_po of 1 selects group type 1; any other value selects 2.
        const int nGrTy = q.Field(QStringLiteral("znak_po")).toInt() == 1 ? 1 : 2;
        query.Load(bounds, q.Field(QStringLiteral("syb_rnk")).toInt(),
                   q.Field(QStringLiteral("n_ob")).toInt(),
                   q.Field(QStringLiteral("n_fid")).toInt(), nGrTy, values, Problems());
        AddFeeder(Rows, values, sign, Divisor, bounds);
    }
}

void TMDIChild::LoadPlan(const Bounds& bounds) {
    // When no rows were made, no plan is read.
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
    const SummaryTexts texts = FormatSummary(summary, Rows, DimAvg, DimPrognoz);
    e_avg_power->setText(texts.avgPower);
    e_prognoz_min->setText(texts.prognozMin);
    e_prognoz_max->setText(texts.prognozMax);
}

void TMDIChild::SetupGrid() {
    p_Status->hide();
    SetCaption(WithBypass);
    SetupGridFrame(static_cast<int>(Rows.size()), ShowRD);
    const QString unit = monitor::UnitText(Dimention);
    SetRowTitles(unit);
    Label1->setText(QStringLiteral("Средняя мощность, ") + unit);
    Label3->setText(QStringLiteral("=< Прогноз, ") + unit + QStringLiteral(" <="));
}

// Rows[i] goes to grid row i+1. Column 1 holds the fact, 2 the plan, 3 the deviation with -2
// digits and 4 the contract value. Fact and deviation are filled only for rows complete for
// FeederCount, unless DrawFullHour is set.
void TMDIChild::FillTable() {
    const int factExponent = DecimalsExponent(DimFact);
    RepeatedText planText(0);
    RepeatedText contractText(0);
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TVal& r = Rows[i];
        const int c = static_cast<int>(i) + 1;
        Grid->SetCell(c, 0, r.label);
        if (r.fact && (IsComplete(r, FeederCount) || DrawFullHour)) {
            Grid->SetCell(c, 1, FormatValue(r.fact, factExponent));
            Grid->SetCell(c, 3, FormatValue(r.dev, -2));
        }
        if (r.ppp) {
            Grid->SetCell(c, 2, planText.Of(r.ppp));
        }
        if (r.rd && ShowRD) {
            Grid->SetCell(c, 4, contractText.Of(r.rd));
        }
    }
    Grid->update();
}

void TMDIChild::SetStatusColors(const QColor& background, const QColor& text) {
    statusColor_ = background;
    QPalette palette = p_Status->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    p_Status->setPalette(palette);
}

// Returns whether any status is set; the colours are swapped even when the label is hidden.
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
    // If the background is red now, the next call shows red text on white, and the call after that
    // shows white on red again.
    if (statusColor_ == kStatusRed) {
        SetStatusColors(Qt::white, kStatusRed);
    } else {
        SetStatusColors(kStatusRed, Qt::white);
    }
    return Status != kNoStatus;
}

void TMDIChild::SetStairs() {
    SetStairsOf(Stairs);
}

void TMDIChild::SetMarks() {
    SetFactMarks(Marks);
}

void TMDIChild::SetLegendTitles() {
    SetLegendTitlesOf(FullLegendName, ShowCorridorInLegend);
}

void TMDIChild::SetForecastVisible(bool visible) {
    Label3->setVisible(visible);
    e_prognoz_min->setVisible(visible);
    e_prognoz_max->setVisible(visible);
}

}  // namespace interval
