#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/core/chart_model.h"

class QFont;
class QFontMetricsF;
class QPaintDevice;
class QPainter;

namespace platform {

// The x positions whose labels are drawn: labelled positions at least
// `labelThickness` pixels apart, taken from the left.
std::vector<int> FittingLabelIndices(const ChartModel& model, const ChartScale& scale,
                                     double labelThickness);

// One legend entry: the series, where its line symbol starts and where its
// title is written.
struct LegendItem {
    int series;
    QPointF symbolStart;
    QRectF textRect;
};
inline constexpr int kLegendSymbolWidth = 60;

// Widths of texts in one font on one device, each measured once: a chart's
// labels and values come back at every refresh.
class TextWidths {
  public:
    // Forgets what was measured in another font or at another resolution.
    void Use(const QFont& font, const QPaintDevice* device);
    double Of(const QFontMetricsF& metrics, const QString& text);

  private:
    QString measuredIn_;
    QHash<QString, double> widths_;
};

// Where each part of a chart goes inside an area, for a font on a device;
// `widths`, when given, holds the widths of texts in that font on that device.
class ChartGeometry {
  public:
    ChartGeometry(const ChartModel& model, const QRectF& area, const QFont& font,
                  const QPaintDevice* device, TextWidths* widths = nullptr);

    const QRectF& Plot() const { return plot_; }
    const ChartScale& Scale() const { return scale_; }
    const QRectF& TitleRect() const { return title_; }
    const QRectF& AxisTitleRect() const { return axisTitle_; }
    // The axis title as it fits along the plot (empty: not drawn).
    const QString& AxisTitleText() const { return axisTitleText_; }
    const AxisTicks& Ticks() const { return ticks_; }
    const std::vector<int>& LabelIndices() const { return labelIndices_; }
    const std::vector<LegendItem>& Legend() const { return legend_; }

  private:
    QRectF plot_;
    ChartScale scale_;
    QRectF title_;
    QRectF axisTitle_;
    QString axisTitleText_;
    AxisTicks ticks_;
    std::vector<int> labelIndices_;
    std::vector<LegendItem> legend_;
};

// What a chart draws around its plot (title, value axis, labels, legend) and
// where: two charts with equal frames differ only inside their plots.
struct ChartFrame {
    std::vector<double> places;  // every coordinate, size and colour drawn with
    QStringList texts;
    bool marks = false;  // value marks, which reach beyond the plot

    bool operator==(const ChartFrame&) const = default;
};
ChartFrame FrameOf(const ChartModel& model, const ChartGeometry& geometry);

// The pixels a repaint of the plot must cover: every line of the series
// (clipped to the plot) and the plot's border, and nothing of the frame's
// texts.
QRect PlotRepaintRect(const ChartGeometry& geometry);

// Line chart of the indicator windows: the series share the x positions by
// point index, the value axis is at the left, the legend at the bottom.
class Chart : public QWidget {
    Q_OBJECT
  public:
    explicit Chart(QWidget* parent = nullptr);

    // The non-const accessors schedule a repaint: of the plot alone when,
    // once the model has been changed, everything around the plot is drawn
    // as it is shown; of the whole chart otherwise.
    ChartModel& Model();
    const ChartModel& Model() const { return model_; }
    int AddSeries() { return Model().AddSeries(); }
    ChartSeries& Series(int index) { return Model().Series(index); }
    ValueAxis& LeftAxis() { return Model().LeftAxis(); }

    // Paints the whole chart into `area`: on screen, into an image or on a
    // printer.
    void Paint(QPainter& painter, const QRect& area) const;
    // Paints the parts of the chart in `area` that `region` touches; what
    // lies outside it may be left as it was.
    void Paint(QPainter& painter, const QRect& area, const QRegion& region) const;
    ChartGeometry Geometry(const QRect& area, const QPaintDevice* device) const;

    // Room for a plot of two text lines with its margins: titles, labels and
    // legend are left out of a chart this small.
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void PaintParts(QPainter& painter, const QRect& area, const QRegion& region,
                    const ChartGeometry& geometry) const;
    // Once the model has been changed: the repaint of what changed.
    void UpdateChanged();
    // The geometry of the widget's own area for the model as it is.
    const ChartGeometry& WidgetGeometry() const;

    ChartModel model_;
    quint64 revision_ = 0;  // counts the changes of the model
    bool changeChecked_ = true;
    // What is shown: the frame of the last paint of the whole chart, and the
    // model revision whose plot is on screen.
    std::optional<ChartFrame> shownFrame_;
    std::optional<quint64> shownRevision_;
    struct CachedGeometry {
        quint64 revision;
        QSize size;
        ChartGeometry geometry;
    };
    mutable std::optional<CachedGeometry> geometry_;
    mutable TextWidths widths_;
};

}  // namespace platform
