#pragma once
// The web page's power study: the same plan, refusals, points and table as talvane-cli power
// (requests/power_request.h). A closed form is computed at once; a simulated study is run by the
// worker a piece of a point's studies at a time, so that it shows its progress and can stop
// between pieces, and the counts, summed over the pieces, are those of talvane-cli's run.

#include <cstdint>
#include <string>

#include "requests/power_request.h"

namespace talvane::web {

// Plans the study and keeps its plan. The answer: "E", the input refused (1 to 8, 0 for none),
// '\n' and the message (talvane-cli's, without its "talvane-cli: "; an input's as the worksheet
// gives it, its lines broken by '\n'); or for a closed form "R" and the table, its curve kept
// for PowerCurveJson; or for a simulated test "S", the studies a point, '\n' and the sample
// sizes separated by commas.
std::string StartPower(const PowerRequest& request);

// Runs studies first to last − 1 of the point `point` of the simulated study StartPower planned,
// adding their counts to the point's. Empty, or "E0\n" and why the studies could not be run.
std::string RunPowerStudies(std::size_t point, std::int64_t first, std::int64_t last);

// The simulated study's table from its points' counts ("R" and the table, its curve kept), or
// "E0\n" and why it could not be made.
std::string FinishPower();

// The curve of the latest table, as JSON (web/src/plot_json.h); empty before the first.
const std::string& LatestPowerCurve();

}  // namespace talvane::web
