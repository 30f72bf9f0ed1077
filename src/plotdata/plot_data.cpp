/*
 * Turns an analysis result and its draws into PlotData, the numbers and label text the painters
 * place. MakePlotData builds the left panel by summing unit normals over binned centres Z-DCC −
 * tᵢ, finds the tail area beyond the case's line and sets the interval band by the limits kind,
 * then counts the draws' percentages into the right panel's histogram and labels the point
 * estimate and limits. NameCovariates must run after MakePlotData, since it edits labels that
 * function writes.
 */
#include "plotdata/plot_data.h"

#include <algorithm>
#include <cmath>

#include "analysis/summarize_draws.h"
#include "extended/extended_real.h"
#include "validation/number_format.h"

namespace talvane {

namespace {

// The curve's centres are gathered in bins this wide before the normals are added up.
constexpr double kCentreBinWidth = 0.01;
// The curve runs this far beyond the middle 99.8% of the centres and the case's line.
constexpr double kCurveMargin = 4.0;
// A unit normal this far from its centre adds nothing a drawing can show.
constexpr double kNormalReach = 10.0;

// The standard normal density; the constant is 1/√(2π).
double NormalDensity(double x) {
    return 0.3989422804014327 * std::exp(-0.5 * x * x);
}

double NormalCdf(double x) {
    // The standard normal distribution function, via erfc so that far-left tails keep their
    // relative precision.
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// The draw as a percentage in the case's direction, as the limits are made: times 100 in
// extended precision, stored as a double, mirrored when the result is folded.
double PercentInCaseDirection(double draw, bool folded) {
    const double percent = static_cast<double>(static_cast<ExtendedReal>(draw) * 100.0_ext);
    // A draw of 0.2345 gives 23.45, or 76.55 when folded.
    return folded ? static_cast<double>(100.0_ext - percent) : percent;
}

std::string Number(double value, char separator) {
    return FormatFixed(value, 1, 3, separator);
}

std::string InputsLine(const std::vector<InputEntry>& inputs) {
    // Missing entries become empty text, so fewer than eight inputs still give a whole line in the
    // fixed order.
    const auto text = [&inputs](std::size_t i) {
        return i < inputs.size() ? inputs[i].text : std::string();
    };
    return "Controls: mean X " + text(0) + ", SD X " + text(1) + ", mean Y " + text(2) + ", SD Y " +
           text(3) + ", r " + text(4) + ", n " + text(5) + "; case: X " + text(6) + ", Y " +
           text(7);
}

// The value of rank `rank` (from 0) of a copy of `values`.
double RankValue(std::vector<double> values, std::size_t rank) {
    // nth_element only partly orders the copy; `rank` must be below the size, which the callers
    // keep for any non-empty input.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank),
                     values.end());
    return values[rank];
}

}  // namespace

PlotData MakePlotData(const AnalysisResult& result, std::span<const double> statistics,
                      std::span<const double> draws, TestKind testKind, LimitsKind limitsKind,
                      const std::vector<InputEntry>& inputs, char decimalSeparator) {
    PlotData plot;
    plot.title = testKind == TestKind::Standardized ? "Bayesian standardized difference test"
                                                    : "Bayesian unstandardized difference test";
    plot.inputsLine = InputsLine(inputs);
    const double z = result.ZDcc;
    const std::string percentText = FormatFixed(result.PointEstimate, 1, 3, decimalSeparator) + "%";

    // Left panel: the centres Z-DCC − tᵢ, gathered in narrow bins.
    std::vector<double> centres(statistics.size());
    for (std::size_t i = 0; i < statistics.size(); ++i)
        centres[i] = z - statistics[i];
    if (!centres.empty()) {
        const auto [lowest, highest] = std::minmax_element(centres.begin(), centres.end());
        const double first = *lowest;
        // Bins start at the lowest centre; centres spanning 2.005 give floor(200.5) + 1 = 201
        // bins. The count is capped at a million, and the min below sends any centre beyond the
        // cap into the last bin.
        const std::size_t binCount = static_cast<std::size_t>(
            std::min(1e6, std::floor((*highest - first) / kCentreBinWidth) + 1.0));
        std::vector<double> weights(binCount, 0.0);
        for (const double c : centres) {
            const auto bin =
                std::min(binCount - 1, static_cast<std::size_t>((c - first) / kCentreBinWidth));
            weights[bin] += 1.0;
        }
        // Each draw weighs 1/n, so the shares add to 1 and the curve's area is 1.
        const double each = 1.0 / static_cast<double>(centres.size());
        std::vector<std::pair<double, double>> bins;  // centre of the bin, its share
        for (std::size_t b = 0; b < binCount; ++b) {
            // Only occupied bins are kept, so the density sum runs over them alone.
            if (weights[b] > 0)
                bins.emplace_back(first + (static_cast<double>(b) + 0.5) * kCentreBinWidth,
                                  weights[b] * each);
        }

        const std::size_t n = centres.size();
        // The 0.1% ranks from each end (ranks 10 and 9989 for 10000 centres) drop outliers, and
        // the range always includes the case's line.
        const double from = std::min(RankValue(centres, n / 1000), z) - kCurveMargin;
        const double to = std::max(RankValue(centres, n - 1 - n / 1000), z) + kCurveMargin;
        plot.curve.resize(PlotCurvePoints);
        for (int k = 0; k < PlotCurvePoints; ++k) {
            // k = 0 gives `from` and the last point gives `to`, evenly spaced.
            const double at = from + (to - from) * k / (PlotCurvePoints - 1);
            double density = 0;
            for (const auto& [centre, share] : bins) {
                if (std::fabs(at - centre) < kNormalReach)
                    density += share * NormalDensity(at - centre);
            }
            plot.curve[static_cast<std::size_t>(k)] = {at, density};
        }

        // The tail in the case's direction: below the line unless the result was folded.
        plot.tailBelow = !result.Folded;
        double below = 0;
        for (const auto& [centre, share] : bins)
            below += share * NormalCdf(z - centre);
        // A folded result takes the complement, the mass above the line.
        plot.tailPercent = 100.0 * (plot.tailBelow ? below : 1.0 - below);
    }
    plot.caseLine = {z, "Z-DCC = " + Number(z, decimalSeparator)};
    plot.tailLabel = percentText + " of controls more extreme";
    switch (limitsKind) {
        case LimitsKind::TwoSided:
            plot.bandLow = result.ZDccLower;
            plot.bandHigh = result.ZDccUpper;
            plot.bandLabel = "95% interval " + Number(result.ZDccLower, decimalSeparator) + " to " +
                             Number(result.ZDccUpper, decimalSeparator);
            break;
        case LimitsKind::OneSidedLower:
        case LimitsKind::OneSidedUpper: {
            // Only one end of the band is set; the other optional stays empty, leaving that side
            // open.
            const EffectSizeEnd end = OneSidedEffectSizeEnd(result, limitsKind);
            (end.upper ? plot.bandHigh : plot.bandLow) = end.value;
            plot.bandLabel = std::string(end.upper ? "95% upper limit (one-sided) "
                                                   : "95% lower limit (one-sided) ") +
                             Number(end.value, decimalSeparator);
            break;
        }
    }
    plot.zAxisLabel = "Effect size of a control's difference, relative to the case (z)";

    // Right panel.
    plot.binWidth = 100.0 / PlotHistogramBins;
    plot.counts.assign(PlotHistogramBins, 0);
    for (const double draw : draws) {
        const double percent = PercentInCaseDirection(draw, result.Folded);
        // The clamp puts 100% (index 50) in the last bin, making it closed on the right, and any
        // value below 0 in the first.
        const int bin = std::clamp(static_cast<int>(std::floor(percent / plot.binWidth)), 0,
                                   PlotHistogramBins - 1);
        ++plot.counts[static_cast<std::size_t>(bin)];
    }
    plot.pointEstimate = {static_cast<double>(result.PointEstimate),
                          "point estimate " + percentText};
    const auto limit = [decimalSeparator](double value, const char* name) {
        return PlotMarker{
            value, std::string(name) + " " + FormatFixed(value, 1, 3, decimalSeparator) + "%"};
    };
    switch (limitsKind) {
        case LimitsKind::TwoSided:
            plot.limits = {limit(result.LowerLimit, "95% lower limit"),
                           limit(result.UpperLimit, "95% upper limit")};
            break;
        case LimitsKind::OneSidedLower:
            plot.limits = {limit(result.LowerLimitOneSided, "95% lower limit (one-sided)")};
            break;
        case LimitsKind::OneSidedUpper:
            plot.limits = {limit(result.UpperLimitOneSided, "95% upper limit (one-sided)")};
            break;
    }
    plot.percentAxisLabel = "Controls more extreme than the case, per draw (%)";
    return plot;
}

void NameCovariates(PlotData& plot, std::string_view covariateNames) {
    if (covariateNames.empty())
        return;
    plot.zAxisLabel += ", conditioned on " + std::string(covariateNames);
    plot.effectSizeName = "Z-DCCC";
    // MakePlotData's case label starts with "Z-DCC"; those five characters are replaced, so "Z-DCC
    // = 0.745" becomes "Z-DCCC = 0.745".
    const std::size_t name = std::string_view("Z-DCC").size();
    plot.caseLine.label = "Z-DCCC" + plot.caseLine.label.substr(name);
}

}  // namespace talvane
