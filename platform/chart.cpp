#include "chart.h"

#include <QBackingStore>
#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "platform/core/errors.h"
#include "platform/core/vector_state.h"

namespace platform {

std::vector<int> FittingLabelIndices(const ChartModel& model, const ChartScale& scale,
                                     double labelThickness) {
    std::vector<int> indices;
    double lastX = -std::numeric_limits<double>::infinity();
    const int slotCount = model.SlotCount();
    for (int i = 0; i < slotCount; ++i) {
        const double x = scale.X(i);
        if (x - lastX >= labelThickness && !model.Label(i).isEmpty()) {
            indices.push_back(i);
            lastX = x;
        }
    }
    return indices;
}

namespace {

constexpr double kLegendSymbolGap = 6;
constexpr double kLegendItemGap = 16;

struct LegendRow {
    std::vector<int> series;
    std::vector<double> widths;
    double width = 0;
};

// The width of a text in the metrics' font, measured or known.
class Measure {
  public:
    Measure(const QFontMetricsF& metrics, TextWidths* widths)
        : metrics_(metrics), widths_(widths) {}
    double operator()(const QString& text) const {
        return widths_ ? widths_->Of(metrics_, text) : metrics_.horizontalAdvance(text);
    }

  private:
    const QFontMetricsF& metrics_;
    TextWidths* widths_;
};

double LegendItemWidth(const ChartSeries& series, const Measure& width) {
    return kLegendSymbolWidth + kLegendSymbolGap + width(series.Title());
}

std::vector<LegendRow> LegendRows(const ChartModel& model, const Measure& measure,
                                  double maxWidth) {
    std::vector<LegendRow> rows;
    for (const int index : model.LegendSeries()) {
        const double width = LegendItemWidth(model.Series(index), measure);
        if (rows.empty() || rows.back().width + kLegendItemGap + width > maxWidth) {
            rows.emplace_back();
        }
        LegendRow& row = rows.back();
        row.width += (row.series.empty() ? 0 : kLegendItemGap) + width;
        row.series.push_back(index);
        row.widths.push_back(width);
    }
    return rows;
}

std::vector<LegendItem> PlaceLegend(const std::vector<LegendRow>& rows,
                                    const QFontMetricsF& metrics, const QRectF& area, double top) {
    std::vector<LegendItem> items;
    const double rowHeight = metrics.lineSpacing();
    for (const LegendRow& row : rows) {
        double x = area.center().x() - row.width / 2;
        for (size_t i = 0; i < row.series.size(); ++i) {
            const QPointF symbolStart(x, top + rowHeight / 2);
            const double textLeft = x + kLegendSymbolWidth + kLegendSymbolGap;
            const double textWidth = row.widths[i] - kLegendSymbolWidth - kLegendSymbolGap;
            items.push_back(
                {row.series[i], symbolStart, QRectF(textLeft, top, textWidth, rowHeight)});
            x += row.widths[i] + kLegendItemGap;
        }
        top += rowHeight;
    }
    return items;
}

double TitleHeight(const ChartModel& model, const QFontMetricsF& metrics) {
    if (!model.TitleVisible() || model.Title().isEmpty()) {
        return 0;
    }
    return model.Title().size() * metrics.lineSpacing();
}

double WidestTickText(const AxisTicks& ticks, const Measure& width) {
    double widest = 0;
    for (const double value : ticks.values) {
        widest = std::max(widest, width(ticks.Text(value)));
    }
    return widest;
}

double WidestLabel(const ChartModel& model, const std::vector<int>& indices, const Measure& width) {
    double widest = 0;
    for (const int index : indices) {
        widest = std::max(widest, width(model.Label(index)));
    }
    return widest;
}

// Ticks at least two and a half text lines apart.
int TickCountFor(double height, const QFontMetricsF& metrics) {
    return std::max(2, static_cast<int>(height / (2.5 * metrics.lineSpacing())));
}

QFontMetricsF MetricsOn(const QFont& font, const QPaintDevice* device) {
    return device ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

QFont TitleFont(const QFont& font) {
    QFont bold(font);
    bold.setBold(true);
    return bold;
}

}  // namespace

void TextWidths::Use(const QFont& font, const QPaintDevice* device) {
    const QString measuredIn =
        font.key() +
        (device ? QStringLiteral("@%1x%2").arg(device->logicalDpiX()).arg(device->logicalDpiY())
                : QString());
    // A long-running window meets new labels every day: the widths are
    // measured anew from time to time rather than kept for ever.
    constexpr qsizetype kMostWidths = 4096;
    if (measuredIn != measuredIn_ || widths_.size() > kMostWidths) {
        widths_.clear();
        measuredIn_ = measuredIn;
    }
}

double TextWidths::Of(const QFontMetricsF& metrics, const QString& text) {
    const auto found = widths_.constFind(text);
    if (found != widths_.constEnd()) {
        return *found;
    }
    const double width = metrics.horizontalAdvance(text);
    widths_.insert(text, width);
    return width;
}

ChartGeometry::ChartGeometry(const ChartModel& model, const QRectF& area, const QFont& font,
                             const QPaintDevice* device, TextWidths* widths) {
    const QFontMetricsF metrics = MetricsOn(font, device);
    if (widths) {
        widths->Use(font, device);
    }
    const Measure measure(metrics, widths);
    const double margin = metrics.height() / 2;
    const double lineSpacing = metrics.lineSpacing();

    // Left side: axis title, tick texts. The tick texts are measured for a
    // plot of the whole height first; a smaller plot has fewer ticks.
    const ValueRange range = model.ShownRange();
    const double tallest = area.height() - 2 * margin;
    const double tickWidth =
        WidestTickText(ChooseAxisTicks(range, TickCountFor(tallest, metrics)), measure);
    double axisTitleWidth = model.LeftAxis().Title().isEmpty() ? 0 : lineSpacing + margin / 2;
    const double minimumPlotWidth = 4 * metrics.averageCharWidth();
    if (area.width() - 2 * margin - axisTitleWidth - tickWidth - margin / 2 < minimumPlotWidth) {
        axisTitleWidth = 0;  // a narrow chart keeps its values, not the axis title
    }
    const double left = area.left() + margin + axisTitleWidth + tickWidth + margin / 2;
    const double right = std::max(left + 1, area.right() - margin);

    const int slotCount = model.SlotCount();
    const ChartScale across(QRectF(left, area.top(), right - left, 1), slotCount, range);
    labelIndices_ = FittingLabelIndices(model, across, metrics.height() + 2);
    double labelBand =
        labelIndices_.empty() ? 0 : WidestLabel(model, labelIndices_, measure) + margin / 2;

    double titleHeight = TitleHeight(model, MetricsOn(TitleFont(font), device));
    auto rows = LegendRows(model, measure, area.width() - 2 * margin);
    double legendHeight = static_cast<double>(rows.size()) * lineSpacing;

    // Every part keeps its own band; when the chart is too short for all of
    // them, the turned labels go first, then the legend, then the title, so
    // that nothing is drawn over anything else.
    const double minimumPlotHeight = 2 * lineSpacing;
    auto plotRoom = [&] {
        return area.height() - 2 * margin - (titleHeight > 0 ? titleHeight + margin : 0) -
               (legendHeight > 0 ? legendHeight + margin : 0) - labelBand;
    };
    if (plotRoom() < minimumPlotHeight) {
        labelIndices_.clear();
        labelBand = 0;
    }
    if (plotRoom() < minimumPlotHeight) {
        rows.clear();
        legendHeight = 0;
    }
    if (plotRoom() < minimumPlotHeight) {
        titleHeight = 0;
    }

    title_ = QRectF(area.left(), area.top() + margin, area.width(), titleHeight);
    const double top = title_.bottom() + (titleHeight > 0 ? margin : 0);
    const double legendTop = area.bottom() - margin - legendHeight;
    legend_ = PlaceLegend(rows, metrics, area, legendTop);
    const double bottom = legendTop - (legendHeight > 0 ? margin : 0) - labelBand;

    plot_ = QRectF(QPointF(left, top), QPointF(right, std::max(top + 1, bottom)));
    ticks_ = ChooseAxisTicks(range, TickCountFor(plot_.height(), metrics));
    scale_ = ChartScale(plot_, slotCount, range, model.LeftAxis().MinimumOffset(),
                        model.LeftAxis().MaximumOffset());

    // The turned axis title runs along the plot: shortened with an ellipsis
    // where the plot is shorter than the title, left out where not even a few
    // letters fit.
    if (axisTitleWidth > 0) {
        axisTitleText_ =
            metrics.elidedText(model.LeftAxis().Title(), Qt::ElideRight, plot_.height());
        if (axisTitleText_.size() < 4 && axisTitleText_ != model.LeftAxis().Title()) {
            axisTitleText_.clear();
        }
    }
    axisTitle_ = axisTitleText_.isEmpty()
                     ? QRectF()
                     : QRectF(area.left() + margin, plot_.top(), axisTitleWidth, plot_.height());
}

// ---------------------------------------------------------------- painting

namespace {

// Whether `region` touches `rect` grown by `margin` pixels on every side: a
// text or line drawn inside `rect` can reach that far.
bool Touches(const QRegion& region, const QRectF& rect, double margin = 2) {
    return region.intersects(rect.adjusted(-margin, -margin, margin, margin).toAlignedRect());
}

void PaintTitle(QPainter& painter, const ChartModel& model, const ChartGeometry& geometry,
                const QRegion& region) {
    if (geometry.TitleRect().height() <= 0 || !Touches(region, geometry.TitleRect())) {
        return;
    }
    painter.save();
    painter.setFont(TitleFont(painter.font()));
    painter.setPen(Qt::black);
    painter.drawText(geometry.TitleRect(), Qt::AlignHCenter | Qt::AlignTop,
                     model.Title().join(QLatin1Char('\n')));
    painter.restore();
}

// Draws `text` turned a quarter to the left, as if rotated around `anchor`
// inside `box` (given in the turned coordinates).
void PaintTurnedText(QPainter& painter, const QPointF& anchor, const QRectF& box, int flags,
                     const QString& text) {
    painter.save();
    painter.translate(anchor);
    painter.rotate(-90);
    painter.drawText(box, flags, text);
    painter.restore();
}

// The four sides of a rectangle as lines.
bool TouchesBorder(const QRegion& region, const QRectF& rect) {
    return Touches(region, QRectF(rect.topLeft(), rect.topRight())) ||
           Touches(region, QRectF(rect.bottomLeft(), rect.bottomRight())) ||
           Touches(region, QRectF(rect.topLeft(), rect.bottomLeft())) ||
           Touches(region, QRectF(rect.topRight(), rect.bottomRight()));
}

void PaintValueAxis(QPainter& painter, const ChartGeometry& geometry, const QRegion& region) {
    const QRectF& plot = geometry.Plot();
    const QFontMetricsF metrics(painter.font(), painter.device());
    const AxisTicks& ticks = geometry.Ticks();
    for (const double value : ticks.values) {
        const double y = geometry.Scale().Y(value);
        if (y < plot.top() || y > plot.bottom()) {
            continue;
        }
        const QLineF line(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (Touches(region, QRectF(line.p1(), line.p2()))) {
            painter.setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
            painter.drawLine(line);
        }
        const QRectF textBox(plot.left() - 1000 - metrics.height() / 4, y - metrics.height() / 2,
                             1000, metrics.height());
        if (Touches(region, textBox)) {
            painter.setPen(Qt::black);
            painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, ticks.Text(value));
        }
    }
    painter.setPen(QPen(Qt::black, 0));
    if (TouchesBorder(region, plot)) {
        painter.drawRect(plot);
    }
    const QRectF& titleRect = geometry.AxisTitleRect();
    if (titleRect.width() > 0 && Touches(region, titleRect)) {
        const QRectF box(-titleRect.height() / 2, -titleRect.width() / 2, titleRect.height(),
                         titleRect.width());
        PaintTurnedText(painter, titleRect.center(), box, Qt::AlignCenter,
                        geometry.AxisTitleText());
    }
}

QPen SeriesPen(const ChartSeries& series, const QColor& color) {
    QPen pen(color, series.LineWidth(), series.PenStyle());
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Marks are not clipped to the plot, so that those of the first and last
// points stay whole; a point outside the value range gets none.
void PaintMarks(QPainter& painter, const ChartSeries& series, const ChartGeometry& geometry,
                const QRegion& region) {
    const ChartScale& scale = geometry.Scale();
    const double height = QFontMetricsF(painter.font(), painter.device()).height();
    painter.setPen(Qt::black);
    for (int i = 0; i < series.PointCount(); ++i) {
        const auto& value = series.Point(i).value;
        const double y = value ? scale.Y(*value) : 0;
        if (!value || y < geometry.Plot().top() || y > geometry.Plot().bottom()) {
            continue;
        }
        const double bottom = y - series.LineWidth() - 2;
        const QRectF box(scale.X(i) - 500, bottom - height, 1000, height);
        if (Touches(region, box)) {
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, series.MarkText(*value));
        }
    }
}

// A long antialiased polyline of a wide pen takes the painter's slow path:
// tens of milliseconds for a month of hours, most of a refresh. A solid line
// is drawn as single segments with square caps instead, which looks the same
// and is many times faster; points on a straight run are joined first, so that
// no segment ends overlap along it.
void PaintSolidStroke(QPainter& painter, QPen pen, const QPolygonF& points) {
    std::vector<QLineF> segments;
    segments.reserve(static_cast<size_t>(points.size()));
    QPointF start = points.value(0);
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF& corner = points[i];
        if (i + 1 < points.size()) {
            const QPointF a = corner - start;
            const QPointF b = points[i + 1] - corner;
            const double cross = a.x() * b.y() - a.y() * b.x();
            const double dot = a.x() * b.x() + a.y() * b.y();
            if (std::fabs(cross) <= 1e-9 * (std::fabs(dot) + 1) && dot >= 0) {
                continue;  // the run goes straight on
            }
        }
        segments.emplace_back(start, corner);
        start = corner;
    }
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawLines(segments.data(), static_cast<int>(segments.size()));
}

// A dashed line of a thin pen: in pieces of a few points, the pattern running
// on from piece to piece.
void PaintDashedStroke(QPainter& painter, QPen pen, const QPolygonF& points) {
    const double dashUnit = std::max(1.0, pen.widthF());
    double length = 0;
    constexpr qsizetype kPiece = 16;
    const qsizetype count = points.size();
    for (qsizetype first = 0; first + 1 < count; first += kPiece) {
        const qsizetype last = std::min(count - 1, first + kPiece);
        pen.setDashOffset(length / dashUnit);
        for (qsizetype i = first; i < last; ++i) {
            length += QLineF(points[i], points[i + 1]).length();
        }
        painter.setPen(pen);
        painter.drawPolyline(points.constData() + first, static_cast<int>(last - first + 1));
    }
}

void PaintSeries(QPainter& painter, const ChartModel& model, const ChartGeometry& geometry,
                 const QRegion& region) {
    painter.save();
    painter.setClipRect(geometry.Plot());
    const bool plotTouched = Touches(region, geometry.Plot());
    for (int s = 0; plotTouched && s < model.SeriesCount(); ++s) {
        const ChartSeries& series = model.Series(s);
        for (const ChartStroke& stroke : SeriesStrokes(series, geometry.Scale())) {
            QPen pen = SeriesPen(series, stroke.color);
            if (series.PenStyle() == Qt::SolidLine) {
                PaintSolidStroke(painter, pen, stroke.points);
            } else {
                PaintDashedStroke(painter, pen, stroke.points);
            }
        }
    }
    painter.restore();
    for (int s = 0; s < model.SeriesCount(); ++s) {
        if (model.Series(s).MarksVisible()) {
            PaintMarks(painter, model.Series(s), geometry, region);
        }
    }
}

void PaintLabels(QPainter& painter, const ChartModel& model, const ChartGeometry& geometry,
                 const QRegion& region) {
    const double height = QFontMetricsF(painter.font(), painter.device()).height();
    const double gap = height / 4;
    painter.setPen(Qt::black);
    for (const int index : geometry.LabelIndices()) {
        const QPointF anchor(geometry.Scale().X(index), geometry.Plot().bottom() + gap);
        // The turned text ends at the anchor and runs down from it.
        if (!Touches(region, QRectF(anchor.x() - height / 2, anchor.y(), height, 1000))) {
            continue;
        }
        const QRectF box(-1000, -height / 2, 1000, height);
        PaintTurnedText(painter, anchor, box, Qt::AlignRight | Qt::AlignVCenter,
                        model.Label(index));
    }
}

void PaintLegend(QPainter& painter, const ChartModel& model, const ChartGeometry& geometry,
                 const QRegion& region) {
    for (const LegendItem& item : geometry.Legend()) {
        const ChartSeries& series = model.Series(item.series);
        const QPointF symbolEnd = item.symbolStart + QPointF(kLegendSymbolWidth, 0);
        if (Touches(region, QRectF(item.symbolStart, symbolEnd), 2 + series.LineWidth())) {
            painter.setPen(SeriesPen(series, series.Color()));
            painter.drawLine(item.symbolStart, symbolEnd);
        }
        if (Touches(region, item.textRect)) {
            painter.setPen(Qt::black);
            painter.drawText(item.textRect, Qt::AlignLeft | Qt::AlignVCenter, series.Title());
        }
    }
}

void AddPlaces(std::vector<double>& places, std::initializer_list<double> values) {
    for (const double value : values) {
        places.push_back(value);
    }
}

void AddPlaces(std::vector<double>& places, const QRectF& rect) {
    AddPlaces(places, {rect.x(), rect.y(), rect.width(), rect.height()});
}

}  // namespace

ChartFrame FrameOf(const ChartModel& model, const ChartGeometry& geometry) {
    ChartFrame frame;
    std::vector<double>& places = frame.places;
    AddPlaces(places, geometry.Plot());
    AddPlaces(places, geometry.TitleRect());
    AddPlaces(places, geometry.AxisTitleRect());
    frame.texts << model.Title() << geometry.AxisTitleText();
    places.push_back(geometry.Ticks().step);
    for (const double value : geometry.Ticks().values) {
        AddPlaces(places, {value, geometry.Scale().Y(value)});
        frame.texts << geometry.Ticks().Text(value);
    }
    for (const int index : geometry.LabelIndices()) {
        places.push_back(geometry.Scale().X(index));
        frame.texts << model.Label(index);
    }
    for (const LegendItem& item : geometry.Legend()) {
        const ChartSeries& series = model.Series(item.series);
        AddPlaces(
            places,
            {item.symbolStart.x(), item.symbolStart.y(), static_cast<double>(series.Color().rgba()),
             static_cast<double>(series.LineWidth()), static_cast<double>(series.PenStyle())});
        AddPlaces(places, item.textRect);
        frame.texts << series.Title();
    }
    for (int s = 0; s < model.SeriesCount(); ++s) {
        frame.marks = frame.marks || model.Series(s).MarksVisible();
    }
    return frame;
}

QRect PlotRepaintRect(const ChartGeometry& geometry) {
    // The series are clipped to the plot rounded to whole pixels; the border
    // and the value lines run from edge to edge of it.
    return geometry.Plot().toAlignedRect().adjusted(-2, 0, 2, 0);
}

// ---------------------------------------------------------------- widget

Chart::Chart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize Chart::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {200, 2 * metrics.lineSpacing() + 2 * metrics.height()};
}

ChartModel& Chart::Model() {
    ++revision_;
    if (changeChecked_) {
        // Decided once the caller has made its changes, before the window
        // is painted.
        changeChecked_ = false;
        QMetaObject::invokeMethod(this, &Chart::UpdateChanged, Qt::QueuedConnection);
    }
    return model_;
}

void Chart::UpdateChanged() {
    changeChecked_ = true;
    if (shownRevision_ == revision_) {
        return;  // painted already
    }
    if (!isVisible() || !shownFrame_) {
        update();
        return;
    }
    const ChartGeometry& geometry = WidgetGeometry();
    const ChartFrame frame = FrameOf(model_, geometry);
    if (frame == *shownFrame_ && !frame.marks) {
        update(PlotRepaintRect(geometry));
    } else {
        update();
    }
}

const ChartGeometry& Chart::WidgetGeometry() const {
    if (!geometry_ || geometry_->revision != revision_ || geometry_->size != size()) {
        geometry_.reset();
        geometry_.emplace(CachedGeometry{
            revision_, size(), ChartGeometry(model_, QRectF(rect()), font(), this, &widths_)});
    }
    return geometry_->geometry;
}

ChartGeometry Chart::Geometry(const QRect& area, const QPaintDevice* device) const {
    return ChartGeometry(model_, QRectF(area), font(), device);
}

void Chart::Paint(QPainter& painter, const QRect& area) const {
    Paint(painter, area, QRegion(area));
}

void Chart::Paint(QPainter& painter, const QRect& area, const QRegion& region) const {
    PaintParts(painter, area, region, Geometry(area, painter.device()));
}

void Chart::PaintParts(QPainter& painter, const QRect& area, const QRegion& region,
                       const ChartGeometry& geometry) const {
    painter.save();
    painter.setFont(font());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The plot is white too: it needs no fill of its own.
    painter.fillRect(area, Qt::white);
    PaintTitle(painter, model_, geometry, region);
    PaintValueAxis(painter, geometry, region);
    PaintSeries(painter, model_, geometry, region);
    PaintLabels(painter, model_, geometry, region);
    PaintLegend(painter, model_, geometry, region);
    painter.restore();
}

void Chart::paintEvent(QPaintEvent* event) {
    const ChartGeometry& geometry = WidgetGeometry();
    ClearVectorState();  // see vector_state.h: the painter is SSE code
    QPainter painter(this);
    PaintParts(painter, rect(), event->region(), geometry);
    // A picture of the widget (QWidget::grab) leaves the screen as it was.
    QBackingStore* store = window()->backingStore();
    if (!store || !painter.paintEngine() ||
        painter.paintEngine()->paintDevice() != store->paintDevice()) {
        return;
    }
    // What the screen shows now: the frame of the last paint of the whole
    // chart, and the model's plot where the plot was painted in that frame.
    const auto covers = [event](const QRect& rect) {
        return QRegion(rect).subtracted(event->region()).isEmpty();
    };
    ChartFrame frame = FrameOf(model_, geometry);
    if (covers(rect())) {
        shownFrame_ = std::move(frame);
        shownRevision_ = revision_;
    } else if (shownFrame_ && *shownFrame_ == frame && covers(PlotRepaintRect(geometry))) {
        shownRevision_ = revision_;
    }
}

void Chart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        geometry_.reset();
        shownFrame_.reset();
    }
    QWidget::changeEvent(event);
}

}  // namespace platform
