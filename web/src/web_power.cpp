/*
 * Keeps one power study's state between the worker's calls. StartPower clears it and plans the
 * request. A closed form answers its table at once; otherwise the plan and zeroed counts for each
 * sample size are kept. RunPowerStudies adds a piece's counts to one point, and FinishPower turns
 * the summed counts into points and the table once every point has all its studies.
 */
#include "web/src/web_power.h"

#include <exception>
#include <optional>
#include <vector>

#include "analysis/power_simulation.h"
#include "validation/messages.h"
#include "web/src/plot_json.h"
#include "web/src/web_report.h"

namespace talvane::web {

namespace {

// The simulated study under way: its plan, the simulator of the point being run and each
// point's counts so far.
std::optional<PowerPlan> plan;
// Built for one point at a time; simulatorPoint says which, so pieces of the same point share it
// and a new point rebuilds it.
std::optional<PowerSimulator> simulator;
std::size_t simulatorPoint = 0;
std::vector<PowerCounts> counts;

// Set only by Table after a successful output, so a failed table or a new StartPower leaves the
// previous curve in place.
std::string curveJson;

std::string Error(const std::string& message) {
    return "E0\n" + message;
}

// The table of the points, its curve kept; an error of the output as talvane-cli reports it.
std::string Table(const PowerPlan& planned, const std::vector<PowerPoint>& points) {
    std::string text;
    try {
        text = PowerOutput(planned, points, PowerFormat::Table);
    } catch (const std::exception& e) {
        return Error(std::string("internal error: ") + e.what() + "; nothing was written");
    }
    curveJson = PowerCurveJson(PowerCurveOf(planned, points));
    return "R" + text;
}

}  // namespace

std::string StartPower(const PowerRequest& request) {
    // Clearing first means a refused or closed-form request leaves no study under way, and later
    // RunPowerStudies or FinishPower calls answer an error.
    plan.reset();
    simulator.reset();
    counts.clear();
    PowerPlanReading reading;
    try {
        reading = PlanPower(request);
    } catch (const std::exception& e) {
        return Error(ErrorBoxText(e.what()));
    }
    if (reading.inputRefusal)
        return "E" + std::to_string(reading.input) + "\n" +
               MessageLines(reading.inputRefusal->message);
    if (reading.problem)
        return Error(*reading.problem);
    if (reading.plan->test->closedForm) {
        std::vector<PowerPoint> points;
        try {
            points = ClosedFormPoints(*reading.plan);
        } catch (const std::exception& e) {
            return Error(e.what());
        }
        return Table(*reading.plan, points);
    }
    plan = std::move(reading.plan);
    // One zeroed count per sample size, indexed as plan->sizes.
    counts.assign(plan->sizes.size(), PowerCounts{});
    // For example, 1000 studies at sizes 10 and 20 answer "S1000\n10,20".
    std::string answer = "S" + std::to_string(plan->studies) + "\n";
    for (std::size_t i = 0; i < plan->sizes.size(); ++i)
        answer += (i == 0 ? "" : ",") + std::to_string(plan->sizes[i]);
    return answer;
}

std::string RunPowerStudies(std::size_t point, std::int64_t first, std::int64_t last) {
    if (!plan || point >= plan->sizes.size())
        return Error("no simulated power study is under way");
    try {
        if (!simulator || simulatorPoint != point) {
            simulator.reset();
            simulator.emplace(SimulationAt(*plan, point));
            simulatorPoint = point;
        }
        const PowerCounts piece = CountStudies(*simulator, first, last);
        counts[point].studies += piece.studies;
        counts[point].significant += piece.significant;
        counts[point].failed += piece.failed;
    } catch (const std::exception& e) {
        return Error(e.what());
    }
    return "";
}

std::string FinishPower() {
    if (!plan)
        return Error("no simulated power study is under way");
    std::vector<PowerPoint> points;
    for (std::size_t i = 0; i < plan->sizes.size(); ++i) {
        // Exact equality: missing pieces and overlapping pieces that count studies twice are both
        // refused.
        if (counts[i].studies != plan->studies)
            return Error("the studies of n = " + std::to_string(plan->sizes[i]) +
                         " were not all run");
        points.push_back(SimulatedPoint(plan->sizes[i], counts[i]));
    }
    return Table(*plan, points);
}

const std::string& LatestPowerCurve() {
    return curveJson;
}

}  // namespace talvane::web
