/*
 * Implements the shared drawing helpers: colour and text conversion, round tick placement, font
 * sizes derived from the drawing area, anchored text and the bottom-and-left axes. DrawAxes builds
 * on TickText and DrawTextAt, and every length it uses scales with the font pixels the caller
 * passes, so passing the value FontPixels gives for the same area keeps lines, gaps and labels in
 * proportion.
 */
#include "plot/plot_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace talvane::drawing {

QColor Colour(unsigned rgb, int alpha) {
    QColor colour = QColor::fromRgb(static_cast<QRgb>(rgb));
    colour.setAlpha(alpha);
    return colour;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::vector<double> Ticks(double from, double to, double about, double smallestStep) {
    const double span = to - from;
    // A zero, negative or NaN span gives the single tick `from`.
    if (!(span > 0))
        return {from};
    // Worked example: from 0 to 23 with about 5 gives raw 4.6 and magnitude 1; the factors try 1
    // and 2, stop at 5, and the ticks are 0, 5, 10, 15 and 20.
    const double raw = std::max(span / about, smallestStep);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw)
            break;
    }
    std::vector<double> ticks;
    // The tiny tolerance keeps a tick that lands on `to` despite rounding in the repeated
    // additions.
    for (double t = std::ceil(from / step) * step; t <= to + step * 1e-9; t += step)
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

QString TickText(double value) {
    return QString::number(value, 'g', 6);
}

double FontPixels(const QRectF& area) {
    // At least 10 pixels; an area 840 pixels high gives 20.
    return std::max(10.0, area.height() / 42.0);
}

QFont TextFont(const QFont& base, double font) {
    QFont text = base;
    text.setFamily(QStringLiteral("Liberation Sans"));
    text.setPixelSize(static_cast<int>(std::lround(font)));
    return text;
}

QFont TitleFont(const QFont& base, double font) {
    QFont title = TextFont(base, font);
    title.setBold(true);
    title.setPixelSize(static_cast<int>(std::lround(font * 1.3)));
    return title;
}

void DrawTextAt(QPainter& painter, const QPointF& at, const QString& text, Qt::Alignment align) {
    // drawText puts the baseline at the point, so the anchor is turned into a baseline position
    // from the text's advance width, ascent and descent.
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(text);
    double x = at.x();
    if (align & Qt::AlignHCenter)
        x -= width / 2;
    else if (align & Qt::AlignRight)
        x -= width;
    double y = at.y();
    if (align & Qt::AlignVCenter)
        y += metrics.ascent() / 2 - metrics.descent() / 2;
    else if (align & Qt::AlignTop)
        y += metrics.ascent();
    painter.drawText(QPointF(x, y), text);
}

void DrawAxes(QPainter& painter, const QRectF& box, const std::vector<double>& xTicks,
              const std::function<double(double)>& xOf, const std::vector<double>& yTicks,
              const std::function<double(double)>& yOf, const QString& xLabel, double font) {
    // Line width, tick length and label gaps all scale with `font`, with the pen at least 1 pixel
    // wide.
    painter.setPen(QPen(Qt::black, std::max(1.0, font / 12)));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.bottomLeft(), box.topLeft());
    for (const double t : xTicks) {
        const double x = xOf(t);
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x, box.bottom() + font / 3));
        DrawTextAt(painter, QPointF(x, box.bottom() + font / 2), TickText(t),
                   Qt::AlignHCenter | Qt::AlignTop);
    }
    for (const double t : yTicks) {
        const double y = yOf(t);
        painter.drawLine(QPointF(box.left() - font / 3, y), QPointF(box.left(), y));
        DrawTextAt(painter, QPointF(box.left() - font / 2, y), TickText(t),
                   Qt::AlignRight | Qt::AlignVCenter);
    }
    DrawTextAt(painter, QPointF(box.center().x(), box.bottom() + 1.8 * font), xLabel,
               Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace talvane::drawing
