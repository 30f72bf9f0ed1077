#pragma once
// The abnormality of a case's profile as it is asked for: the tests by name and the case's
// score on each as NAME=VALUE (talvane-cli profile's --tests and --case), checked and read with
// the refusals in talvane-cli's words (without its "talvane-cli: " prefix), so that
// talvane-cli and the web page refuse alike.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/covariates.h"
#include "analysis/profile.h"

namespace talvane {

// Why `tests` cannot make a profile: more than MostProfileTests, or one named twice (the
// first, in order). Nothing when they can.
std::optional<std::string> ProfileTestsProblem(std::span<const std::string> tests);

// The profile, or why not: exactly one of `result` and `problem` holds a value.
struct ProfileReading {
    std::optional<ProfileResult> result;
    std::vector<double> scores;  // the case's, in the order of the tests
    std::optional<std::string> problem;
};

// The profile of the case on `tests`, variables of `controls` (named in messages as
// `describe`, "the summary file summary.csv"), from `cases`, the case's scores as NAME=VALUE in
// any order: a case for a name that is not a test, a test given twice, a value that is not a
// number and a test without its score are refused, in that order of checks, and so is what
// ProfileAbnormality refuses.
ProfileReading ReadProfile(const ControlSummary& controls, std::string_view describe,
                           std::span<const std::string> tests, std::span<const std::string> cases);

}  // namespace talvane
