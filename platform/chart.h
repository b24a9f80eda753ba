#pragma once

#include <QWidget>
#include <vector>

#include "platform/core/chart_model.h"

class QFont;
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

// Where each part of a chart goes inside an area, for a font on a device.
class ChartGeometry {
  public:
    ChartGeometry(const ChartModel& model, const QRectF& area, const QFont& font,
                  const QPaintDevice* device);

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

// Line chart of the indicator windows: the series share the x positions by
// point index, the value axis is at the left, the legend at the bottom.
class Chart : public QWidget {
    Q_OBJECT
  public:
    explicit Chart(QWidget* parent = nullptr);

    // The non-const accessors schedule a repaint.
    ChartModel& Model();
    const ChartModel& Model() const { return model_; }
    int AddSeries() { return Model().AddSeries(); }
    ChartSeries& Series(int index) { return Model().Series(index); }
    ValueAxis& LeftAxis() { return Model().LeftAxis(); }

    // Paints the whole chart into `area`: on screen, into an image or on a
    // printer.
    void Paint(QPainter& painter, const QRect& area) const;
    ChartGeometry Geometry(const QRect& area, const QPaintDevice* device) const;

    // Room for a plot of two text lines with its margins: titles, labels and
    // legend are left out of a chart this small.
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ChartModel model_;
};

}  // namespace platform
