/*
 * Checks ReadProfile, which takes a control summary, the tests named by --tests and the case's
 * name=value scores. It returns the scores in the tests' order with the profile result, or the
 * first refusal as its problem. ProfileTestsProblem vets the list of tests on its own. Controls
 * parses an eight-row table of memory, speed and age into its summary, with the variables in that
 * order.
 */
#include "requests/profile_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/score_table.h"

namespace talvane {
namespace {

const std::string kControls =
    "id,memory,speed,age\n"
    "c1,49,34.5,65\nc2,56.7,36.6,81\nc3,50.7,32.6,84\nc4,58.1,41,55\n"
    "c5,44.2,30.1,77\nc6,61,43.2,60\nc7,47.5,31,72\nc8,52.3,36.9,68\n";

ControlSummary Controls() {
    return ParseScoreTable(kControls, "c.csv", std::vector<std::string>{"memory", "speed", "age"})
        .table->summary;
}

// Twenty tests pass. A twenty-first is refused for the count even though it repeats t1, so the
// count is checked before duplicates.
TEST(ProfileRequest, TestsTooManyOrNamedTwice) {
    std::vector<std::string> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back("t" + std::to_string(i));
    EXPECT_EQ(ProfileTestsProblem(twenty), std::nullopt);
    std::vector<std::string> more = twenty;
    more.emplace_back("t1");
    EXPECT_EQ(ProfileTestsProblem(more), "--tests names 21 tests; at most 20 are taken");
    const std::vector<std::string> twice = {"a", "b", "c", "b", "a"};
    // b is named rather than a, because b's second mention (index 3) comes before a's (index 4).
    EXPECT_EQ(ProfileTestsProblem(twice), "--tests names b twice");
}

// The scores come in the tests' order, whatever the order of the cases; the result is the
// profile of those variables.
TEST(ProfileRequest, ScoresInTheTestsOrder) {
    const ControlSummary controls = Controls();
    const std::vector<std::string> tests = {"age", "memory"};
    // "1e2" reads as 100, and the scores come back as age then memory, following the tests rather
    // than the cases.
    const std::vector<std::string> cases = {"memory=40", "age=1e2"};
    const ProfileReading reading = ReadProfile(controls, "the summary file s", tests, cases);
    ASSERT_TRUE(reading.result) << reading.problem.value_or("");
    EXPECT_FALSE(reading.problem);
    EXPECT_EQ(reading.scores, (std::vector<double>{100, 40}));
    // Age and memory are variables 2 and 0 in the summary's order memory, speed, age.
    const std::size_t variables[] = {2, 0};
    const ProfileResult direct = ProfileAbnormality(controls, variables, reading.scores);
    EXPECT_EQ(reading.result->distance, direct.distance);
    EXPECT_EQ(reading.result->z, direct.z);
    EXPECT_EQ(reading.result->tests, 2);
}

// Each refusal, the first of several in talvane-cli's order of checks.
TEST(ProfileRequest, RefusalsInTheirOrder) {
    struct Case {
        std::vector<std::string> tests, cases;
        std::string problem;
    };
    // The cases are read in the order given, and a case stops at its first refusal. In the first
    // case the unknown test wins over the bad age=x, and an empty value after '=' is refused as
    // not a number. A test with no score is reported only after all the cases are read.
    const Case cases[] = {
        {{"memory", "recall"},
         {"age=x"},
         "--tests recall: the summary file s.csv has no variable of that name"},
        {{"memory", "speed"},
         {"memory=x", "age=3"},
         "--case memory=x: \"x\" is not a number (digits with a decimal point, an optional sign "
         "and exponent)"},
        {{"memory", "speed"},
         {"age=3", "memory=x"},
         "--case age=3: age is not one of the tests (--tests)"},
        {{"memory", "speed"},
         {"memory=1", "memory=x"},
         "--case memory=x: the case's score on memory is given already"},
        {{"memory", "speed"},
         {"speed=", "memory=1"},
         "--case speed=: \"\" is not a number (digits with a decimal point, an optional sign "
         "and exponent)"},
        {{"memory", "speed", "age"},
         {"age=1", "memory=1"},
         "missing option --case speed=VALUE: the case's score on speed"},
    };
    for (const Case& c : cases) {
        const ProfileReading reading =
            ReadProfile(Controls(), "the summary file s.csv", c.tests, c.cases);
        EXPECT_FALSE(reading.result);
        EXPECT_EQ(reading.problem, c.problem);
    }
    // What the profile itself refuses: a sample no larger than the number of tests.
    ControlSummary small = Controls();
    // Three tests need at least 4 controls, so n = 3 is refused by the profile itself.
    small.n = 3;
    const std::vector<std::string> tests = {"memory", "speed", "age"};
    const std::vector<std::string> given = {"memory=1", "speed=1", "age=1"};
    EXPECT_EQ(ReadProfile(small, "s", tests, given).problem,
              "A profile of 3 tests needs a control sample of at least 4 (n = 3).");
}

}  // namespace
}  // namespace talvane
