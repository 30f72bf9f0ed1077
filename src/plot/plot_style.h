#pragma once
// What the plots share, so that they look like one program's: the text's font and sizes, the
// round ticks, text placed by an anchor, and the axes with their ticks.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace talvane::drawing {

QColor Colour(unsigned rgb, int alpha = 255);

QString Text(const std::string& text);

// About `about` round steps (1, 2 or 5 times a power of ten, and not under `smallestStep`)
// over [from, to]: the ticks inside it.
std::vector<double> Ticks(double from, double to, double about = 5, double smallestStep = 0);

QString TickText(double value);

// The text's size in pixels for a plot drawn in `area`.
double FontPixels(const QRectF& area);

// The plot's text font at `font` pixels, and its title's (bold, 1.3 times as large), both
// derived from `base`.
QFont TextFont(const QFont& base, double font);
QFont TitleFont(const QFont& base, double font);

// Draws `text` with its anchor at `at`: left, centred or right of it, and its baseline on it
// or it at its top or middle.
void DrawTextAt(QPainter& painter, const QPointF& at, const QString& text, Qt::Alignment align);

// The axes along the bottom and left of `box`, their ticks with their values, and `xLabel`
// centred under the bottom axis.
void DrawAxes(QPainter& painter, const QRectF& box, const std::vector<double>& xTicks,
              const std::function<double(double)>& xOf, const std::vector<double>& yTicks,
              const std::function<double(double)>& yOf, const QString& xLabel, double font);

}  // namespace talvane::drawing
