#pragma once
// The plot drawing as a module of its own (libtalvane-plot.so), which talvane-cli opens only
// when a plot is asked for: a run without a plot loads no Qt, and starts in a few milliseconds.
// The module and the program are built together from the same sources; the version below
// guards against a module left from another build.

#include <string>

#include "plotdata/plot_data.h"
#include "plotdata/power_curve.h"

namespace talvane {

// No exception crosses between the module and the program: each function returns an empty
// text when it succeeded and otherwise what went wrong. The two may each have a C++ library of
// their own (talvane-cli links its statically), and an exception is best caught by the library
// that raised it.
struct PlotModuleFunctions {
    int version = 0;  // PlotModuleVersion
    // Makes what drawing needs (an application for text, on Qt's offscreen platform when no
    // platform is set), once. A program that draws on several threads calls it first, on its
    // main thread.
    std::string (*prepare)() = nullptr;
    // The plot's PNG (or SVG, when `svg`) bytes at width × height pixels in `bytes`; prepares
    // first when that has not been done.
    std::string (*draw)(const PlotData& plot, bool svg, int width, int height,
                        std::string& bytes) = nullptr;
    // A power curve's PNG (or SVG) bytes, likewise.
    std::string (*drawPower)(const PowerCurve& curve, bool svg, int width, int height,
                             std::string& bytes) = nullptr;
};

inline constexpr int PlotModuleVersion = 3;

// The name of the module's one exported function, which returns its functions.
inline constexpr const char* PlotModuleEntryName = "talvane_plot_module";

}  // namespace talvane

extern "C" const talvane::PlotModuleFunctions* talvane_plot_module();
