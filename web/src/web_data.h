#pragma once
// What the web page asks of the core from a control sample's raw scores in named columns (a
// file opened or text pasted): one analysis of two of the columns, at the case's values of any
// others as covariates, or the abnormality of the case's profile on several. The same reading,
// checks, refusals and reports as talvane-cli --controls FILE --x --y [--covariate]... and
// talvane-cli profile --controls FILE --tests ... --case ..., FILE being the data's name.

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "requests/named_request.h"
#include "web/src/web_report.h"

namespace talvane::web {

struct WebDataRequest {
    std::string_view content;  // the data's bytes
    std::string fileName;      // its name in the report and the messages
    // The tests, the covariates as NAME=VALUE and the case's two scores, as typed.
    NamedRequest named;
    TestKind test = TestKind::Standardized;
    LimitsKind limits = LimitsKind::TwoSided;
    std::vector<std::string> noteLines;
    bool afterEarlierReport = false;
    bool calibratedPrior = false;
    bool deficitsAndDissociation = false;
    bool effectSize = false;
};

// The analysis's report and plot, or the refusal: of a case's score (field 7 for Test X, 8 for
// Test Y, with the worksheet's message), or of anything else (field 0, with talvane-cli's
// message without its "talvane-cli: " prefix). The notes are refused as the worksheet page
// refuses them.
WebOutcome ComputeDataReport(const WebDataRequest& request);

struct WebProfileRequest {
    std::string_view content;
    std::string fileName;
    std::vector<std::string> tests;  // the columns of the profile, in order
    std::vector<std::string> cases;  // the case's scores, as NAME=VALUE
    bool afterEarlierReport = false;
};

// The profile's report, or the refusal (field 0). No plot.
WebOutcome ComputeProfileReport(const WebProfileRequest& request);

}  // namespace talvane::web
