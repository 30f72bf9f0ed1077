#pragma once
// The plot of an analysis (plotdata/plot_data.h) and a power curve (plotdata/power_curve.h) as
// JSON, for the page's script to draw: every number and every label text as the core made them.

#include <string>

#include "plotdata/plot_data.h"
#include "plotdata/power_curve.h"

namespace talvane::web {

// One JSON object with PlotData's fields under the same names: "curve" as [z, density] pairs,
// the markers as {"at", "label"}, an open end of the band as null. Doubles are written so that
// they read back to the same bits.
std::string PlotJson(const PlotData& plot);

// A power curve (plotdata/power_curve.h) as one JSON object: "title", "simulated" and "points"
// as [n, power, lower, upper] (the 95% interval's ends, 0 for a closed form).
std::string PowerCurveJson(const PowerCurve& curve);

}  // namespace talvane::web
