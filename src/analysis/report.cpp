/*
 * Builds one analysis report as a sequence of lines. It starts with a rule line when earlier
 * output exists, then the title and reference block, the user's notes, and the inputs with the
 * chosen option and any extras. The outputs follow: the z scores, the p value, and the percentage
 * with limits of the requested kind, then the optional effect-size block and finally the caller's
 * closing lines. Numbers pass through FormatNumber, whose printf-style formats need %% for a
 * literal percent sign, or through FormatFixed, both with the given decimal separator.
 */
#include "analysis/report.h"

#include "analysis/summarize_draws.h"
#include "extended/extended_real.h"
#include "validation/input_line.h"
#include "validation/number_format.h"

namespace talvane {
namespace {

// Notes after the first are indented by this fixed width, whatever the caption's length.
const std::string kNoteIndent(15, ' ');

// What the program is and where its method is written down.
constexpr std::string_view kReferenceLines[] = {
    " Talvane: Bayesian standardized and unstandardized difference tests for a single case "
    "compared",
    " with a control sample, by Monte Carlo simulation of the posterior (see docs/method.md)",
};

// The effect size block. A one-sided limit of the percentage comes from one end of the effect
// size's interval: the same end when the percentage is not folded, the other end when it is.
void AppendEffectSize(std::vector<std::string>& lines, const AnalysisResult& result,
                      LimitsKind limitsKind, char decimalSeparator, bool conditioned) {
    const auto number = [decimalSeparator](double value) {
        return FormatFixed(value, 1, 3, decimalSeparator);
    };
    // At the case's covariate values the effect size is Z-DCCC.
    const std::string name = conditioned ? "Z-DCCC" : "Z-DCC";
    lines.emplace_back("");
    lines.emplace_back(" Effect size of the case's difference (" + name +
                       "), with limits from the same draws:");
    // The two labels are padded to the same length, so the " = " lines up whichever name is shown.
    lines.push_back(conditioned ? " Point estimate of Z-DCCC   = " + number(result.ZDcc)
                                : " Point estimate of Z-DCC    = " + number(result.ZDcc));
    // Two-sided limits print both ends of the interval and stop; the one-sided branch below prints
    // a single end.
    if (limitsKind == LimitsKind::TwoSided) {
        lines.push_back(" Bayesian 95% interval      = " + number(result.ZDccLower) + " to " +
                        number(result.ZDccUpper));
        return;
    }
    const bool percentLower = limitsKind == LimitsKind::OneSidedLower;
    // Which end of the effect size is shown comes from OneSidedEffectSizeEnd, while the percentage
    // limit it supports comes from limitsKind, so the note states both, even when they differ.
    const EffectSizeEnd end = OneSidedEffectSizeEnd(result, limitsKind);
    const bool upperEnd = end.upper;
    lines.push_back(std::string(upperEnd ? " Bayesian 95% upper limit (one-sided)  = "
                                         : " Bayesian 95% lower limit (one-sided)  = ") +
                    number(end.value));
    lines.push_back(std::string(" (the ") + (upperEnd ? "upper" : "lower") +
                    " end of " + name + "'s interval: it gives the percentage's one-sided " +
                    (percentLower ? "lower" : "upper") + " limit)");
}

}  // namespace

void AppendReport(std::vector<std::string>& lines, const AnalysisResult& result, TestKind testKind,
                  LimitsKind limitsKind, std::string_view programTitle,
                  std::string_view notesCaption, const std::vector<std::string>& noteLines,
                  const std::vector<InputEntry>& inputLines, char decimalSeparator,
                  const ReportExtras& extras) {
    const auto add = [&lines](std::string_view line) { lines.emplace_back(line); };
    const auto addNumber = [&](std::string_view format, ExtendedReal value) {
        lines.push_back(FormatNumber(format, value, decimalSeparator));
    };
    const bool standardized = testKind != TestKind::Unstandardized;

    // The rule line appears only between reports, never at the top of an empty results text.
    if (!lines.empty())
        add(ReportRuleLine);
    add("");
    add(programTitle);
    add("");
    add(" THIS PROGRAM WAS WRITTEN TO ACCOMPANY THE FOLLOWING PAPER:");
    for (std::string_view reference : kReferenceLines)
        add(reference);
    add("");
    add("");

    // The first note shares its line with the caption, and a line holding one space closes the
    // block.
    if (!noteLines.empty()) {
        lines.push_back(" " + std::string(notesCaption) + " " + noteLines.front());
        for (std::size_t i = 1; i < noteLines.size(); ++i)
            lines.push_back(kNoteIndent + noteLines[i]);
        add(" ");
    }

    add(" INPUTS:");
    add(standardized
            ? " Option selected: Analysis is to be performed on the patient's STANDARDIZED "
              "difference"
            : " Option selected: Analysis is to be performed on the patient's UNSTANDARDIZED "
              "difference");
    if (extras.controlsLine)
        add(*extras.controlsLine);
    // The prior line appears only when a prior was given, and any other value than Calibrated is
    // reported as standard.
    if (extras.prior) {
        add(*extras.prior == Prior::Calibrated
                ? " Prior for the control population's covariance matrix: calibrated"
                : " Prior for the control population's covariance matrix: standard");
    }
    for (const std::string& line : extras.conditionLines)
        add(line);
    // Each visible input is shown through FormatInputLine with its label and its text as typed,
    // not its parsed value.
    for (const InputEntry& input : inputLines)
        lines.push_back(FormatInputLine(input.label, input.text));
    add("");
    add("");

    add(" OUTPUTS:");
    addNumber(" Individual's score on Test X expressed as z score = %1.3f", result.ZScoreX);
    addNumber(" Individual's score on Test Y expressed as z score = %1.3f", result.ZScoreY);
    add("");
    if (standardized) {
        add(" Probability that the absolute standardized difference for a member of the control "
            "population would be ");
        add(" greater than that of the case (akin to a frequentist two-tailed significance test):");
    } else {
        add(" Probability that the absolute (unstandardized) difference for a member of the "
            "control "
            "population would");
        add(" be greater than that of the case (akin to a frequentist two-tailed significance "
            "test):");
    }
    addNumber(" p = %2.5f ", result.PValue);
    add("");
    add(" Percentage of control population exhibiting a more extreme discrepancy in the same "
        "direction as case:");
    addNumber(" Bayesian point estimate    = %2.3f%%", result.PointEstimate);
    // Each kind prints only its own limits: both ends for two-sided, one end for either one-sided
    // kind.
    switch (limitsKind) {
        case LimitsKind::TwoSided:
            addNumber(" Bayesian 95%% lower limit   = %3.3f%%", result.LowerLimit);
            addNumber(" Bayesian 95%% upper limit   = %3.3f%%", result.UpperLimit);
            break;
        case LimitsKind::OneSidedLower:
            addNumber(" Bayesian 95%% lower limit (one-sided)  = %3.3f%%",
                      result.LowerLimitOneSided);
            break;
        case LimitsKind::OneSidedUpper:
            addNumber(" Bayesian 95%% upper limit (one-sided)  = %3.3f%%",
                      result.UpperLimitOneSided);
            break;
    }
    // The effect size is named Z-DCCC exactly when there are condition lines.
    if (extras.effectSize)
        AppendEffectSize(lines, result, limitsKind, decimalSeparator,
                         !extras.conditionLines.empty());
    // The closing blocks end the report, in the order the caller gave them.
    lines.insert(lines.end(), extras.closingLines.begin(), extras.closingLines.end());
}

}  // namespace talvane
