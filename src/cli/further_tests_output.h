#pragma once
// The further tests (deficits, frequentist difference tests, dissociation summary) in the
// command line's JSON (the batch's columns are requests/batch_rows.h's).

#include <string>
#include <utility>
#include <vector>

#include "analysis/further_tests.h"

namespace talvane::cli {

// The JSON fields of what was asked for: "deficits", "frequentist", "dissociation", each an
// object on one line (requests/result_fields' FurtherTestsFields).
std::vector<std::pair<std::string, std::string>> FurtherTestsJson(
    const FurtherTestsResult& result, const FurtherTestsRequest& request);

}  // namespace talvane::cli
