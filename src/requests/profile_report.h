#pragma once
// The plain-text report of the abnormality of a case's profile (analysis/profile.h), as
// talvane-cli profile prints it and the web page shows it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/profile.h"

namespace talvane {

// Appends the report's lines to `lines` (no line carries a line break), a rule line first when
// `lines` already holds something, as analysis/report.h does. `source` names the controls
// ("controls.csv"); `tests` and `scores` are the tests' names and the case's scores, in the
// order of `result`'s z scores. Numbers are printed with the point as decimal separator.
void AppendProfileReport(std::vector<std::string>& lines, const ProfileResult& result,
                         std::string_view source, std::span<const std::string> tests,
                         std::span<const double> scores);

}  // namespace talvane
