#pragma once
// The plot of an analysis (plotdata/plot_data.h) as JSON, for the page's script to draw: every
// number and every label text as the core made them.

#include <string>

#include "plotdata/plot_data.h"

namespace talvane::web {

// One JSON object with PlotData's fields under the same names: "curve" as [z, density] pairs,
// the markers as {"at", "label"}, an open end of the band as null. Doubles are written so that
// they read back to the same bits.
std::string PlotJson(const PlotData& plot);

}  // namespace talvane::web
