#pragma once

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// One point of a line series. A point without a value is a gap in the line
// that still takes its place on the x axis and carries its label.
struct ChartPoint {
    std::optional<double> value;
    QString label;
    QColor color;  // invalid: the series colour

    bool IsNull() const { return !value.has_value(); }
};

// Text written above a point for its value.
using MarkFormatter = std::function<QString(double)>;

// A line series: its points and how it is drawn.
class ChartSeries {
  public:
    explicit ChartSeries(const QColor& color = Qt::red);

    void Clear() { points_.clear(); }
    void AddPoint(double value, const QString& label = QString(), const QColor& color = QColor());
    void AddNull(const QString& label = QString(), const QColor& color = QColor());
    int PointCount() const { return static_cast<int>(points_.size()); }
    // Throws Error for an index outside the points.
    const ChartPoint& Point(int index) const;
    // Colour of the line segment that leads to the point `index`.
    QColor SegmentColor(int index) const;

    void SetTitle(const QString& title) { title_ = title; }
    const QString& Title() const { return title_; }
    void SetColor(const QColor& color) { color_ = color; }
    const QColor& Color() const { return color_; }
    void SetLineWidth(int width) { lineWidth_ = width; }
    int LineWidth() const { return lineWidth_; }
    // Qt::SolidLine or Qt::DotLine.
    void SetPenStyle(Qt::PenStyle style) { penStyle_ = style; }
    Qt::PenStyle PenStyle() const { return penStyle_; }
    // On: each segment takes the colour of the point it leads to.
    void SetColorEachPoint(bool on) { colorEachPoint_ = on; }
    bool ColorEachPoint() const { return colorEachPoint_; }
    void SetShownInLegend(bool on) { shownInLegend_ = on; }
    bool ShownInLegend() const { return shownInLegend_; }

    // Stairs: from one point the line runs horizontally to the x of the next
    // point, then vertically to it. Inverted stairs: vertically to the value
    // of the next point first, then horizontally to it.
    void SetStairs(bool on) { stairs_ = on; }
    bool Stairs() const { return stairs_; }
    void SetInvertedStairs(bool on) { invertedStairs_ = on; }
    bool InvertedStairs() const { return invertedStairs_; }

    // Value marks: the value written above each point that has one.
    void SetMarksVisible(bool on) { marksVisible_ = on; }
    bool MarksVisible() const { return marksVisible_; }
    // An empty formatter restores the default, QString::number.
    void SetMarkFormatter(MarkFormatter formatter);
    QString MarkText(double value) const { return markFormatter_(value); }

  private:
    std::vector<ChartPoint> points_;
    QString title_;
    QColor color_;
    int lineWidth_ = 1;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    bool colorEachPoint_ = false;
    bool shownInLegend_ = true;
    bool stairs_ = false;
    bool invertedStairs_ = false;
    bool marksVisible_ = false;
    MarkFormatter markFormatter_;
};

struct ValueRange {
    double minimum = 0.0;
    double maximum = 0.0;

    bool operator==(const ValueRange&) const = default;
};

// The value (left) axis. Minimum and maximum are the manual range, used when
// automatic scaling is off; they never cross.
class ValueAxis {
  public:
    void SetAutomatic(bool on) { automatic_ = on; }
    bool Automatic() const { return automatic_; }

    // Throws Error when the minimum would exceed the current maximum.
    void SetMinimum(double minimum);
    // Throws Error when the maximum would fall below the current minimum.
    void SetMaximum(double maximum);
    // Sets both at once; throws Error when minimum > maximum.
    void SetRange(double minimum, double maximum);
    double Minimum() const { return range_.minimum; }
    double Maximum() const { return range_.maximum; }

    // Extra room in pixels below the minimum and above the maximum.
    void SetMinimumOffset(int pixels) { minimumOffset_ = pixels; }
    int MinimumOffset() const { return minimumOffset_; }
    void SetMaximumOffset(int pixels) { maximumOffset_ = pixels; }
    int MaximumOffset() const { return maximumOffset_; }

    void SetTitle(const QString& title) { title_ = title; }
    const QString& Title() const { return title_; }

  private:
    bool automatic_ = true;
    ValueRange range_;
    int minimumOffset_ = 0;
    int maximumOffset_ = 0;
    QString title_;
};

// Everything a chart shows, apart from how it is laid out.
class ChartModel {
  public:
    // Returns the index of the new series.
    int AddSeries();
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    // Throws Error for an index outside the series list.
    ChartSeries& Series(int index);
    const ChartSeries& Series(int index) const;
    // Indices of the series shown in the legend, in series order.
    std::vector<int> LegendSeries() const;

    ValueAxis& LeftAxis() { return leftAxis_; }
    const ValueAxis& LeftAxis() const { return leftAxis_; }

    void SetTitle(const QStringList& lines) { title_ = lines; }
    const QStringList& Title() const { return title_; }
    void SetTitleVisible(bool on) { titleVisible_ = on; }
    bool TitleVisible() const { return titleVisible_; }

    // Number of x positions: the point count of the longest series.
    int SlotCount() const;
    // Label of x position `index`: the first non-empty label of a point at
    // that index, in series order (null points included).
    QString Label(int index) const;
    // Range the value axis shows: the manual one, or in automatic mode the
    // range of all values (0..1 without values).
    ValueRange ShownRange() const;

  private:
    std::deque<ChartSeries> series_;
    ValueAxis leftAxis_;
    QStringList title_;
    bool titleVisible_ = true;
};

// Maps point indices and values to positions inside the plot rectangle.
// Point i sits in the middle of the i-th of SlotCount equal slots.
class ChartScale {
  public:
    ChartScale() : ChartScale(QRectF(0, 0, 1, 1), 1, {0.0, 1.0}) {}
    ChartScale(const QRectF& plot, int slotCount, ValueRange range, int minimumOffset = 0,
               int maximumOffset = 0);
    double X(int index) const;
    double Y(double value) const;
    double SlotWidth() const { return slotWidth_; }
    ValueRange Range() const { return range_; }

  private:
    QRectF plot_;
    double slotWidth_;
    ValueRange range_;  // may be one value: it then sits in the middle
    double valueBottom_;
    double pixelsPerValue_;
};

// A run of connected line segments of one colour.
struct ChartStroke {
    QPolygonF points;
    QColor color;
};

// The line of a series as strokes: no stroke touches a null point, and a new
// stroke starts wherever the colour changes.
std::vector<ChartStroke> SeriesStrokes(const ChartSeries& series, const ChartScale& scale);

// Tick values of the value axis: the multiples of `step` inside the range.
struct AxisTicks {
    double step = 1.0;
    std::vector<double> values;

    // The value with as many decimals as the step needs.
    QString Text(double value) const;
};
// A step of 1, 2 or 5 times a power of ten that gives at most `maxCount`
// intervals over the range.
AxisTicks ChooseAxisTicks(ValueRange range, int maxCount);

}  // namespace platform
