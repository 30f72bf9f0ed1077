#include "requests/power_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvane {
namespace {

PowerRequest Request(const std::string& test,
                     const std::vector<std::pair<int, std::string>>& inputs) {
    PowerRequest request;
    request.choices.test = test;
    for (const auto& [input, text] : inputs)
        request.inputs[static_cast<std::size_t>(input - 1)] = text;
    return request;
}

const std::vector<std::pair<int, std::string>> kDifference = {
    {1, "100"}, {2, "15"}, {3, "50"}, {4, "10"}, {5, "0.6"}, {6, "10"}, {7, "70"}, {8, "52"}};

// The web page shows a refused input's message by that input: the reading names it by its
// number in worksheet order, and the message is the worksheet's, not talvane-cli's own.
TEST(PowerRequest, RefusedInputIsNamedByItsNumber) {
    for (const int refused : {1, 2, 3, 4, 5, 7, 8}) {
        std::vector<std::pair<int, std::string>> inputs = kDifference;
        inputs[static_cast<std::size_t>(refused - 1)].second = "abc";
        const PowerPlanReading reading = PlanPower(Request("revised-standardized", inputs));
        ASSERT_TRUE(reading.inputRefusal) << refused;
        EXPECT_EQ(reading.input, refused);
        EXPECT_FALSE(reading.plan);
        EXPECT_FALSE(reading.problem);
        EXPECT_EQ(reading.inputRefusal->entry, "abc");
    }
    // Checks that are not an input's own reading name no input.
    std::vector<std::pair<int, std::string>> inputs = kDifference;
    inputs[1].second = "0";
    const PowerPlanReading sd = PlanPower(Request("unstandardized", inputs));
    EXPECT_EQ(sd.problem, "the standard deviation of Test X must be greater than 0");
    EXPECT_EQ(sd.input, 0);
    EXPECT_FALSE(sd.inputRefusal);
}

// The page runs a point's studies in pieces of any length; their counts add up to
// SimulatePower's for the whole point, at each point's own n.
TEST(PowerRequest, StudiesInPiecesAddUpToTheWholeRun) {
    PowerRequest request = Request("bayesian-standardized", kDifference);
    request.inputs[5] = "5:9:4";
    request.choices.studies = "23";
    request.choices.iterations = "300";
    request.choices.seed = "7";
    const PowerPlanReading reading = PlanPower(request);
    ASSERT_TRUE(reading.plan) << reading.problem.value_or("");
    const PowerPlan& plan = *reading.plan;
    ASSERT_EQ(plan.sizes, (std::vector<std::int32_t>{5, 9}));
    // Some studies significant and some not, so that the sums show where a piece went wrong.
    std::int64_t significant = 0;
    for (std::size_t point = 0; point < plan.sizes.size(); ++point) {
        const PowerSimulation s = SimulationAt(plan, point);
        EXPECT_EQ(s.n, plan.sizes[point]);
        EXPECT_EQ(s.seed, 7u);
        const PowerSimulator simulator(s);
        const PowerCounts whole = *SimulatePower(simulator, plan.studies, 2);
        PowerCounts pieces;
        for (const auto& [first, last] :
             std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}, {1, 9}, {9, 9}, {9, 23}}) {
            const PowerCounts piece = CountStudies(simulator, first, last);
            EXPECT_EQ(piece.studies, last - first);
            pieces.significant += piece.significant;
            pieces.failed += piece.failed;
            pieces.studies += piece.studies;
        }
        EXPECT_EQ(pieces.studies, whole.studies);
        EXPECT_EQ(pieces.significant, whole.significant);
        EXPECT_EQ(pieces.failed, whole.failed);
        significant += whole.significant;
    }
    EXPECT_GT(significant, 0);
    EXPECT_LT(significant, 2 * plan.studies);
}

}  // namespace
}  // namespace talvane
