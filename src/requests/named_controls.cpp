/*
 * Builds the controls of the difference and deficit analyses for a sample whose variables have
 * names. Each Prepare function first checks the covariate count against the sample size, then
 * conditions the chosen tests on the covariates with ConditionOnCovariates. It fills the
 * analysis's inputs from the conditioned statistics, and the report's input lines and controls
 * line from the sample's own unconditioned ones. With covariates it also adds condition lines in a
 * fixed order: one line per covariate from AddCovariateLines, which also collects in `outside` the
 * covariates whose raw-score range leaves out the case's value; then the conditioned statistics;
 * then AddRangeLines, which needs that `outside` list.
 */
#include "requests/named_controls.h"

#include "analysis/posterior_simulation.h"
#include "files/control_value_text.h"
#include "validation/texts.h"

namespace talvane {

namespace {

// Picks singular or plural by count, so 1 gives "1 covariate" and 3 gives "3 covariates"; 0 gives
// "0 covariates".
std::string CovariatesText(std::size_t m) {
    return std::to_string(m) + (m == 1 ? " covariate" : " covariates");
}

// The covariates' lines of the report: each with the case's value and the controls' mean and
// SD (and range, from raw scores), in `analysis`'s condition lines, its covariates' names and
// conditioned_on; `outside` gets the covariates whose range leaves out the case's value.
void AddCovariateLines(const ControlSummary& controls, std::span<const Covariate> covariates,
                       const NamedControlsSource& source, NamedControlsAnalysis& analysis,
                       std::vector<std::string>& outside) {
    // `least` is empty when the sample is known only by summary statistics, so its emptiness
    // decides both the header's wording and whether any range check is made.
    const bool rangeKnown = !source.least.empty();
    std::vector<std::string>& lines = analysis.extras.conditionLines;
    lines.push_back(" Controls taken at the case's values of " + CovariatesText(covariates.size()) +
                    (rangeKnown ? " (the controls' mean, SD and range in brackets):"
                                : " (the controls' mean and SD in brackets):"));
    for (const Covariate& covariate : covariates) {
        const ControlVariable& v = controls.variables[covariate.variable];
        // Joins the names with ", " and puts no separator before the first, so age then education
        // give "age, education".
        analysis.covariateNames += (analysis.covariateNames.empty() ? "" : ", ") + v.name;
        analysis.conditionedOn.push_back({v.name, covariate.caseValue, v.mean, v.sd});
        std::string line = "   " + v.name + " = " + FormatGeneral6(covariate.caseValue) + " (" +
                           FormatGeneral6(v.mean) + ", SD " + FormatGeneral6(v.sd);
        if (rangeKnown) {
            // `least` and `most` are indexed by the covariate's variable index, so they must
            // follow the summary's variable order.
            const double low = source.least[covariate.variable];
            const double high = source.most[covariate.variable];
            line += "; " + FormatGeneral6(low) + " to " + FormatGeneral6(high);
            // The negated test also puts a NaN case value outside, since every comparison with NaN
            // is false.
            if (!(covariate.caseValue >= low && covariate.caseValue <= high))
                outside.push_back(v.name);
        }
        lines.push_back(line + ")");
    }
}

// The lines after the controls at the covariates' values: that their range is not known from
// summary statistics, or a warning for each covariate in `outside`, and whether any is.
void AddRangeLines(const NamedControlsSource& source, const std::vector<std::string>& outside,
                   NamedControlsAnalysis& analysis) {
    std::vector<std::string>& lines = analysis.extras.conditionLines;
    // Without a known range, `outsideRange` is left without a value, as the header promises for
    // summary statistics.
    if (source.least.empty()) {
        lines.push_back(" The covariates' range in the controls is not known from summary "
                        "statistics:");
        lines.push_back(" whether the case lies within it was not judged.");
        return;
    }
    // Set only when the range is known: true if at least one covariate's case value fell outside,
    // false otherwise.
    analysis.outsideRange = !outside.empty();
    for (const std::string& name : outside) {
        lines.push_back(" Warning: the case's value of " + name +
                        " lies outside the controls' range;");
        lines.push_back(" the regression is extrapolated there, where its straight line may "
                        "not hold.");
    }
}

// Refuses more covariates than MostCovariates, and a sample too small for them: `least` more
// controls than covariates are needed by `what`.
void CheckCovariateCount(std::size_t m, std::int32_t n, std::int32_t least, const char* what) {
    // The count is checked before `m` is cast to int32 below.
    if (m > MostCovariates)
        throw AnalysisError(std::to_string(m) + " covariates; at most " +
                            std::to_string(MostCovariates) + " are taken");
    // For example, m = 2 and least = 3 give needed = 5, so a sample of n = 4 is refused.
    const auto needed = static_cast<std::int32_t>(m) + least;
    // With no covariates the size check is skipped, so any n passes here.
    if (m > 0 && n < needed)
        throw AnalysisError("with " + CovariatesText(m) + " the " + what +
                            " needs a control sample of at least " + std::to_string(needed) +
                            " (n = " + std::to_string(n) + ")");
}

}  // namespace

NamedControlsAnalysis PrepareNamedControlsAnalysis(const ControlSummary& controls, std::size_t x,
                                                   std::size_t y,
                                                   std::span<const Covariate> covariates,
                                                   Prior prior,
                                                   const NamedControlsSource& source) {
    const std::size_t m = covariates.size();
    const std::int32_t n = controls.n;
    // A calibrated prior needs m + 4 controls and the difference test needs m + 3; for example,
    // one covariate with the calibrated prior needs n ≥ 5.
    CheckCovariateCount(m, n, prior == Prior::Calibrated ? 4 : 3,
                        prior == Prior::Calibrated ? "calibrated prior" : "difference test");

    // X comes first and Y second, so index 0 of the conditioned means and SDs is Test X and index
    // 1 is Test Y.
    const std::size_t tests[] = {x, y};
    const ConditionedControls c = ConditionOnCovariates(controls, tests, covariates);
    NamedControlsAnalysis analysis;
    analysis.n = c.effectiveN;
    analysis.precision = c.precision;
    // The means, SDs and correlation are the conditioned ones, but the sample size is the raw n
    // rather than effectiveN; the case's scores stay 0 for the caller to fill.
    analysis.inputs = {c.means[0], c.sds[0], c.means[1], c.sds[1], c.correlation,
                       static_cast<double>(n), 0, 0};
    const ControlVariable& vx = controls.variables[x];
    const ControlVariable& vy = controls.variables[y];
    // The report shows the sample's unconditioned statistics under InputLabels 0–4, with the
    // sample size under label 5.
    const double shown[5] = {vx.mean, vx.sd, vy.mean, vy.sd, controls.correlations[x][y]};
    for (int i = 0; i < 5; ++i)
        analysis.inputLines.push_back({FormatGeneral6(shown[i]), std::string(InputLabels[i])});
    analysis.inputLines.push_back({std::to_string(n), std::string(InputLabels[5])});
    analysis.extras.controlsLine = " Controls: " + source.file + " (n = " + std::to_string(n) +
                                   "), Test X = " + vx.name + ", Test Y = " + vy.name;
    // With no covariates there are no condition lines and `outsideRange` stays unset.
    if (m == 0)
        return analysis;

    std::vector<std::string> outside;
    AddCovariateLines(controls, covariates, source, analysis, outside);
    std::vector<std::string>& lines = analysis.extras.conditionLines;
    lines.push_back(" The controls at those values (the regression of the tests on the "
                    "covariates):");
    lines.push_back("   Test X mean " + FormatGeneral6(c.means[0]) + ", SD " +
                    FormatGeneral6(c.sds[0]) + "; Test Y mean " + FormatGeneral6(c.means[1]) +
                    ", SD " + FormatGeneral6(c.sds[1]) + "; correlation " +
                    FormatGeneral6(c.correlation));
    lines.push_back(" The z scores and effect sizes below are against them (Z-CCC, Z-DCCC).");
    // The range note or warnings come last, after the conditioned statistics they qualify.
    AddRangeLines(source, outside, analysis);
    return analysis;
}

NamedControlsAnalysis PrepareNamedDeficitControls(const ControlSummary& controls, std::size_t x,
                                                  std::span<const Covariate> covariates,
                                                  const NamedControlsSource& source) {
    const std::size_t m = covariates.size();
    const std::int32_t n = controls.n;
    // A deficit test needs m + 2 controls; for example, three covariates need n ≥ 5.
    CheckCovariateCount(m, n, 2, "test for a deficit");

    const std::size_t tests[] = {x};
    const ConditionedControls c = ConditionOnCovariates(controls, tests, covariates);
    NamedControlsAnalysis analysis;
    analysis.n = c.effectiveN;
    analysis.precision = c.precision;
    // Only MeanX, SdX and SampleSize are set; the Y entries and the correlation keep their
    // defaults.
    analysis.inputs.MeanX = c.means[0];
    analysis.inputs.SdX = c.sds[0];
    analysis.inputs.SampleSize = static_cast<double>(n);
    const ControlVariable& v = controls.variables[x];
    // Labels 0, 1 and 5 skip Test Y's entries, giving three input lines before the case's score is
    // added.
    analysis.inputLines = {{FormatGeneral6(v.mean), std::string(InputLabels[0])},
                           {FormatGeneral6(v.sd), std::string(InputLabels[1])},
                           {std::to_string(n), std::string(InputLabels[5])}};
    analysis.extras.controlsLine = " Controls: " + source.file + " (n = " + std::to_string(n) +
                                   "), Test X = " + v.name;
    if (m == 0)
        return analysis;

    std::vector<std::string> outside;
    AddCovariateLines(controls, covariates, source, analysis, outside);
    std::vector<std::string>& lines = analysis.extras.conditionLines;
    lines.push_back(" The controls at those values (the regression of the test on the "
                    "covariates):");
    lines.push_back("   Test X mean " + FormatGeneral6(c.means[0]) + ", SD " +
                    FormatGeneral6(c.sds[0]));
    lines.push_back(" The z score and effect size below are against them (Z-CCC).");
    AddRangeLines(source, outside, analysis);
    return analysis;
}

}  // namespace talvane
