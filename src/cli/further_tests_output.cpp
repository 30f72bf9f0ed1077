/*
 * Turns the further tests' result fields, as the request selects them, into name and JSON text
 * pairs.
 */
#include "cli/further_tests_output.h"

#include "cli/json_output.h"
#include "requests/result_fields.h"

namespace talvane::cli {

std::vector<std::pair<std::string, std::string>> FurtherTestsJson(
    const FurtherTestsResult& result, const FurtherTestsRequest& request) {
    return FieldTexts(FurtherTestsFields(result, request));
}

}  // namespace talvane::cli
