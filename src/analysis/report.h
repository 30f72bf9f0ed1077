#pragma once
// The plain-text report of one analysis, appended line by line to the results text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/read_inputs.h"

namespace talvane {

// What a report shows only when asked for.
struct ReportExtras {
    // A line after the option line, naming where the control sample's statistics came from
    // (" Controls: controls.csv (n = 20)").
    std::optional<std::string> controlsLine;
    // The effect size of the case's difference (Z-DCC) and its limits of the chosen kind, after
    // the percentage's limits.
    bool effectSize = false;
    // A line after the option line naming the prior the draws came from, when one was chosen.
    std::optional<Prior> prior;
    // Lines after those, naming the covariates the controls are taken at and the case's values
    // on them; with any, the effect size is named Z-DCCC (the controls at the case's values).
    std::vector<std::string> conditionLines;
    // Blocks of lines that end the report (deficits, frequentist tests, a summary), in order.
    std::vector<std::string> closingLines;
};

// The line that parts two reports in the results text.
inline const std::string ReportRuleLine(96, '_');

// Appends the report's lines to `lines` (no line carries a line break). A rule line comes
// first when `lines` already holds something. `noteLines` are the user's notes as displayed;
// `inputLines` are the label captions and edit-box texts of the visible inputs, in input order,
// shown as typed. Numbers are printed with `decimalSeparator`.
void AppendReport(std::vector<std::string>& lines, const AnalysisResult& result, TestKind testKind,
                  LimitsKind limitsKind, std::string_view programTitle,
                  std::string_view notesCaption, const std::vector<std::string>& noteLines,
                  const std::vector<InputEntry>& inputLines, char decimalSeparator,
                  const ReportExtras& extras = {});

}  // namespace talvane
