/*
 * Turns the p values of the two deficit tests and the difference test into a dissociation pattern
 * and its wording. PValuesOf gathers the three p values from whichever family's results the caller
 * holds. SummarizeDissociation compares each with DissociationAlpha, maps the three flags to one
 * of eight patterns through PatternOf, and builds the summary's lines by passing four sentences
 * through AddParagraph, which wraps them to DissociationLineWidth. DissociationPatternCode gives
 * each pattern's machine code.
 */
#include "analysis/dissociation.h"

#include <sstream>

namespace talvane {

std::string DeficitTestName(TestFamily family) {
    return family == TestFamily::Frequentist ? "the t test for a single case"
                                             : "the Bayesian test for a deficit";
}

std::string DifferenceTestName(TestFamily family, TestKind kind) {
    if (family == TestFamily::Frequentist) {
        return kind == TestKind::Standardized ? "the revised standardized difference test"
                                              : "the unstandardized difference test";
    }
    return kind == TestKind::Standardized ? "the Bayesian standardized difference test"
                                          : "the Bayesian unstandardized difference test";
}

// The deficit p values are already one-tailed in the direction of poorer performance; only the
// difference test's two-tailed p is taken.
DissociationPValues PValuesOf(const FrequentistDeficitResult& x, const FrequentistDeficitResult& y,
                              const RevisedStandardizedDifferenceResult& difference) {
    return {x.POneTailed, y.POneTailed, difference.PTwoTailed};
}

DissociationPValues PValuesOf(const FrequentistDeficitResult& x, const FrequentistDeficitResult& y,
                              const UnstandardizedDifferenceResult& difference) {
    return {x.POneTailed, y.POneTailed, difference.PTwoTailed};
}

// The Bayesian difference test's p is the AnalysisResult's PValue, which the caller supplies.
DissociationPValues PValuesOf(const BayesianDeficitResult& x, const BayesianDeficitResult& y,
                              const AnalysisResult& difference) {
    return {x.POneTailed, y.POneTailed, difference.PValue};
}

std::string_view DissociationPatternCode(DissociationPattern pattern) {
    switch (pattern) {
        case DissociationPattern::NoDeficit:
            return "no_deficit";
        case DissociationPattern::DifferenceOnly:
            return "difference_only";
        case DissociationPattern::DeficitXOnly:
            return "deficit_x_only";
        case DissociationPattern::DeficitYOnly:
            return "deficit_y_only";
        case DissociationPattern::DeficitsOnBoth:
            return "deficits_on_both";
        case DissociationPattern::ClassicalDissociationX:
            return "classical_dissociation_x";
        case DissociationPattern::ClassicalDissociationY:
            return "classical_dissociation_y";
        case DissociationPattern::StrongDissociation:
            return "strong_dissociation";
    }
    // Reached only when `pattern` holds a value that no case names; it then reads as no deficit.
    return "no_deficit";
}

namespace {

// The deficit flags choose the row (both, X only, Y only, neither) and the difference flag then
// picks within it: deficitX true, deficitY false and difference true give ClassicalDissociationX.
DissociationPattern PatternOf(bool deficitX, bool deficitY, bool difference) {
    if (deficitX && deficitY)
        return difference ? DissociationPattern::StrongDissociation
                          : DissociationPattern::DeficitsOnBoth;
    if (deficitX)
        return difference ? DissociationPattern::ClassicalDissociationX
                          : DissociationPattern::DeficitXOnly;
    if (deficitY)
        return difference ? DissociationPattern::ClassicalDissociationY
                          : DissociationPattern::DeficitYOnly;
    return difference ? DissociationPattern::DifferenceOnly : DissociationPattern::NoDeficit;
}

// What the pattern says, as the end of "Dissociation (alpha = .05): ".
std::string PatternSentence(DissociationPattern pattern) {
    switch (pattern) {
        case DissociationPattern::NoDeficit:
            return "none. No deficit on Test X or Test Y, and the difference between them is "
                   "not significant.";
        case DissociationPattern::DifferenceOnly:
            return "none. No deficit on Test X or Test Y, although the difference between them "
                   "is significant.";
        case DissociationPattern::DeficitXOnly:
            return "none. A deficit on Test X only, Test Y within normal limits, and the "
                   "difference between them is not significant.";
        case DissociationPattern::DeficitYOnly:
            return "none. A deficit on Test Y only, Test X within normal limits, and the "
                   "difference between them is not significant.";
        case DissociationPattern::DeficitsOnBoth:
            return "none. Deficits on both Test X and Test Y, and the difference between them "
                   "is not significant.";
        case DissociationPattern::ClassicalDissociationX:
            return "a classical dissociation. A deficit on Test X, Test Y within normal "
                   "limits, and a significant difference between them.";
        case DissociationPattern::ClassicalDissociationY:
            return "a classical dissociation. A deficit on Test Y, Test X within normal "
                   "limits, and a significant difference between them.";
        case DissociationPattern::StrongDissociation:
            return "a strong dissociation. Deficits on both Test X and Test Y, and a "
                   "significant difference between them.";
    }
    // An unnamed pattern value gets an empty sentence, so the summary line ends after the colon.
    return "";
}

// One phrase when both tests share a direction; otherwise each test's direction is named
// separately.
std::string DirectionWords(const DissociationTests& tests) {
    const auto word = [](DeficitDirection d) {
        return d == DeficitDirection::LowerIsWorse ? "lower" : "higher";
    };
    if (tests.DirectionX == tests.DirectionY)
        return std::string(word(tests.DirectionX)) + " scores are poorer on both tests";
    return std::string(word(tests.DirectionX)) + " scores are poorer on Test X, " +
           word(tests.DirectionY) + " ones on Test Y";
}

}  // namespace

// Words are split by stream extraction, so runs of spaces and line breaks in the paragraph become
// single spaces. The width check counts the margin, because `line` already begins with it: with
// indent 1, a 70-character line and an 8-character word give 70 + 1 + 8 = 79 > 78, so the word
// starts a new line. The first word of a line is placed whatever its length, which is how an
// overlong word gets a line of its own. A paragraph with no words appends nothing.
void AddParagraph(const std::string& paragraph, std::vector<std::string>& lines,
                  std::size_t indent) {
    const std::string margin(indent, ' ');
    std::istringstream words(paragraph);
    std::string word;
    std::string line;
    while (words >> word) {
        if (line.empty()) {
            line = margin + word;
        } else if (line.size() + 1 + word.size() > DissociationLineWidth) {
            lines.push_back(line);
            line = margin + word;
        } else {
            line += " " + word;
        }
    }
    // Flushes the last, partly filled line, which the loop never pushes.
    if (!line.empty())
        lines.push_back(line);
}

DissociationSummary SummarizeDissociation(const DissociationPValues& p,
                                          const DissociationTests& tests) {
    DissociationSummary summary;
    // Strictly below alpha: a p of exactly .05 is within normal limits or not significant. The
    // comparison is in ExtendedReal, so a frequentist p converted from double is judged against
    // the same constant as a Bayesian one.
    summary.DeficitX = p.DeficitX < DissociationAlpha;
    summary.DeficitY = p.DeficitY < DissociationAlpha;
    summary.DifferenceSignificant = p.Difference < DissociationAlpha;
    summary.Pattern = PatternOf(summary.DeficitX, summary.DeficitY, summary.DifferenceSignificant);

    // The paragraphs are appended in report order: the verdict, the deficit criterion, the
    // difference criterion, then the definitions of the two dissociations.
    AddParagraph("Dissociation (alpha = .05): " + PatternSentence(summary.Pattern),
                 summary.Lines);
    AddParagraph("Deficits: " + DeficitTestName(tests.Family) +
                     ", a one-tailed p below .05 in the direction of poorer performance (" +
                     DirectionWords(tests) +
                     "); a p of .05 or more is within normal limits.",
                 summary.Lines);
    AddParagraph("Difference: " + DifferenceTestName(tests.Family, tests.Difference) +
                     ", significant when its two-tailed p is below .05.",
                 summary.Lines);
    AddParagraph("A classical dissociation is a deficit on one test, the other within normal "
                 "limits and a significant difference; a strong dissociation is deficits on "
                 "both tests and a significant difference.",
                 summary.Lines);
    return summary;
}

}  // namespace talvane
