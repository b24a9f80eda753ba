/*
 * Fills an indicator window for a period. RefreshData runs one fixed sequence: the unit divisor,
 * the composition of feeders, the hour rows, the metered values summed into them, the plan limits,
 * the projection of the last hour, the deviations and their range, then the table, colours,
 * points, titles, value axis and scroll, and last the collected problems are thrown. Colours are
 * converted from the global settings at each use. FormCreate puts the title before the first
 * refresh and the stairs and marks settings after it.
 */
#include "Childwin.h"

#include "common/u_dm.h"
#include "hourly/core/FeederData.h"
#include "hourly/core/HourlyDisplay.h"
#include "hourly/core/u_config.h"
#include "platform/chart.h"
#include "platform/core/colors.h"

using namespace common;

namespace hourly {

TMDIChild::TMDIChild(const monitor::IndicatorInfo& indicator, QWidget* parent)
    : IndicatorWindow(indicator, parent) {}

TMDIChild::~TMDIChild() = default;

QColor TMDIChild::PereborColor() const {
    return platform::ColorFromWin(ColorPerebor);
}

QColor TMDIChild::HalfPereborColor() const {
    return platform::ColorFromWin(ColorHalfPerebor);
}

bool TMDIChild::TitleSetting() const {
    return DrawTitle;
}

void TMDIChild::FormCreate(const Period& period) {
    ShowNameAsTitle();
    RefreshData(period);
    SetStairs(Stairs);
    SetMarks(Marks);
}

void TMDIChild::RefreshData(const Period& period) {
    ClearProblems();
    CalendarDate = period.selectedDay;
    // Dimention 0 divides every value by 1000, so 2500 becomes 2.5; any other value keeps the
    // values as loaded.
    Divisor = Dimention == 0 ? 1000 : 1;
    AllowFraction = AllowPercent / 100;
    // Runs before LoadMeteringData, which reads the feeders from q_sostav.
    OpenComposition();
    InitHours(Rows, period.begin, period.hourCount, period.dayView);
    LoadMeteringData(period);
    LoadPlan(period);
    // Found after loading and before the projection and the deviations, which both use it.
    LastIndex = LastDataIndex(Rows);
    ProjectLastHour(Rows, LastIndex, FeederCount);
    CalcDeviations();
    SetupGrid(period);
    SetSeriesColors();
    FillTableAndChart(period);
    SetCorridorTitles();
    SetValueAxis();
    ScrollToLastData();
    ThrowProblems();
}

void TMDIChild::LoadMeteringData(const Period& period) {
    platform::DataSet& q = q_sostav;
    // Set even when there are no feeders, since ProjectLastHour and ClassifyFact read it later.
    FeederCount = q.RecordCount();
    std::vector<monitor::SummedFeeder> feeders;
    feeders.reserve(static_cast<size_t>(FeederCount));
    const int sybRnk = q.FieldIndex(QStringLiteral("syb_rnk"));
    const int nOb = q.FieldIndex(QStringLiteral("n_ob"));
    const int nFid = q.FieldIndex(QStringLiteral("n_fid"));
    // Field indexes are looked up once, outside the loop.
    const int znakPo = q.FieldIndex(QStringLiteral("znak_po"));
    const int sumZnak = q.FieldIndex(QStringLiteral("sum_znak"));
    for (int i = 0; i < FeederCount; ++i) {
        // A znak_po of 1 gives 1; every other value gives 2.
        feeders.push_back({q.Value(i, sybRnk).toInt(), q.Value(i, nOb).toInt(),
                           q.Value(i, nFid).toInt(), q.Value(i, znakPo).toInt() == 1 ? 1 : 2,
                           q.Value(i, sumZnak).toInt()});
    }
    // Without feeders no query is made and the rows keep what InitHours gave them.
    if (feeders.empty()) {
        return;
    }
    // The query is made on first use and reused by later refreshes.
    if (!meteringQuery_) {
        meteringQuery_ = std::make_unique<FeederDataQuery>(DM->OS_vemta.ConnectionName());
    }
    // The end is exclusive: begin on the 1st and end on the 3rd give 2 days, loaded through the
    // 2nd.
    FeederValues values(period.begin.date(), static_cast<int>(period.begin.daysTo(period.end)));
    meteringQuery_->Load(period.begin, period.end.addDays(-1), feeders, values, Problems());
    // The signs are in the sums.
    AddFeeder(Rows, values, 1, Divisor, DstSwitchDate(2, period.begin.date()).date());
}

void TMDIChild::LoadPlan(const Period& period) {
    const std::vector<PlanRow> plan = LoadPlanRows(DM->OS_kor_acs.ConnectionName(), IndicatorId,
                                                   period.begin, period.end, Problems());
    for (const PlanRow& p : plan) {
        const std::optional<int> index =
            PlanRowIndex(period.begin, p.iddate, static_cast<int>(Rows.size()));
        if (!index) {
            continue;
        }
        TVal& row = Rows[static_cast<size_t>(*index)];
        // A missing limit leaves a null Variant, not a zero; found limits are divided like the
        // facts.
        row.ppp = p.limit ? Variant(*p.limit / Divisor) : Variant();
        row.rd = p.limitRd ? Variant(*p.limitRd / Divisor) : Variant();
    }
}

void TMDIChild::CalcDeviations() {
    // The range of the values is kept in MaxValue and MinValue.
    const ValueRange range = hourly::CalcDeviations(Rows, AllowPercent, ShowCorridor, ShowRD);
    MaxValue = range.max;
    MinValue = range.min;
}

void TMDIChild::SetupGrid(const Period& period) {
    SetCaption(WithBypass);
    SetupGridFrame(static_cast<int>(Rows.size()), ShowRD);
    Grid->SetCell(0, 0, CornerText(period));
    SetRowTitles(monitor::UnitText(Dimention));
    ClearSeries();
    // The contract line is in the legend only while ShowRD is set.
    Chart->Series(kContract).SetShownInLegend(ShowRD);
}

void TMDIChild::SetSeriesColors() {
    Chart->Series(kFact).SetColor(platform::ColorFromWin(ColorFact));
    SetPlanSeriesColors(PlanSeriesColors());
}

auto TMDIChild::PlanSeriesColors() const -> PlanColors {
    return {platform::ColorFromWin(ColorPPP), platform::ColorFromWin(ColorCor),
            platform::ColorFromWin(ColorRD)};
}

void TMDIChild::FillTableAndChart(const Period& period) {
    const PlanColors colors = PlanSeriesColors();
    platform::ChartSeries& factSeries = Chart->Series(kFact);
    platform::ChartSeries& labelSeries = Chart->Series(kLabels);

    for (size_t i = 0; i < Rows.size(); ++i) {
        const TVal& r = Rows[i];
        const int c = static_cast<int>(i) + 1;
        Grid->SetCell(c, 0, r.label);
        const QString xLabel = AxisLabel(r.label, period.dayView);
        // The labels series gets a null point per hour, carrying only the axis label.
        labelSeries.AddNull(xLabel);

        const FactDisplay fact =
            ClassifyFact(r, FeederCount, DrawFullHour, static_cast<int>(i) == LastIndex);
        if (fact.shown) {
            // Hidden facts leave the fact and deviation cells empty.
            Grid->SetCell(c, 1, FormatValue(r.fact, 0));
            Grid->SetCell(c, 3, FormatValue(r.dev, -2));
        }
        if (fact.point == FactPoint::Null) {
            factSeries.AddNull(xLabel);
        } else {
            factSeries.AddPoint(fact.value, xLabel, FactPointColor(fact.point));
        }
        AddPlanPoints(c, r.ppp, r.lower, r.upper, FormatValue(r.ppp, 0), xLabel, ShowCorridor,
                      colors);
        AddContractPoint(c, r.rd, FormatValue(r.rd, 0), xLabel, ShowRD, colors);
    }
}

void TMDIChild::SetStairs(bool on) {
    SetStairsOf(on);
}

void TMDIChild::SetMarks(bool on) {
    SetFactMarks(on);
}

void TMDIChild::SetLegendTitles() {
    SetLegendTitlesOf(FullLegendName, ShowCorridorInLegend);
}

}  // namespace hourly
