#pragma once
// The further tests (deficits, frequentist difference tests, dissociation summary) in the
// command line's outputs: JSON fields and CSV columns.

#include <string>
#include <utility>
#include <vector>

#include "analysis/further_tests.h"

namespace talvane::cli {

// The JSON fields of what was asked for: "deficits", "frequentist", "dissociation", each an
// object on one line (files/result_fields' FurtherTestsFields).
std::vector<std::pair<std::string, std::string>> FurtherTestsJson(
    const FurtherTestsResult& result, const FurtherTestsRequest& request);

// The batch's CSV columns for what was asked for, and a row's cells under them.
std::vector<std::string> FurtherTestsColumns(const FurtherTestsRequest& request);
std::vector<std::string> FurtherTestsCells(const FurtherTestsResult& result,
                                           const FurtherTestsRequest& request);

}  // namespace talvane::cli
