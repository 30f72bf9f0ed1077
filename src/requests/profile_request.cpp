/*
 * Checks and reads a profile request. ProfileTestsProblem vets the list of test names. ReadProfile
 * maps those names to the summary's variables, gathers one score per test from NAME=VALUE texts,
 * and hands both to ProfileAbnormality. Every refusal, including an AnalysisError raised by the
 * computation, comes back through the local Problem helper as a ProfileReading that carries only
 * its message.
 */
#include "requests/profile_request.h"

#include <algorithm>

#include "analysis/posterior_simulation.h"
#include "requests/named_request.h"

namespace talvane {

std::optional<std::string> ProfileTestsProblem(std::span<const std::string> tests) {
    if (tests.size() > MostProfileTests)
        return "--tests names " + std::to_string(tests.size()) + " tests; at most " +
               std::to_string(MostProfileTests) + " are taken";
    // Searches only the names before the current one, so the name reported is the second
    // occurrence of the first name that repeats; the count check above runs first and bounds this
    // quadratic search.
    for (auto name = tests.begin(); name != tests.end(); ++name) {
        if (std::find(tests.begin(), name, *name) != name)
            return "--tests names " + *name + " twice";
    }
    return std::nullopt;
}

namespace {

ProfileReading Problem(std::string message) {
    ProfileReading reading;
    reading.problem = std::move(message);
    return reading;
}

}  // namespace

ProfileReading ReadProfile(const ControlSummary& controls, std::string_view describe,
                           std::span<const std::string> tests, std::span<const std::string> cases) {
    std::vector<std::size_t> variables;
    for (const std::string& name : tests) {
        const int index = controls.IndexOf(name);
        if (index < 0)
            return Problem("--tests " + name + ": " + std::string(describe) +
                           " has no variable of that name");
        variables.push_back(static_cast<std::size_t>(index));
    }
    // One empty slot per test, filled in test order whatever order the case's values come in; a
    // slot still empty after the loop means a missing score.
    std::vector<std::optional<double>> scores(tests.size());
    for (const std::string& given : cases) {
        const std::string name = GivenName(given);
        const auto at = std::find(tests.begin(), tests.end(), name);
        if (at == tests.end())
            return Problem("--case " + given + ": " + name + " is not one of the tests (--tests)");
        std::optional<double>& score = scores[static_cast<std::size_t>(at - tests.begin())];
        // A slot that is already filled means the same test was given twice among the cases, as
        // with X=1 and X=2.
        if (score)
            return Problem("--case " + given + ": the case's score on " + name +
                           " is given already");
        const OptionNumberReading value = ReadOptionNumber("--case", given, GivenValue(given));
        if (!value.value)
            return Problem(value.problem);
        score = value.value;
    }
    ProfileReading reading;
    // Scores are copied out in test order, so reading.scores lines up with `variables` when both
    // are passed to ProfileAbnormality below.
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (!scores[i])
            return Problem("missing option --case " + tests[i] + "=VALUE: the case's score on " +
                           tests[i]);
        reading.scores.push_back(*scores[i]);
    }
    try {
        reading.result = ProfileAbnormality(controls, variables, reading.scores);
    } catch (const AnalysisError& e) {
        return Problem(e.what());
    }
    return reading;
}

}  // namespace talvane
