#pragma once
// talvane-cli's --plot: the plot of an analysis written as PNG or SVG.

#include <optional>
#include <string>

#include "plotdata/plot_data.h"
#include "plotdata/power_curve.h"

namespace talvane::cli {

enum class PlotFormat { Png, Svg };

struct PlotRequest {
    PlotFormat format = PlotFormat::Png;
    int width = 1200;
    int height = 600;
};

// The format from the file's extension and the size from "WxH", or why they are refused.
struct PlotRequestReading {
    std::optional<PlotRequest> request;
    std::string error;
};
PlotRequestReading ReadPlotRequest(const std::string& file, const std::string& size);

// The same for a batch's plots, whose format is named ("png" or "svg") instead of taken from a
// file's extension.
PlotRequestReading ReadBatchPlotRequest(const std::string& format, const std::string& size);

// The file extension of a format, with its dot.
const char* PlotExtension(PlotFormat format);

// Makes what drawing needs (an application for text, on Qt's offscreen platform when none is
// set). WritePlot does it itself; a program that draws plots on several threads calls it once
// first, on its main thread.
void PrepareForPlots();

// Draws `plot` and writes it to `file` through the safe replacing writer. Raises FileError
// when the file cannot be written, and std::runtime_error when this program was built without
// the drawing.
void WritePlot(const std::string& file, const PlotRequest& request, const PlotData& plot);

// Draws the power curve into `file` as WritePlot draws a plot. Raises std::runtime_error when
// the drawing cannot be loaded, FileError when the file cannot be written.
void WritePowerPlot(const std::string& file, const PlotRequest& request, const PowerCurve& curve);

// Whether this program can draw plots.
bool PlotsAvailable();

}  // namespace talvane::cli
