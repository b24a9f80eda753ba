/*
 * Models line charts and turns them into drawing coordinates. ChartModel owns the series, each a
 * list of points whose value may be missing, and one value axis with either a manual or an
 * automatic range. From all series together it works out the x positions (SlotCount and Label) and
 * the shown value range (ShownRange). ChartScale is built from the plot rectangle, the slot count
 * and that range, and maps a point index to a slot centre and a value to a y. SeriesStrokes uses a
 * ChartScale to cut one series into single-colour polylines. ChooseAxisTicks and AxisTicks pick
 * and format the tick values for a range.
 */
#include "chart_model.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "errors.h"

namespace platform {

namespace {

// Default mark formatter. The constructor installs it, and SetMarkFormatter puts it back when it
// is given an empty function.
QString DefaultMarkText(double value) {
    return QString::number(value);
}

// Colours repeat every eight series: index 9 gives 9 % 8 = 1, dark green.
QColor DefaultSeriesColor(int index) {
    static const std::array<QColor, 8> palette = {
        QColor(Qt::red),      QColor(Qt::darkGreen), QColor(Qt::blue),     QColor(Qt::magenta),
        QColor(Qt::darkCyan), QColor(Qt::darkRed),   QColor(Qt::darkBlue), QColor(Qt::darkYellow)};
    return palette[static_cast<size_t>(index) % palette.size()];
}

// Reports the valid range in the message. For example, index 5 with count 3 reports 0..2.
void CheckIndex(int index, int count, const char* what) {
    if (index < 0 || index >= count) {
        throw Error(QStringLiteral("Chart: %1 index %2 is outside 0..%3")
                        .arg(QLatin1String(what))
                        .arg(index)
                        .arg(count - 1));
    }
}

// Rejects NaN and both infinities, so a manual axis bound is always a finite number.
void CheckFinite(double value, const char* what) {
    if (!std::isfinite(value)) {
        throw Error(
            QStringLiteral("%1 оси не является конечным числом").arg(QString::fromUtf8(what)));
    }
}

}  // namespace

// ---------------------------------------------------------------- series

ChartSeries::ChartSeries(const QColor& color) : color_(color), markFormatter_(DefaultMarkText) {}

void ChartSeries::AddPoint(double value, const QString& label, const QColor& color) {
    // A value that is not finite has no place on the axis: it is a gap.
    if (!std::isfinite(value)) {
        // The gap keeps its label and colour, so it still takes an x slot and can name it.
        AddNull(label, color);
        return;
    }
    points_.push_back({value, label, color});
}

void ChartSeries::AddNull(const QString& label, const QColor& color) {
    points_.push_back({std::nullopt, label, color});
}

// Throws through CheckIndex. The reference points into a vector, so a later AddPoint or Clear can
// invalidate it.
const ChartPoint& ChartSeries::Point(int index) const {
    CheckIndex(index, PointCount(), "point");
    return points_[static_cast<size_t>(index)];
}

// A default QColor is invalid, so a point added without a colour uses the series colour even when
// per-point colouring is on.
QColor ChartSeries::SegmentColor(int index) const {
    const QColor& own = Point(index).color;
    return colorEachPoint_ && own.isValid() ? own : color_;
}

// An empty std::function tests false, so it is replaced with the default. MarkText then always has
// a callable.
void ChartSeries::SetMarkFormatter(MarkFormatter formatter) {
    markFormatter_ = formatter ? std::move(formatter) : MarkFormatter(DefaultMarkText);
}

// ---------------------------------------------------------------- axis

void ValueAxis::SetMinimum(double minimum) {
    CheckFinite(minimum, "Минимум");
    // Checked only against the current maximum. With the default 0..0 range, SetMinimum(5) throws,
    // so SetMaximum(10) must come first.
    if (minimum > range_.maximum) {
        throw Error(QStringLiteral("Минимум оси (%1) не может быть больше её максимума (%2)")
                        .arg(minimum)
                        .arg(range_.maximum));
    }
    range_.minimum = minimum;
}

void ValueAxis::SetMaximum(double maximum) {
    CheckFinite(maximum, "Максимум");
    // Mirror of SetMinimum. From 0..0, SetMaximum(-5) throws unless the minimum is lowered first.
    if (maximum < range_.minimum) {
        throw Error(QStringLiteral("Максимум оси (%1) не может быть меньше её минимума (%2)")
                        .arg(maximum)
                        .arg(range_.minimum));
    }
    range_.maximum = maximum;
}

void ValueAxis::SetRange(double minimum, double maximum) {
    CheckFinite(minimum, "Минимум");
    CheckFinite(maximum, "Максимум");
    // Both bounds are checked together, so a range that lies wholly beyond the current one (0..0
    // to 10..20) can be set in one call.
    if (minimum > maximum) {
        throw Error(QStringLiteral("Минимум оси (%1) не может быть больше её максимума (%2)")
                        .arg(minimum)
                        .arg(maximum));
    }
    // Assigned only after every check has passed, so a throw leaves the old range unchanged.
    range_ = {minimum, maximum};
}

// ---------------------------------------------------------------- model

int ChartModel::AddSeries() {
    // The colour is chosen from the count before the series is added, so the first series gets
    // palette[0]. Adding at the end of a deque keeps references from Series() valid.
    series_.emplace_back(DefaultSeriesColor(SeriesCount()));
    return SeriesCount() - 1;
}

ChartSeries& ChartModel::Series(int index) {
    CheckIndex(index, SeriesCount(), "series");
    return series_[static_cast<size_t>(index)];
}

const ChartSeries& ChartModel::Series(int index) const {
    CheckIndex(index, SeriesCount(), "series");
    return series_[static_cast<size_t>(index)];
}

std::vector<int> ChartModel::LegendSeries() const {
    std::vector<int> shown;
    for (int i = 0; i < SeriesCount(); ++i) {
        if (series_[static_cast<size_t>(i)].ShownInLegend()) {
            shown.push_back(i);
        }
    }
    return shown;
}

// Series shorter than the longest simply have no point at the later slots. With no series the
// count is 0.
int ChartModel::SlotCount() const {
    int count = 0;
    for (const ChartSeries& series : series_) {
        count = std::max(count, series.PointCount());
    }
    return count;
}

QString ChartModel::Label(int index) const {
    for (const ChartSeries& series : series_) {
        // The first series with a non-empty label at the index wins. If no series has one, the
        // result is an empty string.
        if (index < series.PointCount() && !series.Point(index).label.isEmpty()) {
            return series.Point(index).label;
        }
    }
    return QString();
}

ValueRange ChartModel::ShownRange() const {
    // The manual range is returned as it is, including a one-value range such as the default 0..0.
    if (!leftAxis_.Automatic()) {
        return {leftAxis_.Minimum(), leftAxis_.Maximum()};
    }
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ChartSeries& series : series_) {
        for (int i = 0; i < series.PointCount(); ++i) {
            if (const auto& value = series.Point(i).value) {
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
        }
    }
    // Only when no series has a value do low (+inf) and high (-inf) stay crossed. Values 3, -1 and
    // 7 give -1..7, and a single value 4 gives 4..4, which ChartScale centres.
    if (low > high) {
        return {0.0, 1.0};
    }
    return {low, high};
}

// ---------------------------------------------------------------- geometry

ChartScale::ChartScale(const QRectF& plot, int slotCount, ValueRange range, int minimumOffset,
                       int maximumOffset)
    : plot_(plot),
      slotWidth_(plot.width() / std::max(1, slotCount)),
      range_(range),
      valueBottom_(plot.bottom() - minimumOffset) {
    // The offsets reserve pixels below the minimum and above the maximum. With height 200, offsets
    // 10 and 20, and range 0..85, this gives 170 usable pixels and 2 pixels per value. The result
    // is clamped to at least 1 pixel.
    const double usableHeight = std::max(1.0, plot.height() - minimumOffset - maximumOffset);
    if (range_.maximum > range_.minimum) {
        pixelsPerValue_ = usableHeight / (range_.maximum - range_.minimum);
    } else {
        // A range of one value (0..0 without data): that value in the middle.
        pixelsPerValue_ = 0;
        // With zero pixels per value, Y returns valueBottom_ for every value, so this shift puts
        // the line halfway up the usable height.
        valueBottom_ -= usableHeight / 2;
    }
}

double ChartScale::X(int index) const {
    // Centre of slot `index`. With left 0, width 300 and 3 slots, each slot is 100 wide, X(0) is
    // 50 and X(2) is 250. A slot count of 0 is treated as 1.
    return plot_.left() + (index + 0.5) * slotWidth_;
}

double ChartScale::Y(double value) const {
    // Qt's y grows downward. Y(minimum) is the bottom minus the minimum offset, and Y(maximum) is
    // the top plus the maximum offset.
    return valueBottom_ - (value - range_.minimum) * pixelsPerValue_;
}

namespace {

void AppendSegment(QPolygonF& line, const QPointF& from, const QPointF& to,
                   const ChartSeries& series) {
    // The start point is already in the polygon, so only a corner is added here. Stairs turn at
    // (to.x, from.y), inverted stairs at (from.x, to.y).
    if (series.Stairs()) {
        line << (series.InvertedStairs() ? QPointF(from.x(), to.y()) : QPointF(to.x(), from.y()));
    }
    line << to;
}

}  // namespace

std::vector<ChartStroke> SeriesStrokes(const ChartSeries& series, const ChartScale& scale) {
    std::vector<ChartStroke> strokes;
    int lastStrokeEnd = -1;
    // Walks pairs of neighbouring points. With fewer than two points there are no strokes.
    for (int i = 1; i < series.PointCount(); ++i) {
        const ChartPoint& from = series.Point(i - 1);
        const ChartPoint& to = series.Point(i);
        // A pair with a null end draws nothing, which breaks the line. For values 1, 2, null, 4,
        // 5, only pairs (0,1) and (3,4) draw, as two strokes.
        if (from.IsNull() || to.IsNull()) {
            continue;
        }
        const QColor color = series.SegmentColor(i);
        const QPointF start(scale.X(i - 1), scale.Y(*from.value));
        // The colour test is reached only when lastStrokeEnd equals i-1, and that implies a stroke
        // already exists, so strokes.back() is valid.
        if (lastStrokeEnd != i - 1 || strokes.back().color != color) {
            strokes.push_back({QPolygonF{start}, color});
        }
        AppendSegment(strokes.back().points, start, QPointF(scale.X(i), scale.Y(*to.value)),
                      series);
        lastStrokeEnd = i;
    }
    return strokes;
}

AxisTicks ChooseAxisTicks(ValueRange range, int maxCount) {
    // Written as a negation so that a NaN bound also takes the single-tick branch.
    if (!(range.maximum > range.minimum)) {
        // One value: one tick.
        AxisTicks single;
        single.values.push_back(range.minimum);
        return single;
    }
    // Example: range 0..95 with maxCount 10 gives rough 9.5 and power 1. Factors 1, 2 and 5 are
    // too small, so the step is 10, and the ticks are 0, 10, ..., 90. A maxCount of 0 is treated
    // as 1.
    const double rough = (range.maximum - range.minimum) / std::max(1, maxCount);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    AxisTicks ticks;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        ticks.step = factor * power;
        // The relative slack accepts a factor that rounding left a hair below rough.
        if (ticks.step >= rough * (1 - 1e-9)) {
            break;
        }
    }
    // Lets a bound that is a multiple of the step, but off by rounding, still get its tick.
    const double tolerance = ticks.step * 1e-9;
    for (double k = std::ceil((range.minimum - tolerance) / ticks.step);
         k * ticks.step <= range.maximum + tolerance; ++k) {
        // ceil of a tiny negative number is -0.0, so zero is written as plain 0.0.
        ticks.values.push_back(k == 0 ? 0.0 : k * ticks.step);
    }
    return ticks;
}

QString AxisTicks::Text(double value) const {
    // Decimals follow the step: 0.5 gives 1, 0.02 gives 2, and 20 clamps to 0. The 1e-9 keeps an
    // exact power of ten from flooring one too low. QLocale() formats with the default locale's
    // decimal sign.
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 10);
    return QLocale().toString(value, 'f', decimals);
}

}  // namespace platform
