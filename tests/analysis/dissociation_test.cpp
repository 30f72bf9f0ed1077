// The dissociation summary: the pattern of the p values at α = .05, its code and its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/deficit_tests.h"
#include "analysis/difference_tests.h"
#include "analysis/dissociation.h"
#include "analysis/posterior_simulation.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

// The lines run together: each begins with the space that separates it from the one before.
std::string Joined(const std::vector<std::string>& lines) {
    // Joining with no separator works because each summary line already starts with its own space.
    // A phrase that wraps across lines therefore reads the same in the joined text, so the
    // searches below can look for whole sentences.
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// Every combination of the three judgements, with p values at and just below α: a p of
// exactly .05 is not significant, so the test is within normal limits or the difference not
// significant.
TEST(SummarizeDissociation, EveryCombinationOfTheThreeJudgements) {
    // Each case gives the three p values in the order DeficitX, DeficitY, Difference, and the
    // pattern, code and phrase they must produce. Some phrases stop early, for example at "Test X
    // within normal limits", so only that prefix has to follow the heading.
    struct Case {
        DissociationPValues p;
        DissociationPattern pattern;
        const char* code;
        const char* phrase;
    };
    // The expected flags below are computed as p < alpha rather than written as booleans, so every
    // case checks the strict comparison itself.
    const ExtendedReal alpha = ExtendedConstant(0.05L, 0xcccccccccccccccd, 0x3ffa);
    // This value sits just under .05 and is used wherever a case needs a deficit or a significant
    // difference.
    const ExtendedReal below = ExtendedConstant(0.0499999L, 0xccccb1f4da32101e, 0x3ffa);
    // This is .05 given as a double. Every case that uses it expects that judgement to be negative
    // (within normal limits or not significant), which pins the boundary from the other side.
    const ExtendedReal at = 0.05;
    const Case cases[] = {
        {{ExtendedConstant(0.3L, 0x999999999999999a, 0x3ffd),
          ExtendedConstant(0.6L, 0x999999999999999a, 0x3ffe),
          ExtendedConstant(0.2L, 0xcccccccccccccccd, 0x3ffc)},
         DissociationPattern::NoDeficit, "no_deficit",
         "none. No deficit on Test X or Test Y, and the difference between them is not "
         "significant."},
        {{at, at, below}, DissociationPattern::DifferenceOnly, "difference_only",
         "none. No deficit on Test X or Test Y, although the difference between them is "
         "significant."},
        {{below, at, at}, DissociationPattern::DeficitXOnly, "deficit_x_only",
         "none. A deficit on Test X only, Test Y within normal limits, and the difference "
         "between them is not significant."},
        {{0.5_ext, ExtendedConstant(0.001L, 0x83126e978d4fdf3b, 0x3ff5),
          ExtendedConstant(0.9L, 0xe666666666666666, 0x3ffe)},
         DissociationPattern::DeficitYOnly, "deficit_y_only",
         "none. A deficit on Test Y only, Test X within normal limits"},
        {{ExtendedConstant(0.01L, 0xa3d70a3d70a3d70a, 0x3ff8),
          ExtendedConstant(0.02L, 0xa3d70a3d70a3d70a, 0x3ff9), at},
         DissociationPattern::DeficitsOnBoth, "deficits_on_both",
         "none. Deficits on both Test X and Test Y, and the difference between them is not "
         "significant."},
        {{ExtendedConstant(1e-6L, 0x8637bd05af6c69b6, 0x3feb), at,
          ExtendedConstant(0.01L, 0xa3d70a3d70a3d70a, 0x3ff8)},
         DissociationPattern::ClassicalDissociationX, "classical_dissociation_x",
         "a classical dissociation. A deficit on Test X, Test Y within normal limits, and a "
         "significant difference between them."},
        {{ExtendedConstant(0.97L, 0xf851eb851eb851ec, 0x3ffe), below, below},
         DissociationPattern::ClassicalDissociationY, "classical_dissociation_y",
         "a classical dissociation. A deficit on Test Y, Test X within normal limits"},
        {{below, below, below}, DissociationPattern::StrongDissociation, "strong_dissociation",
         "a strong dissociation. Deficits on both Test X and Test Y, and a significant "
         "difference between them."},
    };
    // Empty options give the default wording with tests named X and Y. The pattern, its code and
    // all three flags are checked before the text.
    for (const Case& c : cases) {
        const DissociationSummary s = SummarizeDissociation(c.p, {});
        EXPECT_EQ(s.Pattern, c.pattern) << c.code;
        EXPECT_EQ(DissociationPatternCode(s.Pattern), c.code);
        EXPECT_EQ(s.DeficitX, c.p.DeficitX < alpha) << c.code;
        EXPECT_EQ(s.DeficitY, c.p.DeficitY < alpha) << c.code;
        EXPECT_EQ(s.DifferenceSignificant, c.p.Difference < alpha) << c.code;
        // The heading and phrase are searched for as one string, so the phrase must follow the
        // heading directly. On a miss, the whole joined text is printed.
        EXPECT_NE(Joined(s.Lines).find(std::string("Dissociation (alpha = .05): ") + c.phrase),
                  std::string::npos)
            << c.code << ":\n" << Joined(s.Lines);
    }
}

// The deficit test's name depends only on the family. The difference test's name depends on family
// and kind, and all four combinations are listed.
TEST(SummarizeDissociation, NamesOfTheTests) {
    EXPECT_EQ(DeficitTestName(TestFamily::Frequentist), "the t test for a single case");
    EXPECT_EQ(DeficitTestName(TestFamily::Bayesian), "the Bayesian test for a deficit");
    const struct {
        TestFamily family;
        TestKind kind;
        const char* name;
    } cases[] = {
        {TestFamily::Frequentist, TestKind::Standardized, "the revised standardized difference test"},
        {TestFamily::Frequentist, TestKind::Unstandardized, "the unstandardized difference test"},
        {TestFamily::Bayesian, TestKind::Standardized, "the Bayesian standardized difference test"},
        {TestFamily::Bayesian, TestKind::Unstandardized,
         "the Bayesian unstandardized difference test"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DifferenceTestName(c.family, c.kind), c.name);
}

// Whatever the pattern, tests and directions: lines of at most 78 characters that begin with
// a space, naming both tests, the criteria and which scores are the poor ones.
TEST(SummarizeDissociation, LinesFitTheReportAndNameTheCriteria) {
    // This covers all four pairings of the two directions. The words say "both tests" when the
    // directions agree and name each test when they differ.
    const struct {
        DeficitDirection x, y;
        const char* words;
    } directionWords[] = {
        {DeficitDirection::LowerIsWorse, DeficitDirection::LowerIsWorse,
         "(lower scores are poorer on both tests)"},
        {DeficitDirection::HigherIsWorse, DeficitDirection::HigherIsWorse,
         "(higher scores are poorer on both tests)"},
        {DeficitDirection::LowerIsWorse, DeficitDirection::HigherIsWorse,
         "(lower scores are poorer on Test X, higher ones on Test Y)"},
        {DeficitDirection::HigherIsWorse, DeficitDirection::LowerIsWorse,
         "(higher scores are poorer on Test X, lower ones on Test Y)"},
    };
    // One p below .05 and one above, taken for px, py and pd, give all eight patterns. Across 2
    // families, 2 kinds and 4 direction pairs, that makes 128 summaries checked.
    const ExtendedReal ps[] = {ExtendedConstant(0.01L, 0xa3d70a3d70a3d70a, 0x3ff8), 0.5_ext};
    for (const TestFamily family : {TestFamily::Frequentist, TestFamily::Bayesian}) {
        for (const TestKind kind : {TestKind::Standardized, TestKind::Unstandardized}) {
            for (const auto& d : directionWords) {
                for (const ExtendedReal px : ps) {
                    for (const ExtendedReal py : ps) {
                        for (const ExtendedReal pd : ps) {
                            const DissociationSummary s =
                                SummarizeDissociation({px, py, pd}, {family, kind, d.x, d.y});
                            // Every line must fit DissociationLineWidth and start with exactly one
                            // space. The size assertion ensures line[0] and line[1] exist before
                            // they are read, and it stops this summary's checks if a line is
                            // shorter.
                            for (const std::string& line : s.Lines) {
                                EXPECT_LE(line.size(), DissociationLineWidth) << line;
                                ASSERT_GE(line.size(), 2u);
                                EXPECT_EQ(line[0], ' ') << line;
                                EXPECT_NE(line[1], ' ') << line;
                            }
                            const std::string text = Joined(s.Lines);
                            // The criteria sentence embeds the family's deficit test name and the
                            // direction words. It is found in the joined text, so where it wraps
                            // does not matter.
                            EXPECT_NE(text.find(" Deficits: " + DeficitTestName(family) +
                                                ", a one-tailed p below .05 in the direction "
                                                "of poorer performance " +
                                                d.words),
                                      std::string::npos)
                                << text;
                            // The difference criterion names the family and kind's test and states
                            // the two-tailed rule.
                            EXPECT_NE(text.find(" Difference: " +
                                                DifferenceTestName(family, kind) +
                                                ", significant when its two-tailed p is below "
                                                ".05."),
                                      std::string::npos)
                                << text;
                        }
                    }
                }
            }
        }
    }
}

// The published worked example 1 (controls X 60, 7; Y 24, 4.8; r = 0.68; n = 20; the case
// X 33, Y 15) is a strong dissociation by the frequentist tests: deficits on both tests
// (one-tailed p 0.000656 and 0.0415) and a significant difference (revised standardized
// difference test, p 0.033). The whole text, as a report shows it.
TEST(SummarizeDissociation, PublishedExampleIsAStrongDissociation) {
    // The fields are control mean and SD for X, then for Y, then r, n, and the case's X and Y
    // scores.
    const AnalysisInputs in{60, 7, 24, 4.8, 0.68, 20, 33, 15};
    // PValuesOf collects the two deficit tests' p values and the difference test's p into the
    // structure that SummarizeDissociation reads.
    const DissociationPValues p =
        PValuesOf(FrequentistDeficitTest(TestXInputs(in), 20, DeficitDirection::LowerIsWorse, "X"),
                  FrequentistDeficitTest(TestYInputs(in), 20, DeficitDirection::LowerIsWorse, "Y"),
                  RevisedStandardizedDifferenceTest(in, 20));
    // Default options must mean the frequentist family, the standardized kind and lower scores
    // poorer on both tests. The expected text names exactly these.
    const DissociationSummary s = SummarizeDissociation(p, {});
    EXPECT_EQ(s.Pattern, DissociationPattern::StrongDissociation);
    // The exact report has three parts: the headline wrapped to the line width, the two criteria,
    // and the definitions of classical and strong dissociation. Every line begins with a space.
    const std::vector<std::string> expected = {
        " Dissociation (alpha = .05): a strong dissociation. Deficits on both Test X",
        " and Test Y, and a significant difference between them.",
        " Deficits: the t test for a single case, a one-tailed p below .05 in the",
        " direction of poorer performance (lower scores are poorer on both tests); a p",
        " of .05 or more is within normal limits.",
        " Difference: the revised standardized difference test, significant when its",
        " two-tailed p is below .05.",
        " A classical dissociation is a deficit on one test, the other within normal",
        " limits and a significant difference; a strong dissociation is deficits on",
        " both tests and a significant difference.",
    };
    // The vectors are compared whole, so line breaks, order and count must match exactly.
    EXPECT_EQ(s.Lines, expected);

    // The unstandardized difference test (p 0.0029) agrees.
    const DissociationPValues u =
        PValuesOf(FrequentistDeficitTest(TestXInputs(in), 20, DeficitDirection::LowerIsWorse, "X"),
                  FrequentistDeficitTest(TestYInputs(in), 20, DeficitDirection::LowerIsWorse, "Y"),
                  UnstandardizedDifferenceTest(in, 20));
    // Only the pattern is compared here. The options name the unstandardized test, matching the p
    // value that was passed in.
    EXPECT_EQ(SummarizeDissociation(u, {TestFamily::Frequentist, TestKind::Unstandardized})
                  .Pattern,
              DissociationPattern::StrongDissociation);
}

// The Bayesian p values: the deficit tests' one-tailed p and the difference test's two-tailed
// p (RunAnalysis's PValue), each carried in full.
TEST(SummarizeDissociation, BayesianPValues) {
    // These are the same inputs as the published example above.
    const AnalysisInputs in{60, 7, 24, 4.8, 0.68, 20, 33, 15};
    const BayesianDeficitResult x =
        BayesianDeficitTest(TestXInputs(in), 20, DeficitDirection::LowerIsWorse, "X");
    // With higher scores counted as poorer on Y, the case's 15 against a control mean of 24 lies
    // in the direction of better performance.
    const BayesianDeficitResult y =
        BayesianDeficitTest(TestYInputs(in), 20, DeficitDirection::HigherIsWorse, "Y");
    // The difference p comes from the full standardized analysis rather than from a frequentist
    // test.
    const AnalysisResult difference = RunAnalysis(in, 20, TestKind::Standardized);
    const DissociationPValues p = PValuesOf(x, y, difference);
    // Exact equality checks that PValuesOf carries each p through unchanged, without rounding or
    // conversion.
    EXPECT_EQ(p.DeficitX, x.POneTailed);
    EXPECT_EQ(p.DeficitY, y.POneTailed);
    EXPECT_EQ(p.Difference, difference.PValue);
    // With higher scores the poor ones on Y, the case's low Y is no deficit.
    const DissociationSummary s =
        SummarizeDissociation(p, {TestFamily::Bayesian, TestKind::Standardized,
                                  DeficitDirection::LowerIsWorse, DeficitDirection::HigherIsWorse});
    // The result is a deficit on X, none on Y and a significant difference, which is the classical
    // dissociation on X. The directions passed here match those used for the deficit tests.
    EXPECT_EQ(s.Pattern, DissociationPattern::ClassicalDissociationX);
}

}  // namespace
}  // namespace talvane
