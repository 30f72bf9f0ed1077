#pragma once
// Draws a power curve (plotdata/power_curve.h) with QPainter: the power at each control sample
// size as a line with a marker at each point, over the shaded 95% Monte Carlo band when the
// powers were simulated, with the conventional 0.80 marked. Same fonts, colours and axes as the
// analysis's plot (plot/plot_painter.h).

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <vector>

#include "plotdata/power_curve.h"

class QPainter;

namespace talvane {

// Where the curve's box lies in a drawing area, and how sample sizes and powers map to it.
struct PowerCurveLayout {
    QRectF box;                 // the plotting rectangle, inside the axes
    double nFrom = 0, nTo = 1;  // the horizontal range, a little wider than the points'
    std::vector<double> nTicks;  // whole, round sample sizes inside it

    double XOfN(double n) const;
    double YOfPower(double power) const;  // 0 at the box's bottom, 1 at its top
};

PowerCurveLayout LayoutPowerCurve(const PowerCurve& curve, const QRectF& area);

// Draws the whole curve, title and legend included, in `area`.
void PaintPowerCurve(QPainter& painter, const QRectF& area, const PowerCurve& curve);

// The curve as an image of `size` pixels, and as PNG or SVG bytes.
QImage PowerCurveImage(const PowerCurve& curve, QSize size);
QByteArray PowerCurvePng(const PowerCurve& curve, QSize size);
QByteArray PowerCurveSvg(const PowerCurve& curve, QSize size);

}  // namespace talvane
