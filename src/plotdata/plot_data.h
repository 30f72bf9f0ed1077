#pragma once
// The numbers of the plot of one analysis, computed without any drawing: the curves, the
// histogram, where each line goes and the text of every label. A drawing layer only maps
// them to the page.
//
// Left panel, "where the case stands": the distribution of a control's difference on the
// effect-size scale, the posterior predictive distribution. It is the average over the draws
// of a unit normal centred at Z-DCC − tᵢ (tᵢ the draw's statistic), so its tail beyond the
// case's line (at Z-DCC) is the point estimate. The effect size's interval is a band on the
// axis.
//
// Right panel, "how sure we are": the histogram of the draws' percentages in the case's
// direction (folded as the limits are), with the point estimate and the limits marked.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/read_inputs.h"

namespace talvane {

struct CurvePoint {
    double z = 0;        // on the effect-size scale
    double density = 0;  // of a control's difference there
};

// A vertical line with its label.
struct PlotMarker {
    double at = 0;
    std::string label;
};

struct PlotData {
    std::string title;       // names the test
    std::string inputsLine;  // the control statistics, n and the case's scores, on one line

    // Left panel.
    std::vector<CurvePoint> curve;  // ascending z, evenly spaced
    PlotMarker caseLine;            // at Z-DCC: "Z-DCC = 0.745"
    bool tailBelow = true;          // the shaded tail lies below the case's line
    double tailPercent = 0;         // the curve's area in that tail, in percent
    std::string tailLabel;          // "23.247% of controls more extreme"
    // The effect size's interval of the chosen kind; a one-sided kind leaves one end open.
    std::optional<double> bandLow, bandHigh;
    std::string bandLabel;  // "95% interval 0.298 to 1.215"
    std::string zAxisLabel;
    // The effect size's name before the band's label: Z-DCC, or Z-DCCC for the controls at the
    // case's covariate values.
    std::string effectSizeName = "Z-DCC";

    // Right panel.
    double binWidth = 0;               // percent
    std::vector<std::int64_t> counts;  // bins over [0, 100], the last closed on the right
    PlotMarker pointEstimate;          // "point estimate 23.247%"
    std::vector<PlotMarker> limits;    // the chosen limits: "95% lower limit 11.218%", ...
    std::string percentAxisLabel;
};

// How many points the curve has and how many bins the histogram.
inline constexpr int PlotCurvePoints = 401;
inline constexpr int PlotHistogramBins = 50;

// The plot of an analysis from its result, its draws' statistics and its draws (both in draw
// order, as the trace keeps them), the choices it was made with, the inputs as the report
// lists them, and the decimal separator of the report. Every labelled number is the report's
// number, formatted by the report's rule.
PlotData MakePlotData(const AnalysisResult& result, std::span<const double> statistics,
                      std::span<const double> draws, TestKind testKind, LimitsKind limitsKind,
                      const std::vector<InputEntry>& inputs, char decimalSeparator);

// The plot of an analysis of the controls at the case's values of the covariates
// `covariateNames` ("age, education"): the z axis says what the curve is conditioned on, and
// the effect size is named Z-DCCC on the case's line and before the band. Without covariates
// (an empty text) the plot stays as it is.
void NameCovariates(PlotData& plot, std::string_view covariateNames);

}  // namespace talvane
