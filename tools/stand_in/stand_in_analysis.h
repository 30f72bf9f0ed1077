#pragma once
// A stand-in for the 100,000-draw analysis, for runs of talvane-cli's own code that must not
// wait for the draws: the argument fuzzer and the batch's memory and time measurements. Every
// request gets the README example's results at once, except a case score of 13 on X, which
// fails as an analysis too extreme to compute does, so that failed analyses are run too.

#include <cstdint>

#include "analysis/posterior_simulation.h"

namespace talvane::stand_in {

// The case score on X for which the stand-in fails.
inline constexpr double FailingCaseX = 13;

// Has the signature of RunConditionedAnalysis, so that it can take its place in
// cli::CliAnalysis(). Fills the trace's draw sum, and its draws and statistics when they are
// asked for.
AnalysisResult Analysis(const AnalysisInputs& inputs, std::int32_t n, ExtendedReal precision,
                        TestKind kind, AnalysisTrace* trace, int threads, Prior prior);

}  // namespace talvane::stand_in
