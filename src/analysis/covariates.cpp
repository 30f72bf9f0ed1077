/*
 * Computes the control sample's means, standard deviations and correlation at the case's covariate
 * values, from summary statistics alone, in extended precision. ConditionOnCovariates copies the
 * covariates' block of the correlation matrix and inverts it with CompleteInverse. It expresses
 * the case's covariate values as standard scores and derives the precision from their distance. It
 * then takes each test's regression weights, conditioned mean, residual standard deviation and,
 * for two tests, their partial correlation. Floating-point faults are cleared first and checked
 * last. FirstDependentVariable checks a whole correlation matrix separately with its own Cholesky
 * factorization.
 */
#include "analysis/covariates.h"

#include <cmath>
#include <optional>

#include "analysis/matrix_handling.h"
#include "analysis/posterior_simulation.h"
#include "distrib/float_faults.h"

namespace talvane {

// A linear scan over the variables, so with duplicate names the first one wins.
int ControlSummary::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (variables[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::string SingularCovariatesMessage(std::string_view names) {
    return "The covariates " + std::string(names) +
           " are linearly dependent in the control sample (their correlation matrix is "
           "singular or too close to singular to invert): leave out one of them.";
}

std::string ExplainedCompletelyMessage(std::string_view test) {
    return "The covariates account for all of the variance of " + std::string(test) +
           " in the control sample: nothing is left to compare the case with.";
}

std::optional<std::size_t> FirstDependentVariable(
    const std::vector<std::vector<double>>& r) {
    const std::size_t p = r.size();
    std::vector<std::vector<ExtendedReal>> l(p, std::vector<ExtendedReal>(p, 0.0_ext));
    for (std::size_t j = 0; j < p; ++j) {
        ExtendedReal pivot = static_cast<ExtendedReal>(r[j][j]);
        for (std::size_t k = 0; k < j; ++k)
            pivot = pivot - l[j][k] * l[j][k];
        // The comparison is written so that a NaN pivot also fails. For r = [[1, 1], [1, 1]]: j =
        // 0 has pivot 1 and l[1][0] = 1; then j = 1 has pivot 1 − 1 = 0, so 1 is returned.
        if (!(pivot > static_cast<ExtendedReal>(1e-12)))
            return j;
        l[j][j] = Sqrt(pivot);
        for (std::size_t i = j + 1; i < p; ++i) {
            ExtendedReal sum = static_cast<ExtendedReal>(r[i][j]);
            for (std::size_t k = 0; k < j; ++k)
                sum = sum - l[i][k] * l[j][k];
            l[i][j] = sum / l[j][j];
        }
    }
    // An empty matrix has no pivots and also reaches here.
    return std::nullopt;
}

namespace {

// a · b, the products added in order.
ExtendedReal Dot(const std::vector<ExtendedReal>& a, const std::vector<ExtendedReal>& b) {
    ExtendedReal sum = 0.0_ext;
    // The loop runs over a's length, so b must be at least as long.
    for (std::size_t i = 0; i < a.size(); ++i)
        sum = sum + a[i] * b[i];
    return sum;
}

// C⁻¹v for the inverse `inverse` of the leading m × m block.
std::vector<ExtendedReal> Times(const tMatrix& inverse, const std::vector<ExtendedReal>& v) {
    std::vector<ExtendedReal> result(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        ExtendedReal sum = 0.0_ext;
        for (std::size_t j = 0; j < v.size(); ++j)
            sum = sum + inverse(static_cast<int>(i) + 1, static_cast<int>(j) + 1) * v[j];
        result[i] = sum;
    }
    return result;
}

}  // namespace

ConditionedControls ConditionOnCovariates(const ControlSummary& controls,
                                          std::span<const std::size_t> tests,
                                          std::span<const Covariate> covariates) {
    const std::size_t m = covariates.size();
    const auto& r = controls.correlations;
    // Clearing the faults here means the check at the end sees only faults raised by this
    // computation.
    ClearFloatingPointFaults();
    const ExtendedReal n = static_cast<ExtendedReal>(controls.n);
    const ExtendedReal nMinus1 = static_cast<ExtendedReal>(controls.n - 1);
    // (n − 1)/(n − m − 1) rescales each residual variance to n − m − 1 degrees of freedom; for
    // example, n = 20 and m = 2 give 19/17.
    const ExtendedReal residualShare =
        nMinus1 / static_cast<ExtendedReal>(controls.n - static_cast<std::int32_t>(m) - 1);

    // The covariates' correlation matrix, judged singular or not on that scale, so that a
    // covariate recorded in small units is not refused.
    tMatrix c;
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < m; ++j)
            c(static_cast<int>(i) + 1, static_cast<int>(j) + 1) =
                r[covariates[i].variable][covariates[j].variable];
    }
    tMatrix inverse;
    // With no covariates the inverse is never filled; d is then empty, so Times returns an empty
    // vector and the distance is 0.
    if (m > 0) {
        const std::optional<tMatrix> complete = CompleteInverse(c, static_cast<int>(m));
        if (!complete) {
            std::string names;
            for (std::size_t i = 0; i < m; ++i)
                names += (i == 0 ? "" : ", ") + controls.variables[covariates[i].variable].name;
            throw AnalysisError(SingularCovariatesMessage(names));
        }
        inverse = *complete;
    }

    // The case's covariate values in standard deviations from the controls' means.
    std::vector<ExtendedReal> d(m);
    for (std::size_t i = 0; i < m; ++i) {
        const ControlVariable& v = controls.variables[covariates[i].variable];
        d[i] = (static_cast<ExtendedReal>(covariates[i].caseValue) - v.mean) / v.sd;
    }
    const ExtendedReal distance = Dot(d, Times(inverse, d));

    ConditionedControls result;
    result.effectiveN = controls.n - static_cast<std::int32_t>(m);
    // Worked example: n = 20 and a distance of 0.5 give 20 / (1 + 20·0.5/19) ≈ 13.1. A distance of
    // 0 leaves exactly n.
    result.precision = n / (1.0_ext + n * distance / nMinus1);

    // Each test's correlations with the covariates, and their regression weights.
    std::vector<std::vector<ExtendedReal>> toCovariates, weights;
    for (const std::size_t test : tests) {
        std::vector<ExtendedReal> rj(m);
        for (std::size_t i = 0; i < m; ++i)
            rj[i] = r[test][covariates[i].variable];
        weights.push_back(Times(inverse, rj));
        toCovariates.push_back(std::move(rj));
    }
    std::vector<ExtendedReal> unexplained;
    for (std::size_t j = 0; j < tests.size(); ++j) {
        const ControlVariable& v = controls.variables[tests[j]];
        const ExtendedReal sd = v.sd;
        result.means.push_back(static_cast<double>(v.mean + sd * Dot(weights[j], d)));
        // The share of the test's variance the covariates leave; at rounding's level of 0 (as
        // the matrix inversion judges a pivot) nothing is left.
        const ExtendedReal share = 1.0_ext - Dot(toCovariates[j], weights[j]);
        // A NaN share also throws, because the negated comparison is true for it.
        if (!(share > PivotTolerance))
            throw AnalysisError(ExplainedCompletelyMessage(v.name));
        unexplained.push_back(share);
        result.sds.push_back(static_cast<double>(sd * Sqrt(share * residualShare)));
    }
    // With one test the correlation stays 0.
    if (tests.size() == 2) {
        const ExtendedReal partial = r[tests[0]][tests[1]] - Dot(toCovariates[0], weights[1]);
        result.correlation = static_cast<double>(partial / Sqrt(unexplained[0] * unexplained[1]));
    }
    // A fault from any step above, including the divisions by the standard deviations, is reported
    // as one message.
    if (FloatingPointFaultRaised())
        throw AnalysisError(TooExtremeMessage);
    return result;
}

}  // namespace talvane
