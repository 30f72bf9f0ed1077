#pragma once
// The program's fonts. The windows were drawn for "Courier New", "System" and
// "MS Sans Serif"; where those are not installed the metric-compatible Liberation fonts
// stand in for them.

#include <QFont>

namespace talvane {

// "Courier New" (else Liberation Mono) at the given height in pixels.
QFont CourierNewPixels(int pixelSize);

// "Courier New" (else Liberation Mono) at the given size in points.
QFont CourierNewPoints(qreal pointSize);

// The sans-serif face that stands for "System" and "MS Sans Serif", at a height in pixels.
QFont SansPixels(int pixelSize, bool bold = false);

}  // namespace talvane
