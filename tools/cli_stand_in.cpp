// talvane-cli with a stand-in for the 100,000-draw analysis: every accepted request gets the
// same fixed results at once. Everything else (options, readers, the batch's workers and
// window, the report, CSV and JSON Lines output, the files) is the program's own, so a batch
// of a million rows shows how memory and time grow with the rows without hours of draws.
// tools/limits_measure.sh uses it.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace {

talvane::AnalysisResult StandIn(const talvane::AnalysisInputs&, std::int32_t, talvane::TestKind,
                                talvane::AnalysisTrace* trace, int, talvane::Prior) {
    talvane::AnalysisResult result;
    result.ZScoreX = -0.33333333333333331;
    result.ZScoreY = -1.0;
    result.PointEstimate = 23.2471011531340076631L;
    result.PValue = 0.464942023062680153262L;
    result.Folded = true;
    result.LowerLimit = 11.218123138520212;
    result.UpperLimit = 38.273556590117316;
    result.LowerLimitOneSided = 12.7;
    result.UpperLimitOneSided = 35.6;
    result.ZDcc = 0.7453559924999299;
    result.ZDccLower = 0.29830402598831962;
    result.ZDccUpper = 1.215009513947608;
    result.ZDccLowerOneSided = 0.37;
    result.ZDccUpperOneSided = 1.14;
    if (trace != nullptr)
        trace->drawSum = 23247.1011531340076631L;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    talvane::cli::CliAnalysis() = &StandIn;
    return talvane::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
