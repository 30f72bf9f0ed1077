#pragma once
// Draws the plot of an analysis (plotdata/plot_data.h) with QPainter on any paint device: an
// image for PNG, an SVG generator, a printer. The numbers all come from PlotData; this only
// places them.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>

#include "plotdata/plot_data.h"

class QPagedPaintDevice;
class QPainter;

namespace talvane {

// Where the two panels and their axes lie in a drawing area, and how values map to it.
struct PlotLayout {
    QRectF left;                // the left panel's plotting rectangle (inside its axes)
    QRectF right;               // the right panel's
    double zFrom = 0, zTo = 1;  // the left panel's horizontal range
    double densityTop = 1;      // the left panel's vertical range, from 0
    double countTop = 1;        // the right panel's vertical range, from 0

    double XOfZ(double z) const;
    double YOfDensity(double density) const;
    double XOfPercent(double percent) const;
    double YOfCount(double count) const;
};

PlotLayout LayoutPlot(const PlotData& plot, const QRectF& area);

// Draws the whole plot, title and inputs line included, in `area`.
void PaintPlot(QPainter& painter, const QRectF& area, const PlotData& plot);

// The plot as an image of `size` pixels, and as PNG or SVG bytes.
QImage PlotImage(const PlotData& plot, QSize size);
QByteArray PlotPng(const PlotData& plot, QSize size);
QByteArray PlotSvg(const PlotData& plot, QSize size);

// Prints the plot on one landscape page of `device`, as wide as the printable area and half as
// high, measured in points, so that its text is at least 10 points on an A4 or Letter page.
// The print job begins and ends within the call. Raises std::runtime_error when the device
// cannot start the job.
void PrintPlot(QPagedPaintDevice& device, const PlotData& plot);

// The colours, told apart by colour-blind readers and in greyscale print (Okabe and Ito).
inline constexpr unsigned PlotCurveColour = 0x0072B2;  // blue
inline constexpr unsigned PlotTailColour = 0xE69F00;   // orange
inline constexpr unsigned PlotCaseColour = 0xD55E00;   // vermillion
inline constexpr unsigned PlotBandColour = 0x56B4E9;   // sky blue

}  // namespace talvane
