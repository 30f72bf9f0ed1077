/*
 * Draws a two-panel plot with QPainter: on the left a density curve over z, its tail shaded beyond
 * the case's line and a band for the effect size's interval; on the right a histogram over 0 to
 * 100 percent with the point estimate and dashed limits. LayoutPlot fixes the panel rectangles and
 * data ranges, the PlotLayout methods turn data values into pixels, and PaintPlot draws everything
 * from that layout. The same painting feeds a raster image, PNG bytes, SVG bytes and a landscape
 * printed page; sizes follow the area through FontPixels, not the device's resolution.
 */
#include "plot/plot_painter.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "plot/plot_style.h"

namespace talvane {

using drawing::Colour;
using drawing::DrawAxes;
using drawing::DrawTextAt;
using drawing::FontPixels;
using drawing::Text;
using drawing::Ticks;

namespace {

// Draws the tail's label beside the case's line on the tail's side, on one line or, when that
// is too wide, broken after its first word; failing both, on the other side of the line, and
// across the line only when it fits nowhere else.
void DrawTailLabel(QPainter& painter, const QRectF& panel, double caseX, bool tailBelow,
                   const QString& label, double font) {
    // Measured in the painter's current font, which PaintPlot has set to the text font before this
    // call.
    const QFontMetricsF metrics(painter.font());
    const double gap = font / 2;
    const double y = panel.top() + 1.2 * font;
    // The left end of a text `width` wide beside the line on one side, if it fits there.
    const auto beside = [&](bool below, double width) -> std::optional<double> {
        const double left = below ? caseX - gap - width : caseX + gap;
        // A left end closer than one gap to either panel edge counts as not fitting.
        if (left < panel.left() + gap || left + width > panel.right() - gap)
            return std::nullopt;
        return left;
    };
    // First choice: the whole label on one line on the tail's side; for a lower tail it ends one
    // gap left of the case's line.
    if (const auto at = beside(tailBelow, metrics.horizontalAdvance(label))) {
        DrawTextAt(painter, QPointF(*at, y), label, Qt::AlignLeft);
        return;
    }
    // blank > 0 needs a word before the first space; a label with no space, or one starting with a
    // space, skips the two-line form.
    const qsizetype blank = label.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        const QString first = label.left(blank);
        const QString rest = label.mid(blank + 1);
        const double width =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(rest));
        if (const auto at = beside(tailBelow, width)) {
            // On the lower side both rows are right-aligned so they end one gap from the case's
            // line; on the upper side they start one gap after it.
            const Qt::Alignment align = tailBelow ? Qt::AlignRight : Qt::AlignLeft;
            const double x = tailBelow ? *at + width : *at;
            DrawTextAt(painter, QPointF(x, y), first, align);
            DrawTextAt(painter, QPointF(x, y + metrics.lineSpacing()), rest, align);
            return;
        }
    }
    const double width = metrics.horizontalAdvance(label);
    if (const auto at = beside(!tailBelow, width)) {
        DrawTextAt(painter, QPointF(*at, y), label, Qt::AlignLeft);
        return;
    }
    // Last resort: pinned one gap inside the panel edge on the tail's side, where it may run
    // across the case's line.
    DrawTextAt(painter, QPointF(tailBelow ? panel.left() + gap : panel.right() - gap - width, y),
               label, Qt::AlignLeft);
}

}  // namespace

double PlotLayout::XOfZ(double z) const {
    // Linear map of z onto the left panel: zFrom at its left edge, zTo at its right; with zFrom
    // −4, zTo 4 and a 400-pixel panel, z 0 lands 200 pixels in.
    return left.left() + (z - zFrom) / (zTo - zFrom) * left.width();
}

double PlotLayout::YOfDensity(double density) const {
    // Density 0 sits on the panel's bottom and densityTop on its top; y grows downward, hence the
    // subtraction.
    return left.bottom() - density / densityTop * left.height();
}

double PlotLayout::XOfPercent(double percent) const {
    // Percent 0 to 100 spans the right panel's full width whatever the data holds.
    return right.left() + percent / 100.0 * right.width();
}

double PlotLayout::YOfCount(double count) const {
    // Count 0 sits on the bottom and countTop on the top, as with the density scale.
    return right.bottom() - count / countTop * right.height();
}

PlotLayout LayoutPlot(const PlotData& plot, const QRectF& area) {
    // Every margin is a multiple of the font size derived from the area, so the layout scales with
    // the picture.
    const double font = FontPixels(area);
    const double top = area.top() + 4.2 * font;
    const double bottom = area.bottom() - 6.5 * font;
    // The area splits in halves; each panel leaves 4.5 font sizes on its left for the axis and 1.5
    // on its right.
    const double half = area.width() / 2;
    const double axisRoom = 4.5 * font;
    PlotLayout layout;
    layout.left = QRectF(QPointF(area.left() + axisRoom, top),
                         QPointF(area.left() + half - 1.5 * font, bottom));
    layout.right = QRectF(QPointF(area.left() + half + axisRoom, top),
                          QPointF(area.right() - 1.5 * font, bottom));
    // With no curve, zFrom, zTo and densityTop keep PlotLayout's defaults.
    if (!plot.curve.empty()) {
        layout.zFrom = plot.curve.front().z;
        layout.zTo = plot.curve.back().z;
        double peak = 0;
        for (const CurvePoint& point : plot.curve)
            peak = std::max(peak, point.density);
        // A quarter of headroom over the highest point: a peak of 0.4 gives a top of 0.5; a curve
        // with no positive density falls back to 1.
        layout.densityTop = peak > 0 ? peak * 1.25 : 1;
    }
    const auto most = std::max_element(plot.counts.begin(), plot.counts.end());
    // The same headroom over the tallest bin: 8 gives 10; no bins, or only empty ones, give 1.
    layout.countTop = most != plot.counts.end() && *most > 0 ? *most * 1.25 : 1;
    return layout;
}

void PaintPlot(QPainter& painter, const QRectF& area, const PlotData& plot) {
    const PlotLayout layout = LayoutPlot(plot, area);
    const double font = FontPixels(area);
    // save and restore bracket the whole painting, so the caller gets its painter state back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    const QFont text = drawing::TextFont(painter.font(), font);
    const QFont title = drawing::TitleFont(painter.font(), font);
    painter.setPen(Qt::black);
    painter.setFont(title);
    DrawTextAt(painter, QPointF(area.center().x(), area.top() + 0.6 * font), Text(plot.title),
               Qt::AlignHCenter | Qt::AlignTop);
    painter.setFont(text);
    DrawTextAt(painter, QPointF(area.center().x(), area.top() + 2.2 * font), Text(plot.inputsLine),
               Qt::AlignHCenter | Qt::AlignTop);

    // Left panel: the curve, its tail beyond the case's line, the line and the band.
    const QRectF& left = layout.left;
    if (!plot.curve.empty()) {
        // The tail: under the curve from the panel's edge to the case's line, on the case's side.
        const double caseX = layout.XOfZ(plot.caseLine.at);
        // The density at the case's z, interpolated between the curve points around it; a case
        // outside the curve leaves 0. With a at z 1.0, density 0.24, b at 1.2, density 0.19 and
        // the case at 1.1, share is 0.5 and the density 0.215.
        double caseDensity = 0;
        for (std::size_t k = 1; k < plot.curve.size(); ++k) {
            const CurvePoint& a = plot.curve[k - 1];
            const CurvePoint& b = plot.curve[k];
            if (a.z <= plot.caseLine.at && plot.caseLine.at <= b.z) {
                const double share = b.z > a.z ? (plot.caseLine.at - a.z) / (b.z - a.z) : 0;
                caseDensity = a.density + share * (b.density - a.density);
                break;
            }
        }
        QPainterPath tail;
        // A lower tail runs from the panel's bottom-left along the points left of the case, then
        // down the case's line; an upper tail mirrors it to the bottom-right. The interpolated
        // point makes the shade meet the curve exactly at the line.
        if (plot.tailBelow) {
            tail.moveTo(left.left(), left.bottom());
            for (const CurvePoint& point : plot.curve) {
                if (point.z < plot.caseLine.at)
                    tail.lineTo(layout.XOfZ(point.z), layout.YOfDensity(point.density));
            }
            tail.lineTo(caseX, layout.YOfDensity(caseDensity));
            tail.lineTo(caseX, left.bottom());
        } else {
            tail.moveTo(caseX, left.bottom());
            tail.lineTo(caseX, layout.YOfDensity(caseDensity));
            for (const CurvePoint& point : plot.curve) {
                if (point.z > plot.caseLine.at)
                    tail.lineTo(layout.XOfZ(point.z), layout.YOfDensity(point.density));
            }
            tail.lineTo(left.right(), left.bottom());
        }
        tail.closeSubpath();
        // The tail is filled before the curve and the case's line so that both are drawn over it.
        painter.fillPath(tail, Colour(PlotTailColour, 150));

        QPainterPath curve;
        for (std::size_t k = 0; k < plot.curve.size(); ++k) {
            const QPointF at(layout.XOfZ(plot.curve[k].z),
                             layout.YOfDensity(plot.curve[k].density));
            if (k == 0)
                curve.moveTo(at);
            else
                curve.lineTo(at);
        }
        // Pen widths grow with the font but keep a minimum, so small pictures still show the
        // lines.
        painter.setPen(QPen(Colour(PlotCurveColour), std::max(1.5, font / 6)));
        painter.drawPath(curve);

        painter.setPen(QPen(Colour(PlotCaseColour), std::max(2.0, font / 5)));
        painter.drawLine(QPointF(caseX, left.top()), QPointF(caseX, left.bottom()));
        painter.setPen(Colour(PlotCaseColour));
        DrawTextAt(painter, QPointF(caseX, left.top() - 0.2 * font), Text(plot.caseLine.label),
                   Qt::AlignHCenter);
        painter.setPen(Qt::black);
        DrawTailLabel(painter, left, caseX, plot.tailBelow, Text(plot.tailLabel), font);

        // The effect size's interval as a band just above the axis.
        const double bandFrom = plot.bandLow ? layout.XOfZ(*plot.bandLow) : left.left();
        const double bandTo = plot.bandHigh ? layout.XOfZ(*plot.bandHigh) : left.right();
        painter.fillRect(QRectF(QPointF(std::max(left.left(), bandFrom), left.bottom() - font / 2),
                                QPointF(std::min(left.right(), bandTo), left.bottom())),
                         Colour(PlotBandColour, 220));
        DrawTextAt(painter, QPointF(left.center().x(), left.bottom() + 3.4 * font),
                   Text(plot.effectSizeName + " " + plot.bandLabel),
                   Qt::AlignHCenter | Qt::AlignTop);
    }
    // The density side is drawn with an empty tick set; only the mapping is passed.
    DrawAxes(
        painter, left, Ticks(layout.zFrom, layout.zTo), [&](double z) { return layout.XOfZ(z); },
        {}, [&](double d) { return layout.YOfDensity(d); }, Text(plot.zAxisLabel), font);

    // Right panel: the histogram, the point estimate and the limits.
    const QRectF& right = layout.right;
    painter.setPen(Qt::NoPen);
    for (std::size_t b = 0; b < plot.counts.size(); ++b) {
        // Bin b spans b to b + 1 bin widths in percent: with binWidth 5, bin 3 covers 15 to 20
        // percent.
        const double from = layout.XOfPercent(static_cast<double>(b) * plot.binWidth);
        const double to = layout.XOfPercent(static_cast<double>(b + 1) * plot.binWidth);
        const double y = layout.YOfCount(static_cast<double>(plot.counts[b]));
        painter.fillRect(QRectF(QPointF(from, y), QPointF(to, right.bottom())),
                         QColor(0x99, 0x99, 0x99));
    }
    painter.setPen(QPen(Colour(PlotCaseColour), std::max(2.0, font / 5)));
    const double estimateX = layout.XOfPercent(plot.pointEstimate.at);
    painter.drawLine(QPointF(estimateX, right.top()), QPointF(estimateX, right.bottom()));
    painter.setPen(Colour(PlotCaseColour));
    DrawTextAt(painter, QPointF(right.right() - font / 2, right.top() + 0.2 * font),
               Text(plot.pointEstimate.label), Qt::AlignRight | Qt::AlignTop);
    // Limit labels stack under the estimate's label, 1.2 font sizes apart and right-aligned near
    // the panel's right.
    for (std::size_t i = 0; i < plot.limits.size(); ++i) {
        const double x = layout.XOfPercent(plot.limits[i].at);
        painter.setPen(QPen(Qt::black, std::max(1.5, font / 7), Qt::DashLine));
        painter.drawLine(QPointF(x, right.top()), QPointF(x, right.bottom()));
        painter.setPen(Qt::black);
        DrawTextAt(painter,
                   QPointF(right.right() - font / 2,
                           right.top() + (1.4 + 1.2 * static_cast<double>(i)) * font),
                   Text(plot.limits[i].label), Qt::AlignRight | Qt::AlignTop);
    }
    DrawAxes(
        painter, right, Ticks(0, 100), [&](double p) { return layout.XOfPercent(p); },
        Ticks(0, layout.countTop), [&](double c) { return layout.YOfCount(c); },
        Text(plot.percentAxisLabel), font);
    painter.restore();
}

QImage PlotImage(const PlotData& plot, QSize size) {
    // Format_RGB32 has no alpha, and the image is filled white before painting.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPlot(painter, QRectF(QPointF(0, 0), QSizeF(size)), plot);
    painter.end();
    return image;
}

QByteArray PlotPng(const PlotData& plot, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded into a buffer over `bytes`, which therefore holds the PNG file's
    // content.
    PlotImage(plot, size).save(&buffer, "PNG");
    return bytes;
}

QByteArray PlotSvg(const PlotData& plot, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // A view box of the same size keeps one SVG unit to one pixel of the painting.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(Text(plot.title));
    QPainter painter(&generator);
    PaintPlot(painter, QRectF(QPointF(0, 0), QSizeF(size)), plot);
    // Ending the painter lets the generator finish writing the document into the buffer before the
    // bytes are returned.
    painter.end();
    return bytes;
}

}  // namespace talvane

namespace talvane {

void PrintPlot(QPagedPaintDevice& device, const PlotData& plot) {
    // The orientation is set before the job begins, since the paint rectangle read next depends on
    // it.
    device.setPageOrientation(QPageLayout::Landscape);
    const QRectF page = device.pageLayout().paintRect(QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The print job could not be started");
    // One unit a point: the plot's text size follows the page, not the printer's resolution.
    const double pointsToDevice = device.logicalDpiX() / 72.0;
    painter.scale(pointsToDevice, pointsToDevice);
    // The plot is at most half as tall as it is wide: a 780 × 540-point area gives 780 × 390.
    const double height = std::min(page.height(), page.width() / 2);
    PaintPlot(painter, QRectF(0, 0, page.width(), height), plot);
    painter.end();
}

}  // namespace talvane
