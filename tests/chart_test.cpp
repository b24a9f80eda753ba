/*
 * Tests the chart code with GoogleTest at three levels: the helpers that turn series into strokes,
 * values into y positions and ranges into ticks; the model and geometry that lay out title, axis,
 * labels, legend and plot for an area and paint device; and painting and PDF output. Most tests
 * build series through Fill or the FillMonth and FillDay helpers, ask Chart::Geometry for the
 * layout, then compare rectangles with each other. Expected strokes are written as (index, value)
 * pairs and mapped through the same ChartScale the code under test uses, so only the shape of each
 * stroke is checked, not the scale arithmetic. Painting is checked on QImage pixels, and printing
 * by the PDF's header, size and page box.
 */
#include "platform/chart.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <optional>

#include "platform/chart_print.h"
#include "platform/core/errors.h"

using platform::Chart;
using platform::ChartScale;
using platform::ChartSeries;
using platform::ValueRange;

namespace {

using Values = std::vector<std::optional<double>>;
// A point of a drawn line as (point index, value): corners of stairs too.
using IndexPoint = std::pair<int, double>;
using Line = std::vector<IndexPoint>;

// Rebuilds the series from empty; an empty optional becomes a null point, which the strokes treat
// as a gap in the line.
void Fill(ChartSeries& series, const Values& values) {
    series.Clear();
    for (const auto& value : values) {
        if (value) {
            series.AddPoint(*value);
        } else {
            series.AddNull();
        }
    }
}

// Maps each (index, value) pair through the scale, so expected strokes compare exactly with the
// QPolygonF the code builds, whatever the scale's rounding.
QPolygonF Polyline(const Line& line, const ChartScale& scale) {
    QPolygonF points;
    for (const auto& [index, value] : line) {
        points << QPointF(scale.X(index), scale.Y(value));
    }
    return points;
}

// A 100 by 100 plot with 10 slots and values 0..10: each slot is 10 wide, and the cases below can
// stay written as plain index/value pairs.
const ChartScale kScale(QRectF(0, 0, 100, 100), 10, {0.0, 10.0});

struct StrokeCase {
    const char* name;
    Values values;
    bool stairs;
    bool inverted;
    // One polyline per expected stroke, in drawing order; an empty list means nothing is drawn.
    std::vector<Line> lines;
};

TEST(ChartLines, NullPointsBreakTheLineAndStairsShapeTheSteps) {
    const auto null = std::nullopt;
    // In "stairs", values 1 and 2 give (0,1) across to (1,1), then up to (1,2); the inverted form
    // first rises at index 0 to (0,2), then runs across to (1,2). A point with no real neighbour
    // on either side gives no stroke at all.
    const std::vector<StrokeCase> cases = {
        {"plain",
         {1, 2, null, 3, 4, 5},
         false,
         false,
         {{{0, 1}, {1, 2}}, {{3, 3}, {4, 4}, {5, 5}}}},
        {"lone points draw nothing", {null, 1, null, 2, null}, false, false, {}},
        {"all null", {null, null, null}, true, false, {}},
        {"stairs: across, then up",
         {1, 2, null, 3, 4},
         true,
         false,
         {{{0, 1}, {1, 1}, {1, 2}}, {{3, 3}, {4, 3}, {4, 4}}}},
        {"inverted stairs: up, then across",
         {1, 2, 3},
         true,
         true,
         {{{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}}},
        {"inverted without stairs is plain", {1, 2, 3}, false, true, {{{0, 1}, {1, 2}, {2, 3}}}},
    };
    for (const StrokeCase& c : cases) {
        ChartSeries series(Qt::red);
        Fill(series, c.values);
        series.SetStairs(c.stairs);
        series.SetInvertedStairs(c.inverted);
        const auto strokes = platform::SeriesStrokes(series, kScale);
        // A count mismatch ends the whole test here, so the loop below never reads past either
        // list.
        ASSERT_EQ(strokes.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_EQ(strokes[i].points, Polyline(c.lines[i], kScale)) << c.name << " line " << i;
            EXPECT_EQ(strokes[i].color, QColor(Qt::red)) << c.name;
        }
    }
}

TEST(ChartLines, EachPointColoursTheSegmentLeadingToIt) {
    ChartSeries series(Qt::black);
    series.AddPoint(1, QString(), Qt::blue);  // leads nowhere: its colour is unused
    series.AddPoint(2, QString(), Qt::red);
    series.AddPoint(3, QString(), Qt::red);
    series.AddPoint(4, QString(), Qt::green);
    series.AddPoint(5);  // no own colour: the series colour
    series.AddNull(QString(), Qt::yellow);
    series.AddPoint(6, QString(), Qt::green);
    series.AddPoint(7, QString(), Qt::green);

    series.SetColorEachPoint(true);
    const auto coloured = platform::SeriesStrokes(series, kScale);
    // Segment 0→1 takes red from point 1 and 1→2 red from point 2, so they join into one red
    // stroke; 2→3 is green from point 3; 3→4 falls back to the series' black, as point 4 has no
    // colour; the null at 5 breaks the line and its yellow never shows; 6→7 is green. Strokes of
    // different colours share the point where they meet.
    const std::vector<std::pair<QColor, Line>> expected = {
        {Qt::red, {{0, 1}, {1, 2}, {2, 3}}},
        {Qt::green, {{2, 3}, {3, 4}}},
        {Qt::black, {{3, 4}, {4, 5}}},
        {Qt::green, {{6, 6}, {7, 7}}},
    };
    ASSERT_EQ(coloured.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(coloured[i].color, expected[i].first) << "line " << i;
        EXPECT_EQ(coloured[i].points, Polyline(expected[i].second, kScale)) << "line " << i;
    }

    series.SetColorEachPoint(false);
    // With per-point colours off, the same data gives one black stroke over indices 0..4 and one
    // after the null.
    const auto plain = platform::SeriesStrokes(series, kScale);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].color, QColor(Qt::black));
    EXPECT_EQ(plain[0].points.size(), 5);
    EXPECT_EQ(plain[1].color, QColor(Qt::black));
}

QImage PaintedImage(const Chart& chart, QSize size) {
    // The gray fill shows which pixels the chart leaves unpainted; the painter is ended before the
    // image is copied out.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    chart.Paint(painter, image.rect());
    painter.end();
    return image;
}

TEST(ChartPainting, TheLineStopsAtANullPoint) {
    Chart chart;
    const int s = chart.AddSeries();
    // A null at index 2, a fixed range 0..10 and a 3-pixel red line, so a row through value 5
    // meets the line wherever it is drawn.
    Fill(chart.Series(s), {5, 5, std::nullopt, 5, 5});
    chart.Series(s).SetColor(Qt::red);
    chart.Series(s).SetLineWidth(3);
    chart.LeftAxis().SetAutomatic(false);
    chart.LeftAxis().SetRange(0, 10);

    const QImage image = PaintedImage(chart, {400, 300});
    const ChartScale scale = chart.Geometry(image.rect(), &image).Scale();
    // The floor of the line's y lies inside its 3-pixel width; each sample sits midway between two
    // neighbouring slots, so both gaps around the null must not be red.
    const int y = static_cast<int>(std::floor(scale.Y(5)));
    auto between = [&](int a, int b) {
        return image.pixelColor(static_cast<int>((scale.X(a) + scale.X(b)) / 2), y);
    };
    EXPECT_EQ(between(0, 1), QColor(Qt::red));
    EXPECT_EQ(between(3, 4), QColor(Qt::red));
    EXPECT_NE(between(1, 2), QColor(Qt::red));
    EXPECT_NE(between(2, 3), QColor(Qt::red));
    // The image was filled gray, so a white corner pixel shows the chart painted its background
    // over the whole area.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white)) << "the whole area is painted";
}

struct AxisCase {
    double minimum;
    double maximum;
};

// The windows bring the axis to 0/0 and then set one end after the other:
// each end may be set first exactly when it does not cross the other.
TEST(ChartAxis, EndsNeverCrossWhicheverIsSetFirst) {
    const std::vector<AxisCase> cases = {{-30, -10}, {10, 30}, {-5, 20}, {0, 0}, {-7, 0}};
    for (const AxisCase& c : cases) {
        for (const bool minimumFirst : {true, false}) {
            platform::ValueAxis axis;
            axis.SetRange(0, 0);
            // From 0/0 a minimum set first crosses only when it is above 0, a maximum set first
            // only when it is below 0. For -30..-10, maximum first throws at -10; minimum first
            // sets -30, then -10.
            const bool firstCrosses = minimumFirst ? c.minimum > 0 : c.maximum < 0;
            auto setFirst = [&] {
                minimumFirst ? axis.SetMinimum(c.minimum) : axis.SetMaximum(c.maximum);
            };
            const auto what = testing::Message()
                              << c.minimum << ".." << c.maximum
                              << (minimumFirst ? " minimum" : " maximum") << " first";
            if (firstCrosses) {
                // A rejected end leaves both ends at 0.
                EXPECT_THROW(setFirst(), platform::Error) << what;
                EXPECT_EQ(axis.Minimum(), 0) << what;
                EXPECT_EQ(axis.Maximum(), 0) << what;
                continue;
            }
            EXPECT_NO_THROW(setFirst()) << what;
            EXPECT_NO_THROW(minimumFirst ? axis.SetMaximum(c.maximum) : axis.SetMinimum(c.minimum))
                << what;
            EXPECT_EQ(axis.Minimum(), c.minimum) << what;
            EXPECT_EQ(axis.Maximum(), c.maximum) << what;
        }
    }
    platform::ValueAxis axis;
    EXPECT_THROW(axis.SetRange(2, 1), platform::Error);
    // The message of the rejected minimum must name both the asked value and the maximum it would
    // cross.
    try {
        axis.SetRange(0, 10);
        axis.SetMinimum(11);
        FAIL() << "a minimum above the maximum was taken";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("11"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("10"))) << e.text().toStdString();
    }
}

TEST(ChartAxis, AutomaticRangeComesFromTheValuesOnly) {
    platform::ChartModel model;
    // With no series the shown range falls back to 0..1.
    EXPECT_EQ(model.ShownRange(), (ValueRange{0, 1})) << "no series";
    Fill(model.Series(model.AddSeries()), {std::nullopt, 4, -2.5});
    Fill(model.Series(model.AddSeries()), {std::nullopt, std::nullopt, 7, std::nullopt});
    Fill(model.Series(model.AddSeries()), {std::nullopt, std::nullopt});
    // Null points are skipped and the all-null third series adds nothing: the range is the lowest
    // and highest real values, -2.5 and 7.
    EXPECT_EQ(model.ShownRange(), (ValueRange{-2.5, 7}));

    model.LeftAxis().SetAutomatic(false);
    model.LeftAxis().SetRange(-100, -50);
    // In manual mode the set range is used even though it covers none of the values.
    EXPECT_EQ(model.ShownRange(), (ValueRange{-100, -50}));

    for (int i = 0; i < model.SeriesCount(); ++i) {
        Fill(model.Series(i), {std::nullopt});
    }
    model.LeftAxis().SetAutomatic(true);
    // Back in automatic mode with only null points, the range falls back to 0..1 as for no series.
    EXPECT_EQ(model.ShownRange(), (ValueRange{0, 1})) << "only null points";
}

struct ScaleCase {
    ValueRange range;
    int minimumOffset;
    int maximumOffset;
    double value;
    double y;
};

TEST(ChartAxis, ValuesMapBetweenTheOffsets) {
    // Plot from y = 10 to y = 140.
    const std::vector<ScaleCase> cases = {
        {{0, 100}, 0, 0, 0, 140},    {{0, 100}, 0, 0, 100, 10},  {{0, 100}, 10, 20, 0, 130},
        {{0, 100}, 10, 20, 100, 30}, {{0, 100}, 10, 20, 50, 80}, {{-40, -20}, 0, 0, -30, 75},
        {{0, 0}, 0, 0, 0, 75},       {{-5, -5}, 10, 10, -5, 75},
    };
    for (const ScaleCase& c : cases) {
        // The plot spans y 10..140. With offsets 10 and 20 the minimum sits 10 above the bottom
        // (130) and the maximum 20 below the top (30), so 50 maps halfway, to 80. Ranges of zero
        // height, with or without offsets, put their value in the middle, at 75.
        const ChartScale scale(QRectF(0, 10, 200, 130), 4, c.range, c.minimumOffset,
                               c.maximumOffset);
        EXPECT_DOUBLE_EQ(scale.Y(c.value), c.y)
            << c.range.minimum << ".." << c.range.maximum << " at " << c.value;
    }
    // Four slots over 200 pixels are 50 wide each; X gives a slot's centre, 25 for slot 0 and 175
    // for slot 3.
    const ChartScale scale(QRectF(0, 10, 200, 130), 4, {0, 1});
    EXPECT_EQ(scale.X(0), 25);
    EXPECT_EQ(scale.X(3), 175);
}

struct TickCase {
    ValueRange range;
    int maxCount;
    std::vector<double> ticks;
};

TEST(ChartAxis, TicksAreRoundStepsInsideTheRange) {
    // Ticks are multiples of one round step that lie inside the range, at most maxCount of them;
    // e.g. -250..1300 with at most 4 gets a step of 500, giving 0, 500 and 1000, while the ends
    // -250 and 1300 themselves get no tick.
    const std::vector<TickCase> cases = {
        {{0, 10}, 5, {0, 2, 4, 6, 8, 10}},
        {{-7.5, -2}, 5, {-6, -4, -2}},
        {{0, 1}, 4, {0, 0.5, 1}},
        {{0.1, 0.95}, 8, {0.2, 0.4, 0.6, 0.8}},
        {{-250, 1300}, 4, {0, 500, 1000}},
        {{-12, 37}, 10, {-10, -5, 0, 5, 10, 15, 20, 25, 30, 35}},
        {{0, 0}, 4, {0}},  // no data: the one value 0
    };
    for (const TickCase& c : cases) {
        const auto ticks = platform::ChooseAxisTicks(c.range, c.maxCount);
        ASSERT_EQ(ticks.values.size(), c.ticks.size())
            << c.range.minimum << ".." << c.range.maximum;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_NEAR(ticks.values[i], c.ticks[i], 1e-9);
        }
    }
    // Tick text shows as many decimals as the step needs, in the current locale: one for a step of
    // 0.5, none for 500.
    EXPECT_EQ(platform::ChooseAxisTicks({0, 1}, 4).Text(0.5), QLocale().toString(0.5, 'f', 1));
    EXPECT_EQ(platform::ChooseAxisTicks({0, 1000}, 4).Text(500), QStringLiteral("500"));
}

TEST(ChartModel, SeriesAreAddressedByIndex) {
    platform::ChartModel model;
    for (int i = 0; i < 6; ++i) {
        // Indices are handed out in order from 0.
        EXPECT_EQ(model.AddSeries(), i);
    }
    ChartSeries& fifth = model.Series(5);
    model.AddSeries();
    // A reference taken before AddSeries must stay valid, so series never move when more are
    // added.
    EXPECT_EQ(&fifth, &model.Series(5)) << "adding a series keeps the others in place";
    // Index 7 is past the seven series (0..6) and -1 is below them; both throw rather than return.
    EXPECT_THROW(model.Series(7), platform::Error);
    EXPECT_THROW(model.Series(-1), platform::Error);

    ChartSeries& series = model.Series(0);
    series.AddPoint(1.5, QStringLiteral("01"), Qt::blue);
    series.AddNull(QStringLiteral("02"), Qt::green);
    EXPECT_EQ(series.PointCount(), 2);
    EXPECT_EQ(series.Point(0).value, 1.5);
    EXPECT_EQ(series.Point(0).color, QColor(Qt::blue));
    // A null point keeps its label and colour; only its value is missing.
    EXPECT_TRUE(series.Point(1).IsNull());
    EXPECT_EQ(series.Point(1).label, QStringLiteral("02"));
    EXPECT_THROW(series.Point(2), platform::Error);

    // Without a formatter the mark text is the plain number; a formatter replaces it and nullptr
    // restores the default.
    EXPECT_EQ(series.MarkText(1.25), QStringLiteral("1.25"));
    series.SetMarkFormatter([](double v) { return QStringLiteral("%1 МВт").arg(v * 2); });
    EXPECT_EQ(series.MarkText(1.25), QStringLiteral("2.5 МВт"));
    series.SetMarkFormatter(nullptr);
    EXPECT_EQ(series.MarkText(1.25), QStringLiteral("1.25"));
}

// The windows label the hours on a series of null points only.
TEST(ChartLabels, LabelsComeFromAnySeriesAlsoFromNullPoints) {
    platform::ChartModel model;
    Fill(model.Series(model.AddSeries()), {1, 2, 3, 4});
    model.Series(0).AddPoint(5, QStringLiteral("own"));
    const int labels = model.AddSeries();
    for (const char* text : {"01", "", "03"}) {
        model.Series(labels).AddNull(QString::fromLatin1(text));
    }
    // The slot count is that of the longest series, five here from series 0.
    EXPECT_EQ(model.SlotCount(), 5);
    // Slots 0 and 2 take their text from the null-only label series, slot 4 from series 0's own
    // label, and slots where no series has text stay empty.
    const QStringList expected = {"01", "", "03", "", "own"};
    for (int i = 0; i < model.SlotCount(); ++i) {
        EXPECT_EQ(model.Label(i), expected[i]) << i;
    }
    // A slot past every series gives an empty label rather than throwing.
    EXPECT_EQ(model.Label(99), QString());
}

TEST(ChartLabels, CrowdedLabelsAreSkippedSoTheyDoNotOverprint) {
    struct Case {
        int points;
        int width;
    };
    // From a slot much wider than a label (24 points over 1000 pixels) to many slots per label
    // (744 over 300).
    for (const Case c : {Case{24, 1000}, Case{744, 1000}, Case{744, 300}, Case{31, 120}}) {
        Chart chart;
        const int labels = chart.AddSeries();
        for (int i = 0; i < c.points; ++i) {
            chart.Series(labels).AddNull(QStringLiteral("%1.12 %2").arg(i / 24 + 1).arg(i % 24));
        }
        QImage device(1, 1, QImage::Format_ARGB32);
        const auto geometry = chart.Geometry(QRect(0, 0, c.width, 600), &device);
        const auto& shown = geometry.LabelIndices();
        // The labels are drawn turned, so the room each needs along the axis is the font's line
        // height.
        const double thickness = QFontMetricsF(chart.font(), &device).height();
        ASSERT_FALSE(shown.empty());
        // The first label is always shown, whatever the crowding.
        EXPECT_EQ(shown.front(), 0);
        const double slot = geometry.Scale().SlotWidth();
        for (size_t i = 1; i < shown.size(); ++i) {
            // The gap between neighbouring shown labels, in pixels: at least one label thickness
            // so they do not overprint, and below thickness + 2 + one slot, so the label taken is
            // the first one that fits with its 2-pixel margin.
            const double apart = (shown[i] - shown[i - 1]) * slot;
            EXPECT_GE(apart, thickness) << c.points << " points, label " << i;
            EXPECT_LT(apart, thickness + 2 + slot) << "the next label that fits is drawn";
        }
        // When one slot already holds a label and its margin, no label may be skipped.
        if (slot >= thickness + 2) {
            EXPECT_EQ(shown.size(), static_cast<size_t>(c.points)) << "room for every label";
        }
    }
}

TEST(ChartLegend, ShowsOnlyItsSeriesInOrderAfterASymbol) {
    Chart chart;
    for (const char* title : {"План", "Факт", "Коридор", "Метки"}) {
        chart.Series(chart.AddSeries()).SetTitle(QString::fromUtf8(title));
    }
    chart.Series(2).SetShownInLegend(false);
    // Series 2 is hidden from the legend, so it lists 0, 1 and 3 in their own order.
    EXPECT_EQ(chart.Model().LegendSeries(), (std::vector<int>{0, 1, 3}));

    QImage device(1, 1, QImage::Format_ARGB32);
    const QRect area(0, 0, 800, 500);
    const auto geometry = chart.Geometry(area, &device);
    const auto& legend = geometry.Legend();
    ASSERT_EQ(legend.size(), 3u);
    double previousRight = -1;
    for (size_t i = 0; i < legend.size(); ++i) {
        EXPECT_EQ(legend[i].series, chart.Model().LegendSeries()[i]);
        // Each entry starts right of the previous entry's text, its text after the symbol's width,
        // all below the plot and inside the area.
        EXPECT_GT(legend[i].symbolStart.x(), previousRight);
        EXPECT_GE(legend[i].textRect.left(),
                  legend[i].symbolStart.x() + platform::kLegendSymbolWidth);
        EXPECT_GT(legend[i].symbolStart.y(), geometry.Plot().bottom()) << "below the plot";
        EXPECT_TRUE(QRectF(area).contains(legend[i].textRect));
        previousRight = legend[i].textRect.right();
    }
}

TEST(ChartTitle, EachVisibleLineTakesRoomAboveThePlot) {
    Chart chart;
    chart.AddSeries();
    QImage device(1, 1, QImage::Format_ARGB32);
    const QRect area(0, 0, 600, 400);
    // Recomputes the layout on each call, so each reading reflects the title as set just before.
    auto plotTop = [&] { return chart.Geometry(area, &device).Plot().top(); };

    const double untitled = plotTop();
    chart.Model().SetTitle({QStringLiteral("Фидеры 1-4")});
    const double oneLine = plotTop();
    chart.Model().SetTitle({QStringLiteral("Фидеры 1-4"), QStringLiteral("14.12.2026")});
    const double twoLines = plotTop();
    chart.Model().SetTitleVisible(false);
    // Hiding the title keeps its lines; only the room it takes goes away.
    EXPECT_EQ(chart.Model().Title().size(), 2);
    EXPECT_LT(untitled, oneLine);
    EXPECT_LT(oneLine, twoLines);
    EXPECT_EQ(plotTop(), untitled) << "a hidden title takes no room";
}

// A month view: 744 hours in six series with every kind of drawing on; the
// values of another `phase` take the same range.
Chart& FillMonth(Chart& chart, double phase = 0) {
    for (int s = 0; s < 6; ++s) {
        chart.AddSeries();
    }
    for (int i = 0; i < 744; ++i) {
        // The phase shifts only the sine, so each series keeps the same bounds for any phase.
        const double plan = 100 + 40 * std::sin(i / 12.0 + phase);
        chart.Series(0).AddPoint(plan, QString(), Qt::darkGreen);
        chart.Series(1).AddPoint(plan * 1.1);
        chart.Series(2).AddPoint(plan * 0.9);
        // Every 50th point from index 7 is null, breaking series 3's line; its other points
        // alternate red and blue by index.
        if (i % 50 == 7) {
            chart.Series(3).AddNull();
        } else {
            chart.Series(3).AddPoint(plan + 15 * std::cos(i / 3.0), QString(),
                                     i % 2 ? Qt::red : Qt::blue);
        }
        // Series 4 is all null and series 5 carries only the labels; both are kept out of the
        // legend below.
        chart.Series(4).AddNull();
        chart.Series(5).AddNull(QStringLiteral("%1.12 %2:00").arg(i / 24 + 1).arg(i % 24));
    }
    chart.Series(0).SetStairs(true);
    chart.Series(2).SetStairs(true);
    chart.Series(2).SetInvertedStairs(true);
    chart.Series(1).SetPenStyle(Qt::DotLine);
    chart.Series(3).SetColorEachPoint(true);
    chart.Series(3).SetMarksVisible(true);
    chart.Series(3).SetLineWidth(2);
    chart.Series(4).SetShownInLegend(false);
    chart.Series(5).SetShownInLegend(false);
    chart.LeftAxis().SetTitle(QStringLiteral("кВт·ч"));
    chart.LeftAxis().SetMaximumOffset(20);
    chart.Model().SetTitle({QStringLiteral("Потребление за декабрь")});
    return chart;
}

TEST(ChartPainting, AMonthOfSixSeriesPaints) {
    Chart chart;
    FillMonth(chart);
    const QImage image = PaintedImage(chart, {1600, 900});
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            red += image.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
        }
    }
    // Series 3 colours each point and half of them red, so a painted month must show a good number
    // of red pixels.
    EXPECT_GT(red, 100);

    chart.LeftAxis().SetAutomatic(false);
    chart.LeftAxis().SetRange(0, 0);
    PaintedImage(chart, {1600, 900});  // a zero-height range must not divide by zero
    PaintedImage(chart, {30, 20});     // nor an area too small for the parts
}

// While a chart's title, axis, labels and legend stay as they are, its plot
// alone is repainted: the plot painted over the picture from before the
// change gives, pixel for pixel, the chart painted whole, at any size.
TEST(ChartPainting, ThePlotRepaintedOverAnUnchangedFrameGivesTheWholePaint) {
    for (const QSize size :
         {QSize(1272, 811), QSize(1208, 783), QSize(1001, 555), QSize(700, 433), QSize(333, 277)}) {
        const auto what = testing::Message() << size.width() << "x" << size.height();
        const QRect area(QPoint(0, 0), size);
        Chart chart;
        auto fill = [&chart](double phase) {
            // Resets the model so FillMonth starts from no series; the fixed range 70..130 keeps
            // the axis, and so the frame, the same for any phase.
            chart.Model() = platform::ChartModel();
            FillMonth(chart, phase);
            chart.Series(3).SetMarksVisible(false);
            // The lines leave the range: they run to the plot's edges.
            chart.LeftAxis().SetAutomatic(false);
            chart.LeftAxis().SetRange(70, 130);
        };
        fill(0);
        QImage before(size, QImage::Format_RGB32);
        QPainter painter(&before);
        chart.Paint(painter, area);
        painter.end();
        // The frame records what around the plot a data change could alter; equal frames are the
        // condition for repainting the plot alone.
        const platform::ChartFrame frame =
            platform::FrameOf(chart.Model(), chart.Geometry(area, &before));

        fill(0.5);
        const platform::ChartGeometry geometry = chart.Geometry(area, &before);
        // If the frame changed with the data, repainting only the plot would not be valid and the
        // comparison below would mean nothing.
        ASSERT_EQ(platform::FrameOf(chart.Model(), geometry), frame) << what;
        QImage whole(size, QImage::Format_RGB32);
        painter.begin(&whole);
        chart.Paint(painter, area);
        painter.end();
        // The new data must change the picture, else the comparison below would pass whatever was
        // painted.
        ASSERT_NE(whole, before) << what;

        // As a paint event of the plot's rectangle paints it.
        QImage repainted = before;
        const QRegion plot(platform::PlotRepaintRect(geometry));
        painter.begin(&repainted);
        painter.setClipRegion(plot);
        chart.Paint(painter, area, plot);
        painter.end();
        // QImage equality compares every pixel, so the plot-only paint must match the whole paint
        // exactly.
        EXPECT_TRUE(repainted == whole) << what;
    }
}

TEST(ChartPrinting, FileNamesHoldNoForbiddenCharacters) {
    const QDateTime at(QDate(2026, 12, 14), QTime(9, 5, 7));
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Фидеры 1-4"), QStringLiteral("Фидеры 1-4 2026-12-14 09-05-07.pdf")},
        {QStringLiteral("ТП 5/6: \"план\" <*?>|\\"),
         QStringLiteral("ТП 5_6_ _план_ ______ 2026-12-14 09-05-07.pdf")},
        {QStringLiteral(" конец. "), QStringLiteral("конец 2026-12-14 09-05-07.pdf")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a_b_c 2026-12-14 09-05-07.pdf")},
        {QString(), QStringLiteral("График 2026-12-14 09-05-07.pdf")},
        {QStringLiteral("../.."), QStringLiteral(".._ 2026-12-14 09-05-07.pdf")},
    };
    for (const auto& [title, name] : cases) {
        EXPECT_EQ(platform::ChartPdfFileName(title, at), name) << title.toStdString();
    }
}

QByteArray FileStart(const QString& path, qint64 size) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, which fails the checks below instead of
    // stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

TEST(ChartPrinting, WithoutAPrinterTheChartGoesToALandscapePdf) {
    // With a default printer the chart would be printed rather than saved as PDF, so the test runs
    // only without one.
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "a default printer is configured; the test would print on it";
    }
    QTemporaryDir dir;
    Chart chart;
    FillMonth(chart);
    chart.Model().SetTitle({QStringLiteral("ТП 5/6"), QStringLiteral("декабрь")});
    // The folder does not exist yet, so PrintChart must create it, nested levels included.
    const QString folder = dir.filePath(QStringLiteral("new/Квадрол"));
    QString path;
    QString error;
    ASSERT_TRUE(platform::PrintChart(chart, &path, &error, folder)) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("ТП 5_6 ")));
    const QByteArray pdf = FileStart(path, 10 * 1024 * 1024);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_LT(pdf.size(), 1024 * 1024) << "vector output, not a picture of the page";
    // The MediaBox holds the page width and height in points; landscape means the first is the
    // larger.
    const auto box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                         .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble()) << "landscape";

    // A plain file standing where the folder should be makes creating the folder fail.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A leftover value in path must be cleared on failure, and the error must name the blocked
    // path.
    path = QStringLiteral("stale");
    EXPECT_FALSE(platform::PrintChart(chart, &path, &error, blocker.fileName()));
    EXPECT_TRUE(error.contains(blocker.fileName())) << error.toStdString();
    EXPECT_TRUE(path.isEmpty());
}

}  // namespace

namespace {

// A chart as an indicator window fills it: title, axis title, a legend of
// five entries and a day of labelled hours.
void FillDay(Chart& chart) {
    for (int s = 0; s < 6; ++s) {
        chart.AddSeries();
    }
    const QStringList titles = {QString(),
                                QStringLiteral("Планово-почасовой объем"),
                                QStringLiteral("-2%"),
                                QStringLiteral("+2%"),
                                QStringLiteral("Объем регулируемого договора"),
                                QStringLiteral("Объем фактического потребления")};
    // Series 0 has no title and is hidden from the legend, leaving five entries.
    for (int s = 0; s < 6; ++s) {
        chart.Series(s).SetTitle(titles[s]);
    }
    chart.Series(0).SetShownInLegend(false);
    for (int h = 0; h < 24; ++h) {
        chart.Series(0).AddPoint(3000 + 100 * h);
        chart.Series(1).AddPoint(3100 + 90 * h);
        // Each label names an hour by its start and end, zero-padded; the last wraps to 00 through
        // % 24, giving "23-00".
        chart.Series(5).AddNull(QStringLiteral("%1-%2")
                                    .arg(h, 2, 10, QLatin1Char('0'))
                                    .arg((h + 1) % 24, 2, 10, QLatin1Char('0')));
    }
    chart.LeftAxis().SetTitle(QStringLiteral("Мощность, КВт"));
    chart.Model().SetTitle({QStringLiteral("Северный район: потребление")});
}

}  // namespace

// Windows of any size show their parts side by side, never one over another:
// what does not fit is left out (labels first, then legend, then title), and
// the turned axis title is shortened to the plot's height.
TEST(ChartLayout, PartsNeverOverlapAtAnySize) {
    Chart chart;
    FillDay(chart);
    QImage device(1, 1, QImage::Format_ARGB32);
    const QFontMetricsF metrics(chart.font(), &device);
    for (const QSize size :
         {QSize(1270, 600), QSize(1270, 300), QSize(1270, 150), QSize(1270, 90), QSize(1270, 40),
          QSize(640, 120), QSize(300, 200), QSize(120, 300), QSize(60, 60)}) {
        const QRect area(QPoint(0, 0), size);
        const platform::ChartGeometry g = chart.Geometry(area, &device);
        const auto what = testing::Message() << size.width() << "x" << size.height();
        // Whatever the size, some plot remains, at least one pixel high.
        EXPECT_GE(g.Plot().height(), 1) << what;
        EXPECT_LE(g.TitleRect().bottom(), g.Plot().top()) << what;
        // The widest shown label's text: turned labels hang that far below the plot, and the
        // legend must start beneath them.
        double labelBand = 0;
        for (const int index : g.LabelIndices()) {
            labelBand = std::max(labelBand, metrics.horizontalAdvance(chart.Model().Label(index)));
        }
        for (const platform::LegendItem& item : g.Legend()) {
            EXPECT_GE(item.textRect.top(), g.Plot().bottom() + labelBand) << what;
            EXPECT_LE(item.textRect.bottom(), area.bottom() + 1) << what;
        }
        if (!g.AxisTitleText().isEmpty()) {
            // The turned axis title runs along the plot's height, so its width must fit within it,
            // and it sits left of the plot.
            EXPECT_LE(metrics.horizontalAdvance(g.AxisTitleText()), g.Plot().height() + 1) << what;
            EXPECT_LE(g.AxisTitleRect().right(), g.Plot().left()) << what;
        }
    }
    // A tall chart has room for everything, the axis title whole.
    const platform::ChartGeometry tall = chart.Geometry(QRect(0, 0, 1270, 600), &device);
    EXPECT_EQ(tall.AxisTitleText(), QStringLiteral("Мощность, КВт"));
    EXPECT_FALSE(tall.LabelIndices().empty());
    EXPECT_EQ(tall.Legend().size(), 5u);
    EXPECT_GT(tall.TitleRect().height(), 0);
    // A strip keeps a plot, and drops the turned labels before the legend.
    for (int height = 600; height > 20; height -= 5) {
        // Shrinking in 5-pixel steps: while a legend is kept the plot keeps at least two lines of
        // height, and labels are never kept once the legend is gone, since labels are dropped
        // first.
        const platform::ChartGeometry g = chart.Geometry(QRect(0, 0, 1270, height), &device);
        if (!g.Legend().empty()) {
            EXPECT_GE(g.Plot().height(), 2 * metrics.lineSpacing()) << height;
        }
        EXPECT_FALSE(g.LabelIndices().size() > 0 && g.Legend().empty()) << height;
    }
}

TEST(ChartAxis, OneValueRangeHasOneTickInTheMiddle) {
    Chart chart;
    chart.AddSeries();
    chart.LeftAxis().SetAutomatic(false);
    chart.LeftAxis().SetRange(0, 0);
    chart.LeftAxis().SetMinimumOffset(5);
    chart.LeftAxis().SetMaximumOffset(5);
    QImage device(1, 1, QImage::Format_ARGB32);
    const platform::ChartGeometry g = chart.Geometry(QRect(0, 0, 400, 300), &device);
    // The zero-height range 0..0 gets the single tick 0, placed at the plot's centre within half a
    // pixel, the equal offsets notwithstanding.
    EXPECT_EQ(g.Ticks().values, std::vector<double>{0.0});
    EXPECT_NEAR(g.Scale().Y(0), g.Plot().center().y(), 0.5);
}

TEST(ChartValues, NonFiniteValuesNeverReachTheScale) {
    ChartSeries series;
    series.AddPoint(std::numeric_limits<double>::infinity(), QStringLiteral("a"));
    series.AddPoint(std::nan(""), QStringLiteral("b"));
    series.AddPoint(1.0, QStringLiteral("c"));
    // Infinite and NaN values are stored as null points with their labels, so they never reach
    // range or scale arithmetic.
    EXPECT_TRUE(series.Point(0).IsNull());
    EXPECT_TRUE(series.Point(1).IsNull());
    EXPECT_EQ(series.Point(1).label, QStringLiteral("b"));
    EXPECT_EQ(series.Point(2).value, 1.0);

    platform::ValueAxis axis;
    EXPECT_THROW(axis.SetMaximum(std::numeric_limits<double>::infinity()), platform::Error);
    EXPECT_THROW(axis.SetMinimum(-std::numeric_limits<double>::infinity()), platform::Error);
    EXPECT_THROW(axis.SetRange(0, std::nan("")), platform::Error);
    // The rejected calls leave the axis at its default 0.
    EXPECT_EQ(axis.Maximum(), 0.0);

    // The largest finite values still paint, and at once.
    Chart chart;
    chart.AddSeries();
    // The span from -1.7e308 to 1.7e308 exceeds the largest double; the test requires only that
    // painting returns.
    chart.Series(0).AddPoint(1.7e308);
    chart.Series(0).AddPoint(-1.7e308);
    chart.Series(0).AddPoint(1.7e308);
    QImage image(800, 400, QImage::Format_ARGB32);
    QPainter painter(&image);
    chart.Paint(painter, image.rect());
}
