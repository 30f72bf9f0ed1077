#pragma once
// The dissociation summary: from the p values of the two deficit tests and the difference
// test to the pattern they show at α = .05, in words for a report and as a code for machines.
//
// A deficit on a test: its one-tailed p, in the direction of poorer performance, below .05;
// otherwise the test is within normal limits. A significant difference: the difference
// test's two-tailed p below .05. A classical dissociation: a deficit on one test, the other
// within normal limits, and a significant difference. A strong dissociation: deficits on both
// tests and a significant difference.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/deficit_tests.h"
#include "analysis/difference_tests.h"
#include "extended/extended_real.h"

namespace talvane {

// The frequentist tests (the t test for a single case; the revised standardized or the
// unstandardized difference test) or the Bayesian ones (the Bayesian test for a deficit; the
// Bayesian standardized or unstandardized difference test).
enum class TestFamily : std::int32_t {
    Frequentist = 1,
    Bayesian = 2,
};

// "the t test for a single case", "the Bayesian test for a deficit".
std::string DeficitTestName(TestFamily family);
// "the revised standardized difference test", "the unstandardized difference test", "the
// Bayesian standardized difference test", "the Bayesian unstandardized difference test".
std::string DifferenceTestName(TestFamily family, TestKind kind);

// The p values the summary judges. Long double holds the Bayesian p values exactly; the
// frequentist ones convert without change.
struct DissociationPValues {
    ExtendedReal DeficitX = 1;    // one-tailed, in the direction of poorer performance on X
    ExtendedReal DeficitY = 1;    // the same on Y
    ExtendedReal Difference = 1;  // the difference test's two-tailed p
};

// The p values of the frequentist tests, and of the Bayesian ones (the difference test's p is
// RunAnalysis's two-tailed p).
DissociationPValues PValuesOf(const FrequentistDeficitResult& x, const FrequentistDeficitResult& y,
                              const RevisedStandardizedDifferenceResult& difference);
DissociationPValues PValuesOf(const FrequentistDeficitResult& x, const FrequentistDeficitResult& y,
                              const UnstandardizedDifferenceResult& difference);
DissociationPValues PValuesOf(const BayesianDeficitResult& x, const BayesianDeficitResult& y,
                              const AnalysisResult& difference);

// Which tests gave the p values, for the summary's words.
struct DissociationTests {
    TestFamily Family = TestFamily::Frequentist;
    TestKind Difference = TestKind::Standardized;
    DeficitDirection DirectionX = DeficitDirection::LowerIsWorse;
    DeficitDirection DirectionY = DeficitDirection::LowerIsWorse;
};

// Every combination of a deficit on X, a deficit on Y and a significant difference.
enum class DissociationPattern : std::int32_t {
    NoDeficit = 0,               // neither deficit, difference not significant
    DifferenceOnly = 1,          // neither deficit, difference significant
    DeficitXOnly = 2,            // deficit on X only, difference not significant
    DeficitYOnly = 3,            // deficit on Y only, difference not significant
    DeficitsOnBoth = 4,          // both deficits, difference not significant
    ClassicalDissociationX = 5,  // deficit on X only, difference significant
    ClassicalDissociationY = 6,  // deficit on Y only, difference significant
    StrongDissociation = 7,      // both deficits, difference significant
};

// "no_deficit", "difference_only", "deficit_x_only", "deficit_y_only", "deficits_on_both",
// "classical_dissociation_x", "classical_dissociation_y", "strong_dissociation".
std::string_view DissociationPatternCode(DissociationPattern pattern);

inline constexpr ExtendedReal DissociationAlpha = ExtendedConstant(0.05L, 0xcccccccccccccccd, 0x3ffa);

struct DissociationSummary {
    DissociationPattern Pattern = DissociationPattern::NoDeficit;
    bool DeficitX = false;
    bool DeficitY = false;
    bool DifferenceSignificant = false;
    // The pattern and the criteria in words, as report lines: each begins with a space, as the
    // report's lines do, and is at most 78 characters long.
    std::vector<std::string> Lines;
};

inline constexpr std::size_t DissociationLineWidth = 78;

// Appends the paragraph's words to `lines` as lines of at most DissociationLineWidth characters,
// each beginning with `indent` spaces (a word longer than that stands on a line of its own).
void AddParagraph(const std::string& paragraph, std::vector<std::string>& lines,
                  std::size_t indent = 1);

DissociationSummary SummarizeDissociation(const DissociationPValues& p,
                                          const DissociationTests& tests);

}  // namespace talvane
