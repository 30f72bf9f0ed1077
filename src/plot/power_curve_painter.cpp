#include "plot/power_curve_painter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "plot/plot_painter.h"
#include "plot/plot_style.h"

namespace talvane {

using drawing::Colour;
using drawing::DrawTextAt;
using drawing::FontPixels;
using drawing::Text;

namespace {

constexpr double kConventionalPower = 0.8;
constexpr unsigned kGridColour = 0xDDDDDD;

double Clamped(double power) {
    return std::clamp(power, 0.0, 1.0);
}

// `font` made smaller, when needed, for `text` to be at most `width` wide.
QFont FittedTo(QFont font, const QString& text, double width) {
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide > width && width > 0) {
        const int pixels = std::max(
            6, static_cast<int>(std::floor(font.pixelSize() * width / wide)));
        font.setPixelSize(pixels);
    }
    return font;
}

// The legend's sample: the band (when simulated) behind a stretch of the line with a marker,
// `width` wide with its left end at `left` and its middle at `y`.
void DrawLegendSample(QPainter& painter, double left, double y, double width, bool simulated,
                      double font, double lineWidth, double marker) {
    if (simulated) {
        painter.fillRect(QRectF(left, y - 0.45 * font, width, 0.9 * font),
                         Colour(PlotBandColour, 110));
    }
    painter.setPen(QPen(Colour(PlotCurveColour), lineWidth));
    painter.drawLine(QPointF(left, y), QPointF(left + width, y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour(PlotCurveColour));
    painter.drawEllipse(QPointF(left + width / 2, y), marker, marker);
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

double PowerCurveLayout::XOfN(double n) const {
    return box.left() + (n - nFrom) / (nTo - nFrom) * box.width();
}

double PowerCurveLayout::YOfPower(double power) const {
    return box.bottom() - power * box.height();
}

PowerCurveLayout LayoutPowerCurve(const PowerCurve& curve, const QRectF& area) {
    const double font = FontPixels(area);
    PowerCurveLayout layout;
    // Room for the power's tick values and the rotated "Power" on the left, "0.80" on the
    // right, the title and the legend above and the sample sizes and their label below.
    layout.box = QRectF(QPointF(area.left() + 4.5 * font, area.top() + 4.5 * font),
                        QPointF(area.right() - 3.2 * font, area.bottom() - 3.6 * font));
    double first = 0, last = 10;
    if (!curve.points.empty()) {
        first = curve.points.front().n;
        last = curve.points.back().n;
    }
    // The end points' markers clear of the box's sides, and no tick in its corners around a
    // point alone.
    const double margin = first == last ? 1.5 : std::max(0.5, 0.03 * (last - first));
    layout.nFrom = std::max(0.0, first - margin);
    layout.nTo = last + margin;
    layout.nTicks = drawing::Ticks(layout.nFrom, layout.nTo, 6, 1);
    return layout;
}

void PaintPowerCurve(QPainter& painter, const QRectF& area, const PowerCurve& curve) {
    const PowerCurveLayout layout = LayoutPowerCurve(curve, area);
    const QRectF& box = layout.box;
    const double font = FontPixels(area);
    const double lineWidth = std::max(1.5, font / 6);
    const double marker = std::max(2.5, font / 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    const QFont text = drawing::TextFont(painter.font(), font);
    const double textWidth = area.width() - 2 * font;

    painter.setPen(Qt::black);
    const QString title = Text(curve.title);
    painter.setFont(FittedTo(drawing::TitleFont(painter.font(), font), title, textWidth));
    DrawTextAt(painter, QPointF(area.center().x(), area.top() + 0.6 * font), title,
               Qt::AlignHCenter | Qt::AlignTop);

    // The legend, centred under the title: the sample, then what it shows.
    const QString legend = curve.simulated
                               ? QStringLiteral("simulated power, with its 95% Monte Carlo interval")
                               : QStringLiteral("power (closed form)");
    const double sampleWidth = 2.4 * font;
    painter.setFont(FittedTo(text, legend, textWidth - sampleWidth - 0.6 * font));
    const double legendWidth =
        sampleWidth + 0.6 * font + QFontMetricsF(painter.font()).horizontalAdvance(legend);
    const double legendLeft = area.center().x() - legendWidth / 2;
    const double legendY = area.top() + 3.0 * font;
    DrawLegendSample(painter, legendLeft, legendY, sampleWidth, curve.simulated, font, lineWidth,
                     marker);
    painter.setPen(Qt::black);
    DrawTextAt(painter, QPointF(legendLeft + sampleWidth + 0.6 * font, legendY), legend,
               Qt::AlignLeft | Qt::AlignVCenter);
    painter.setFont(text);

    // The grid, under everything in the box.
    painter.setPen(QPen(Colour(kGridColour), std::max(1.0, font / 14)));
    std::vector<double> powerTicks;
    for (int k = 0; k <= 5; ++k)
        powerTicks.push_back(0.2 * k);
    for (const double p : powerTicks) {
        const double y = layout.YOfPower(p);
        painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }

    const auto at = [&](double n, double power) {
        return QPointF(layout.XOfN(n), layout.YOfPower(Clamped(power)));
    };
    const std::vector<PowerCurvePoint>& points = curve.points;
    // The 95% band: between the upper ends left to right and the lower ends back; a bar as wide
    // as a marker for one point alone.
    if (curve.simulated && !points.empty()) {
        QPainterPath band;
        if (points.size() == 1) {
            const QPointF upper = at(points[0].n, points[0].upper);
            const QPointF lower = at(points[0].n, points[0].lower);
            band.addRect(QRectF(QPointF(upper.x() - 2 * marker, upper.y()),
                                QPointF(lower.x() + 2 * marker, lower.y())));
        } else {
            band.moveTo(at(points[0].n, points[0].upper));
            for (std::size_t k = 1; k < points.size(); ++k)
                band.lineTo(at(points[k].n, points[k].upper));
            for (std::size_t k = points.size(); k-- > 0;)
                band.lineTo(at(points[k].n, points[k].lower));
            band.closeSubpath();
        }
        painter.fillPath(band, Colour(PlotBandColour, 110));
    }

    // The conventional 0.80, dashed across the box and named beyond its right end.
    const double conventionalY = layout.YOfPower(kConventionalPower);
    painter.setPen(QPen(Qt::black, std::max(1.5, font / 7), Qt::DashLine));
    painter.drawLine(QPointF(box.left(), conventionalY), QPointF(box.right(), conventionalY));
    painter.setPen(Qt::black);
    DrawTextAt(painter, QPointF(box.right() + 0.4 * font, conventionalY), QStringLiteral("0.80"),
               Qt::AlignLeft | Qt::AlignVCenter);

    // The axes before the curve, so that markers at power 0 lie on the axis, not under it.
    drawing::DrawAxes(
        painter, box, layout.nTicks, [&](double n) { return layout.XOfN(n); }, {},
        [&](double p) { return layout.YOfPower(p); }, QStringLiteral("Control sample size (n)"),
        font);
    for (const double p : powerTicks) {
        const double y = layout.YOfPower(p);
        painter.drawLine(QPointF(box.left() - font / 3, y), QPointF(box.left(), y));
        DrawTextAt(painter, QPointF(box.left() - font / 2, y), QString::number(p, 'f', 1),
                   Qt::AlignRight | Qt::AlignVCenter);
    }
    painter.save();
    painter.translate(area.left() + 1.4 * font, box.center().y());
    painter.rotate(-90);
    DrawTextAt(painter, QPointF(0, 0), QStringLiteral("Power"), Qt::AlignHCenter | Qt::AlignVCenter);
    painter.restore();

    if (!points.empty()) {
        QPainterPath line;
        line.moveTo(at(points[0].n, points[0].power));
        for (std::size_t k = 1; k < points.size(); ++k)
            line.lineTo(at(points[k].n, points[k].power));
        painter.setPen(QPen(Colour(PlotCurveColour), lineWidth));
        painter.drawPath(line);
        // Markers no wider than a third of the points' spacing, so that a dense curve stays
        // a line instead of a row of beads.
        double spacing = box.width();
        for (std::size_t k = 1; k < points.size(); ++k)
            spacing = std::min(spacing, layout.XOfN(points[k].n) - layout.XOfN(points[k - 1].n));
        const double radius = std::min(marker, spacing / 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colour(PlotCurveColour));
        for (const PowerCurvePoint& point : points)
            painter.drawEllipse(at(point.n, point.power), radius, radius);
        painter.setBrush(Qt::NoBrush);
    }
    painter.restore();
}

QImage PowerCurveImage(const PowerCurve& curve, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPowerCurve(painter, QRectF(QPointF(0, 0), QSizeF(size)), curve);
    painter.end();
    return image;
}

QByteArray PowerCurvePng(const PowerCurve& curve, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PowerCurveImage(curve, size).save(&buffer, "PNG");
    return bytes;
}

QByteArray PowerCurveSvg(const PowerCurve& curve, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(Text(curve.title));
    QPainter painter(&generator);
    PaintPowerCurve(painter, QRectF(QPointF(0, 0), QSizeF(size)), curve);
    painter.end();
    return bytes;
}

}  // namespace talvane
