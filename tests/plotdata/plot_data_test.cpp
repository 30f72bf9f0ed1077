#include "plotdata/plot_data.h"

#include <gtest/gtest.h>

#include <numeric>

#include "analysis/posterior_simulation.h"

namespace talvane {
namespace {

const AnalysisInputs kExample{100, 15, 50, 10, 0.6, 30, 95, 40};
const AnalysisInputs kOtherSide{100, 15, 50, 10, 0.6, 30, 70, 52};

std::vector<InputEntry> Entries(const char* caseX, const char* caseY) {
    const char* texts[] = {"100", "15", "50", "10", "0.6", "30", caseX, caseY};
    std::vector<InputEntry> entries;
    for (const char* text : texts)
        entries.push_back({text, ""});
    return entries;
}

struct Analysed {
    AnalysisResult result;
    AnalysisTrace trace;
};

Analysed Analyse(const AnalysisInputs& inputs, TestKind kind) {
    Analysed a;
    a.trace.keepDraws = a.trace.keepStatistics = true;
    a.result = RunAnalysis(inputs, 30, kind, &a.trace);
    return a;
}

// The left panel's tail beyond the case's line is the point estimate, up to the binning of
// the centres; the curve is a density (area 1); the histogram holds every draw.
TEST(MakePlotData, TailIsThePointEstimateAndEveryDrawIsCounted) {
    struct Case {
        const char* name;
        AnalysisInputs inputs;
        TestKind kind;
        bool folded;
    };
    const Case cases[] = {
        {"example", kExample, TestKind::Standardized, true},
        {"example unstandardized", kExample, TestKind::Unstandardized, true},
        {"other side", kOtherSide, TestKind::Standardized, false},
        {"other side unstandardized", kOtherSide, TestKind::Unstandardized, false},
    };
    for (const Case& c : cases) {
        const Analysed a = Analyse(c.inputs, c.kind);
        ASSERT_EQ(a.result.Folded, c.folded) << c.name;
        const PlotData plot = MakePlotData(a.result, a.trace.statistics, a.trace.draws, c.kind,
                                           LimitsKind::TwoSided, Entries("95", "40"), '.');
        EXPECT_EQ(plot.tailBelow, !c.folded) << c.name;
        EXPECT_NEAR(plot.tailPercent, static_cast<double>(a.result.PointEstimate), 0.02) << c.name;

        ASSERT_EQ(plot.curve.size(), static_cast<std::size_t>(PlotCurvePoints));
        double area = 0;
        for (std::size_t k = 1; k < plot.curve.size(); ++k) {
            area += (plot.curve[k].z - plot.curve[k - 1].z) *
                    (plot.curve[k].density + plot.curve[k - 1].density) / 2;
        }
        EXPECT_NEAR(area, 1.0, 0.01) << c.name;
        EXPECT_LT(plot.curve.front().z, plot.caseLine.at);
        EXPECT_GT(plot.curve.back().z, plot.caseLine.at);

        EXPECT_EQ(std::accumulate(plot.counts.begin(), plot.counts.end(), std::int64_t{0}),
                  IterationCount)
            << c.name;
    }
}

// Percentages of exactly 0 and 100 fall in the first and the last bin; a folded result counts
// the mirrored percentages, as its limits are mirrored.
TEST(MakePlotData, HistogramBinsAtTheEdges) {
    AnalysisResult result;
    const std::vector<double> draws = {0.0, 1.0, 0.5, 0.02, 0.019999};
    const std::vector<double> statistics(draws.size(), 0.0);
    for (const bool folded : {false, true}) {
        result.Folded = folded;
        const PlotData plot = MakePlotData(result, statistics, draws, TestKind::Standardized,
                                           LimitsKind::TwoSided, Entries("1", "2"), '.');
        ASSERT_EQ(plot.counts.size(), static_cast<std::size_t>(PlotHistogramBins));
        EXPECT_EQ(plot.binWidth, 2.0);
        std::vector<std::int64_t> expected(PlotHistogramBins, 0);
        if (!folded) {
            // 0, 100, 50, 2 and just under 2 percent.
            expected[0] = 2;
            expected[49] = 1;
            expected[25] = 1;
            expected[1] = 1;
        } else {
            // 100, 0, 50, 98 and just over 98 percent.
            expected[49] = 3;
            expected[0] = 1;
            expected[25] = 1;
        }
        EXPECT_EQ(plot.counts, expected) << (folded ? "folded" : "not folded");
    }
}

// Every label carries the report's numbers, with the report's decimal separator; a one-sided
// limit marks the end of the effect size's interval that gives it.
TEST(MakePlotData, LabelsAreTheReportsNumbers) {
    const Analysed a = Analyse(kExample, TestKind::Standardized);
    const PlotData two =
        MakePlotData(a.result, a.trace.statistics, a.trace.draws, TestKind::Standardized,
                     LimitsKind::TwoSided, Entries("95", "40"), ',');
    EXPECT_EQ(two.title, "Bayesian standardized difference test");
    EXPECT_EQ(two.inputsLine,
              "Controls: mean X 100, SD X 15, mean Y 50, SD Y 10, r 0.6, n 30; case: X 95, Y 40");
    EXPECT_EQ(two.caseLine.label, "Z-DCC = 0,745");
    EXPECT_EQ(two.caseLine.at, a.result.ZDcc);
    EXPECT_EQ(two.tailLabel, "23,247% of controls more extreme");
    EXPECT_EQ(two.bandLabel, "95% interval 0,298 to 1,215");
    EXPECT_EQ(two.bandLow, a.result.ZDccLower);
    EXPECT_EQ(two.bandHigh, a.result.ZDccUpper);
    EXPECT_EQ(two.pointEstimate.label, "point estimate 23,247%");
    ASSERT_EQ(two.limits.size(), 2u);
    EXPECT_EQ(two.limits[0].label, "95% lower limit 11,218%");
    EXPECT_EQ(two.limits[1].label, "95% upper limit 38,274%");
    EXPECT_EQ(two.limits[1].at, a.result.UpperLimit);

    // The example is folded: its one-sided lower limit of the percentage comes from the upper
    // end of the effect size's interval.
    const PlotData lower =
        MakePlotData(a.result, a.trace.statistics, a.trace.draws, TestKind::Standardized,
                     LimitsKind::OneSidedLower, Entries("95", "40"), '.');
    EXPECT_FALSE(lower.bandLow.has_value());
    EXPECT_EQ(lower.bandHigh, a.result.ZDccUpperOneSided);
    EXPECT_EQ(lower.bandLabel, "95% upper limit (one-sided) 1.137");
    ASSERT_EQ(lower.limits.size(), 1u);
    EXPECT_EQ(lower.limits[0].label, "95% lower limit (one-sided) 12.775%");
}

// Conditioned on covariates, the z axis names them and the effect size is Z-DCCC on the
// case's line and before the band; without covariates nothing changes.
TEST(NameCovariates, TheAxisAndTheEffectSizeNameTheConditioning) {
    const Analysed a = Analyse(kExample, TestKind::Standardized);
    const PlotData plain =
        MakePlotData(a.result, a.trace.statistics, a.trace.draws, TestKind::Standardized,
                     LimitsKind::TwoSided, Entries("95", "40"), '.');
    PlotData same = plain;
    NameCovariates(same, "");
    EXPECT_EQ(same.zAxisLabel, plain.zAxisLabel);
    EXPECT_EQ(same.caseLine.label, "Z-DCC = 0.745");
    EXPECT_EQ(same.effectSizeName, "Z-DCC");

    PlotData conditioned = plain;
    NameCovariates(conditioned, "age, education");
    EXPECT_EQ(conditioned.zAxisLabel, "Effect size of a control's difference, relative to the "
                                      "case (z), conditioned on age, education");
    EXPECT_EQ(conditioned.caseLine.label, "Z-DCCC = 0.745");
    EXPECT_EQ(conditioned.caseLine.at, plain.caseLine.at);
    EXPECT_EQ(conditioned.effectSizeName, "Z-DCCC");
    EXPECT_EQ(conditioned.bandLabel, plain.bandLabel);
}

}  // namespace
}  // namespace talvane
