#pragma once
// The plot drawing as a module of its own (libtalvane-plot.so), which talvane-cli opens only
// when a plot is asked for: a run without a plot loads no Qt, and starts in a few milliseconds.
// The module and the program are built together from the same sources; the version below
// guards against a module left from another build.

#include <string>

#include "plotdata/plot_data.h"
#include "plotdata/power_curve.h"

namespace talvane {

struct PlotModuleFunctions {
    int version = 0;  // PlotModuleVersion
    // Makes what drawing needs (an application for text, on Qt's offscreen platform when no
    // platform is set), once. A program that draws on several threads calls it first, on its
    // main thread.
    void (*prepare)() = nullptr;
    // The plot's PNG (or SVG, when `svg`) bytes at width × height pixels; prepares first when
    // that has not been done.
    std::string (*draw)(const PlotData& plot, bool svg, int width, int height) = nullptr;
    // A power curve's PNG (or SVG) bytes, likewise.
    std::string (*drawPower)(const PowerCurve& curve, bool svg, int width, int height) = nullptr;
};

inline constexpr int PlotModuleVersion = 2;

// The name of the module's one exported function, which returns its functions.
inline constexpr const char* PlotModuleEntryName = "talvane_plot_module";

}  // namespace talvane

extern "C" const talvane::PlotModuleFunctions* talvane_plot_module();
