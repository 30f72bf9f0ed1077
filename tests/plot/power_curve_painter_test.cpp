#include "plot/power_curve_painter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <string>

namespace talvane {
namespace {

bool IsCurveColour(QColor c) {
    return c.red() < 60 && c.green() > 80 && c.green() < 150 && c.blue() > 150;
}

// The band's sky blue, half see-through over white.
bool IsBandColour(QColor c) {
    return c.red() > 140 && c.red() < 225 && c.green() > c.red() + 20 && c.blue() > c.green() + 8;
}

PowerCurve Curve(bool simulated, std::vector<PowerCurvePoint> points) {
    PowerCurve curve;
    curve.title = simulated ? "Power of the Bayesian test for a deficit (simulated)"
                            : "Power of the test for a deficit";
    curve.simulated = simulated;
    curve.points = std::move(points);
    return curve;
}

QPoint Pixel(const PowerCurveLayout& layout, double n, double power) {
    return QPoint(static_cast<int>(std::lround(layout.XOfN(n))),
                  static_cast<int>(std::lround(layout.YOfPower(power))));
}

// The PNG has the size asked for, and each point's marker lies where the axes put it: a
// rising curve with powers 0 and 1 at its ends (markers on the box's bottom and top edges,
// over the axis), and one point alone; simulated or not, large and small.
TEST(PaintPowerCurve, MarkersWhereTheAxesPutThem) {
    const std::vector<PowerCurvePoint> rising = {
        {5, 0, 0, 0.03}, {10, 0.35, 0.3, 0.4}, {15, 0.7, 0.64, 0.75}, {20, 1, 0.97, 1}};
    const std::vector<PowerCurvePoint> alone = {{12, 0.42, 0.3, 0.55}};
    for (const QSize size : {QSize(1200, 600), QSize(400, 200)}) {
        for (const bool simulated : {false, true}) {
            for (const auto& points : {rising, alone}) {
                const PowerCurve curve = Curve(simulated, points);
                const QImage image =
                    QImage::fromData(PowerCurvePng(curve, size), "PNG").convertToFormat(
                        QImage::Format_RGB32);
                ASSERT_EQ(image.size(), size);
                const PowerCurveLayout layout =
                    LayoutPowerCurve(curve, QRectF(0, 0, size.width(), size.height()));
                for (const PowerCurvePoint& point : points) {
                    const QPoint at = Pixel(layout, point.n, point.power);
                    EXPECT_TRUE(IsCurveColour(image.pixelColor(at)))
                        << "no marker for n " << point.n << " at " << at.x() << "," << at.y()
                        << ": " << image.pixelColor(at).name().toStdString() << ", "
                        << size.width() << (simulated ? " simulated" : "");
                }
            }
        }
    }
}

// The sample sizes' ticks are whole, evenly spaced by 1, 2 or 5 times a power of ten, a few
// of them, inside the axis, which holds every point; a point alone has a tick either side.
TEST(LayoutPowerCurve, SampleSizeTicksAreWholeAndRound) {
    struct Range {
        std::int32_t first, last;
    };
    for (const Range range : {Range{5, 200}, Range{5, 60}, Range{2, 3}, Range{20, 20},
                              Range{100, 10000}, Range{17, 43}}) {
        const PowerCurve curve = Curve(false, {{range.first, 0.5}, {range.last, 0.9}});
        const PowerCurveLayout layout = LayoutPowerCurve(curve, QRectF(0, 0, 1200, 600));
        const std::vector<double>& ticks = layout.nTicks;
        SCOPED_TRACE(std::to_string(range.first) + " to " + std::to_string(range.last));
        if (range.first == range.last) {
            EXPECT_EQ(ticks, (std::vector<double>{range.first - 1.0, range.first * 1.0,
                                                  range.first + 1.0}));
        }
        EXPECT_LE(layout.nFrom, range.first);
        EXPECT_GE(layout.nTo, range.last);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_LE(ticks.size(), 8u);
        const double step = ticks[1] - ticks[0];
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                    std::fabs(mantissa - 5) < 1e-9)
            << step;
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            EXPECT_EQ(ticks[k], std::round(ticks[k]));
            EXPECT_NEAR(ticks[k], ticks[0] + static_cast<double>(k) * step, 1e-9);
            EXPECT_GE(ticks[k], layout.nFrom);
            EXPECT_LE(ticks[k], layout.nTo);
        }
    }
}

// The simulated curve's band is shaded between the lower and upper ends and behind the line;
// inside the box the closed form's drawing of the same points differs from it nowhere else.
TEST(PaintPowerCurve, BandOnlyWhenSimulatedAndOnlyWhereItLies) {
    const QSize size(1200, 600);
    std::vector<PowerCurvePoint> points;
    for (std::int32_t n = 10; n <= 50; n += 10)
        points.push_back({n, 0.5, 0.42, 0.58});
    const QImage simulated = PowerCurveImage(Curve(true, points), size);
    const QImage closed = PowerCurveImage(Curve(false, points), size);
    const PowerCurveLayout layout =
        LayoutPowerCurve(Curve(true, points), QRectF(0, 0, size.width(), size.height()));

    for (const double n : {12.5, 25.0, 37.5, 47.5}) {
        for (const double power : {0.46, 0.54}) {
            const QPoint at = Pixel(layout, n, power);
            EXPECT_TRUE(IsBandColour(simulated.pixelColor(at)))
                << simulated.pixelColor(at).name().toStdString() << " at n " << n;
            EXPECT_EQ(closed.pixelColor(at), QColor(Qt::white)) << "at n " << n;
        }
        const QPoint onLine = Pixel(layout, n, 0.5);
        EXPECT_TRUE(IsCurveColour(simulated.pixelColor(onLine))) << "the line under the band";
    }

    const QRectF band(QPointF(layout.XOfN(10) - 1.5, layout.YOfPower(0.58) - 1.5),
                      QPointF(layout.XOfN(50) + 1.5, layout.YOfPower(0.42) + 1.5));
    const QRect box = layout.box.toAlignedRect();
    int outside = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (simulated.pixel(x, y) != closed.pixel(x, y) && !band.contains(x, y))
                ++outside;
        }
    }
    EXPECT_EQ(outside, 0) << "pixels changed by the band outside it";
}

// The SVG carries the title, the axes' labels, the 0.80 line's label and the legend of its
// kind of curve only.
TEST(PaintPowerCurve, SvgHoldsTheTexts) {
    const std::string simulatedLegend = "simulated power, with its 95% Monte Carlo interval";
    const std::string closedLegend = "power (closed form)";
    for (const bool simulated : {false, true}) {
        const PowerCurve curve = Curve(simulated, {{5, 0.1, 0.05, 0.2}, {60, 0.85, 0.8, 0.9}});
        const std::string svg = PowerCurveSvg(curve, QSize(1200, 600)).toStdString();
        for (const std::string& text :
             {curve.title, std::string("Control sample size (n)"), std::string(">Power<"),
              std::string(">0.80<"), simulated ? simulatedLegend : closedLegend}) {
            EXPECT_NE(svg.find(text), std::string::npos) << text;
        }
        EXPECT_EQ(svg.find(simulated ? closedLegend : simulatedLegend), std::string::npos);
    }
}

}  // namespace
}  // namespace talvane
