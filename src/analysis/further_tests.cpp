/*
 * Runs the further tests a request asks for and renders them as report lines. RunFurtherTests runs
 * the deficit and difference tests that are asked for, plus those the dissociation summary needs
 * for its chosen family, stores them in the result, and then judges the dissociation from their p
 * values. The report functions read those results back, and FurtherTestsReport dereferences them
 * only under the request flags that caused them to be filled, so it must be given the same request
 * that RunFurtherTests was. Block carries the number formatting and the output vector shared by
 * each report piece.
 */
#include "analysis/further_tests.h"

#include "extended/extended_real.h"
#include "validation/number_format.h"

namespace talvane {

FurtherTestsResult RunFurtherTests(const AnalysisInputs& inputs, std::int32_t n, TestKind kind,
                                   const AnalysisResult& difference,
                                   const FurtherTestsRequest& request) {
    // Precision n, at which the covariate forms of the tests give the plain ones.
    return RunFurtherTests(inputs, n, static_cast<ExtendedReal>(n), kind, difference, request);
}

FurtherTestsResult RunFurtherTests(const AnalysisInputs& inputs, std::int32_t n,
                                   ExtendedReal precision, TestKind kind,
                                   const AnalysisResult& difference,
                                   const FurtherTestsRequest& request) {
    FurtherTestsResult result;
    // A summary needs the deficit tests of its own family even when request.deficits is off.
    const bool frequentistSummary =
        request.dissociation && request.dissociationTests == TestFamily::Frequentist;
    const bool bayesianSummary =
        request.dissociation && request.dissociationTests == TestFamily::Bayesian;
    if (request.deficits || frequentistSummary) {
        // The frequentist tests work in double precision, so the extended precision is rounded
        // once and used for both tests.
        const double frequentistPrecision = static_cast<double>(precision);
        result.frequentistX = FrequentistDeficitTest(TestXInputs(inputs), n, frequentistPrecision,
                                                     request.directionX, "X");
        result.frequentistY = FrequentistDeficitTest(TestYInputs(inputs), n, frequentistPrecision,
                                                     request.directionY, "Y");
    }
    if (request.deficits || bayesianSummary) {
        result.bayesianX =
            BayesianDeficitTest(TestXInputs(inputs), n, precision, request.directionX, "X");
        result.bayesianY =
            BayesianDeficitTest(TestYInputs(inputs), n, precision, request.directionY, "Y");
    }
    // Only the difference test of the kind the summary judges runs for it, unless
    // request.frequentist asks for both.
    if (request.frequentist || (frequentistSummary && kind == TestKind::Standardized))
        result.revised = RevisedStandardizedDifferenceTest(inputs, n);
    if (request.frequentist || (frequentistSummary && kind == TestKind::Unstandardized))
        result.unstandardized = UnstandardizedDifferenceTest(inputs, n);

    if (request.dissociation) {
        DissociationPValues p;
        // For a frequentist summary, the results read here were all computed above. Otherwise the
        // Bayesian deficit results are paired with the caller's difference result, whose p is
        // RunAnalysis's two-tailed p.
        if (frequentistSummary) {
            p = kind == TestKind::Standardized
                    ? PValuesOf(*result.frequentistX, *result.frequentistY, *result.revised)
                    : PValuesOf(*result.frequentistX, *result.frequentistY, *result.unstandardized);
        } else {
            p = PValuesOf(*result.bayesianX, *result.bayesianY, difference);
        }
        DissociationTests tests;
        tests.Family = request.dissociationTests;
        tests.Difference = kind;
        tests.DirectionX = request.directionX;
        tests.DirectionY = request.directionY;
        // Kept so that the report can print the p values that were judged next to the verdict.
        result.dissociationP = p;
        result.dissociation = SummarizeDissociation(p, tests);
    }
    return result;
}

namespace {

// Appends to the caller's vector by reference, so that vector must outlive the Block. Every number
// passes through FormatFixed with the Block's decimal separator; p values use a different argument
// from other values, and percentages also gain a % sign.
class Block {
  public:
    Block(std::vector<std::string>& lines, char separator) : lines_(lines), separator_(separator) {}

    std::string P(ExtendedReal p) const { return FormatFixed(p, 1, 5, separator_); }
    std::string Fixed(ExtendedReal value) const { return FormatFixed(value, 1, 3, separator_); }
    std::string Percent(ExtendedReal value) const { return Fixed(value) + "%"; }

    void Add(std::string line) { lines_.push_back(std::move(line)); }

  private:
    std::vector<std::string>& lines_;
    char separator_;
};

const char* WorseScores(DeficitDirection direction) {
    // Any value other than HigherIsWorse reads as "lower".
    return direction == DeficitDirection::HigherIsWorse ? "higher" : "lower";
}

// The note on intervals that could not be computed, as lines indented under their test.
void AddIntervalNote(Block& out, const std::string& note) {
    std::vector<std::string> lines;
    // An indent of 3 lines the note up with its test's detail lines, which begin with three
    // spaces.
    AddParagraph(note, lines, 3);
    for (std::string& line : lines)
        out.Add(std::move(line));
}

}  // namespace

// zName is the effect size's label, chosen by the caller. When IntervalNote is set, the interval
// fields are 0 and mean nothing, so only the point values are printed, followed by the note.
std::vector<std::string> FrequentistDeficitReport(const FrequentistDeficitResult& r,
                                                  std::string_view test, std::string_view zName,
                                                  char decimalSeparator) {
    std::vector<std::string> lines;
    Block out(lines, decimalSeparator);
    out.Add(" Test " + std::string(test) + ", the t test for a single case:");
    out.Add("   t = " + out.Fixed(r.T) + " with " + std::to_string(r.DegreesOfFreedom) +
            " degrees of freedom; one-tailed p = " + out.P(r.POneTailed) +
            ", two-tailed p = " + out.P(r.PTwoTailed));
    if (!r.IntervalNote.empty()) {
        out.Add("   Percentage of controls below the case = " + out.Percent(r.PercentBelow));
        out.Add("   " + std::string(zName) + " = " + out.Fixed(r.ZCc));
        AddIntervalNote(out, r.IntervalNote);
        return lines;
    }
    out.Add("   Percentage of controls below the case = " + out.Percent(r.PercentBelow) +
            ", 95% interval " + out.Percent(r.PercentBelowLower) + " to " +
            out.Percent(r.PercentBelowUpper));
    out.Add("   " + std::string(zName) + " = " + out.Fixed(r.ZCc) + ", 95% interval " +
            out.Fixed(r.ZCcLower) + " to " + out.Fixed(r.ZCcUpper));
    return lines;
}

std::vector<std::string> BayesianDeficitReport(const BayesianDeficitResult& r,
                                               std::string_view test, std::string_view zName,
                                               char decimalSeparator) {
    std::vector<std::string> lines;
    Block out(lines, decimalSeparator);
    out.Add(" Test " + std::string(test) + ", the Bayesian test for a deficit:");
    // Only the two-sided credible intervals are printed; the one-sided fields of the result are
    // not used here.
    out.Add("   one-tailed p = " + out.P(r.POneTailed));
    out.Add("   Percentage of controls below the case = " + out.Percent(r.PercentBelow) +
            ", 95% credible interval " + out.Percent(r.PercentBelowLower) + " to " +
            out.Percent(r.PercentBelowUpper));
    out.Add("   " + std::string(zName) + " = " + out.Fixed(r.ZCc) + ", 95% credible interval " +
            out.Fixed(r.ZCcLower) + " to " + out.Fixed(r.ZCcUpper));
    return lines;
}

std::vector<std::string> RevisedStandardizedReport(const RevisedStandardizedDifferenceResult& rsdt,
                                                   char decimalSeparator) {
    std::vector<std::string> lines;
    Block out(lines, decimalSeparator);
    out.Add(" The revised standardized difference test:");
    // The revised statistic is printed under the label t, with its n − 1 degrees of freedom.
    out.Add("   t = " + out.Fixed(rsdt.Statistic) + " with " +
            std::to_string(rsdt.DegreesOfFreedom) +
            " degrees of freedom; two-tailed p = " + out.P(rsdt.PTwoTailed));
    out.Add("   Percentage of controls with a more extreme difference = " +
            out.Percent(rsdt.PercentMoreExtreme));
    return lines;
}

std::vector<std::string> UnstandardizedDifferenceReport(const UnstandardizedDifferenceResult& udt,
                                                        char decimalSeparator) {
    std::vector<std::string> lines;
    Block out(lines, decimalSeparator);
    out.Add(" The unstandardized difference test:");
    out.Add("   t = " + out.Fixed(udt.T) + " with " + std::to_string(udt.DegreesOfFreedom) +
            " degrees of freedom; two-tailed p = " + out.P(udt.PTwoTailed));
    // Mirrors the deficit report: intervals only when they were solved, and otherwise the note
    // under the point values.
    if (udt.IntervalNote.empty()) {
        out.Add("   Percentage of controls whose difference lies below the case's = " +
                out.Percent(udt.PercentBelow) + ", 95% interval " +
                out.Percent(udt.PercentBelowLower) + " to " + out.Percent(udt.PercentBelowUpper));
        out.Add("   Z-DCC = " + out.Fixed(udt.ZDcc) + ", 95% interval " + out.Fixed(udt.ZDccLower) +
                " to " + out.Fixed(udt.ZDccUpper));
    } else {
        out.Add("   Percentage of controls whose difference lies below the case's = " +
                out.Percent(udt.PercentBelow));
        out.Add("   Z-DCC = " + out.Fixed(udt.ZDcc));
        AddIntervalNote(out, udt.IntervalNote);
    }
    return lines;
}

std::vector<std::string> DissociationReport(const DissociationSummary& summary,
                                            const DissociationPValues& p, char decimalSeparator) {
    std::vector<std::string> lines;
    Block out(lines, decimalSeparator);
    out.Add(" Dissociation summary:");
    // The summary lines already carry their leading space, so they are copied unchanged. The p
    // values are then wrapped with AddParagraph's default indent of 1.
    for (const std::string& line : summary.Lines)
        out.Add(line);
    std::vector<std::string> judged;
    AddParagraph("p values judged: deficit on Test X " + out.P(p.DeficitX) + " and on Test Y " +
                     out.P(p.DeficitY) + " (one-tailed), difference " + out.P(p.Difference) +
                     " (two-tailed)",
                 judged);
    for (std::string& line : judged)
        out.Add(std::move(line));
    return lines;
}

std::vector<std::string> FurtherTestsReport(const FurtherTestsResult& result,
                                            const FurtherTestsRequest& request,
                                            char decimalSeparator) {
    std::vector<std::string> lines;
    // Moves each block's lines onto the end, keeping their order.
    const auto append = [&lines](std::vector<std::string> block) {
        for (std::string& line : block)
            lines.push_back(std::move(line));
    };
    // The deficit section prints four blocks: X frequentist, X Bayesian, Y frequentist, Y
    // Bayesian. request.deficits made RunFurtherTests compute all four, so each dereference finds
    // a result.
    if (request.deficits) {
        lines.push_back("");
        lines.push_back(
            request.directionX == request.directionY
                ? std::string(" Tests for a deficit on each test (") +
                      WorseScores(request.directionX) + " scores are worse on both tests):"
                : std::string(" Tests for a deficit on each test (") +
                      WorseScores(request.directionX) + " scores are worse on Test X, " +
                      WorseScores(request.directionY) + " on Test Y):");
        // At the case's covariate values the effect size is Z-CCC.
        const std::string zName = request.conditioned ? "Z-CCC" : "Z-CC";
        append(FrequentistDeficitReport(*result.frequentistX, "X", zName, decimalSeparator));
        append(BayesianDeficitReport(*result.bayesianX, "X", zName, decimalSeparator));
        append(FrequentistDeficitReport(*result.frequentistY, "Y", zName, decimalSeparator));
        append(BayesianDeficitReport(*result.bayesianY, "Y", zName, decimalSeparator));
    }
    // request.frequentist made RunFurtherTests run both difference tests, whatever kind the
    // summary judges.
    if (request.frequentist) {
        lines.push_back("");
        lines.push_back(" Frequentist tests of the difference between the case's scores:");
        append(RevisedStandardizedReport(*result.revised, decimalSeparator));
        append(UnstandardizedDifferenceReport(*result.unstandardized, decimalSeparator));
    }
    // The summary and its p values exist whenever request.dissociation is set. Each section begins
    // with an empty line to separate it from the one before.
    if (request.dissociation) {
        lines.push_back("");
        append(DissociationReport(*result.dissociation, *result.dissociationP, decimalSeparator));
    }
    return lines;
}

}  // namespace talvane
