#pragma once
// The plain-text report of one analysis, appended line by line to the results text.

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/read_inputs.h"

namespace talvane {

// Appends the report's lines to `lines` (no line carries a line break). A rule line comes
// first when `lines` already holds something. `noteLines` are the user's notes as displayed;
// `inputLines` are the label captions and edit-box texts of the visible inputs, in input order,
// shown as typed. Numbers are printed with `decimalSeparator`.
void AppendReport(std::vector<std::string>& lines, const AnalysisResult& result, TestKind testKind,
                  LimitsKind limitsKind, std::string_view programTitle,
                  std::string_view notesCaption, const std::vector<std::string>& noteLines,
                  const std::vector<InputEntry>& inputLines, char decimalSeparator);

}  // namespace talvane
