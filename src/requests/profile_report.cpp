/*
 * Builds the plain-text profile report line by line. AppendProfileReport adds a heading, then each
 * test's score and z score, then the squared Mahalanobis distance and the Hotelling and chi-square
 * percentages. Last come the non-central F median and its interval, or the result's interval note
 * in their place. Two local helpers format proportions as percentages and other values with three
 * decimals, both with a point as separator.
 */
#include "requests/profile_report.h"

#include "analysis/report.h"
#include "files/control_value_text.h"
#include "validation/number_format.h"
#include "validation/texts.h"

namespace talvane {

namespace {

// A percentage of a proportion, as the reports show them.
std::string PercentText(double proportion) {
    // Multiplies by 100 before formatting, so a proportion of 0.0123 is formatted from 1.23 and
    // then given its % sign.
    return FormatFixed(100.0 * proportion, 1, 3, '.') + "%";
}

std::string Fixed3(double value) {
    return FormatFixed(value, 1, 3, '.');
}

}  // namespace

void AppendProfileReport(std::vector<std::string>& lines, const ProfileResult& r,
                         std::string_view source, std::span<const std::string> tests,
                         std::span<const double> scores) {
    if (!lines.empty())
        lines.push_back(ReportRuleLine);
    // The test count is turned to text once because it appears in the heading and again as the
    // first degrees of freedom of both the F and the chi-square.
    const std::string p = std::to_string(r.tests);
    lines.insert(lines.end(),
                 {"", " " + std::string(ProgramTitle), "",
                  " Abnormality of the case's profile on " + p + " tests (Mahalanobis distance)",
                  " Controls: " + std::string(source) + " (n = " + std::to_string(r.n) + ")",
                  " The case's scores and z scores:"});
    // Indexes `scores` and `r.z` by position in `tests`, so both must hold at least as many
    // entries as `tests`, in the same order.
    for (std::size_t i = 0; i < tests.size(); ++i)
        lines.push_back("   " + tests[i] + " = " + FormatGeneral6(scores[i]) +
                        " (z = " + Fixed3(r.z[i]) + ")");
    lines.emplace_back();
    lines.push_back(" Squared Mahalanobis distance from the controls' means = " +
                    Fixed3(r.distance));
    lines.emplace_back(" Percentage of controls with a more unusual profile:");
    // The F's second degrees of freedom are n minus the number of tests: with 20 controls and 3
    // tests it reads 3 and 17 df.
    lines.push_back("   Hotelling's T-squared test             = " + PercentText(r.hotellingP) +
                    "  (T-squared " + Fixed3(r.hotellingT2) + "; F " + Fixed3(r.hotellingF) +
                    " with " + p + " and " + std::to_string(r.n - r.tests) + " df)");
    lines.push_back("   Maximum-likelihood chi-square plug-in  = " + PercentText(r.chiSquareP) +
                    "  (chi-square " + Fixed3(r.chiSquare) + " with " + p + " df)");
    // An empty note means the median and interval were computed; otherwise the single note line
    // stands in for all three estimates.
    if (r.intervalNote.empty()) {
        lines.push_back(
            "   Median estimate (non-central F)        = " + PercentText(r.median.proportion) +
            (r.median.atBound ? "  (at its bound: F0 lies below the F's median)" : ""));
        lines.push_back("   its 95% interval                       = " +
                        PercentText(r.lower.proportion) + " to " + PercentText(r.upper.proportion));
    } else {
        lines.push_back("   " + r.intervalNote);
    }
}

}  // namespace talvane
