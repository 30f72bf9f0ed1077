#pragma once
// The control population at the case's covariate values.
//
// The controls' scores Y on k tests (1 or 2) are regressed on their m covariates X (with an
// intercept): B* = (XᵀX)⁻¹XᵀY and Σ* = (Y − XB*)ᵀ(Y − XB*)/(n − m − 1). With x* the case's
// covariate values (and a leading 1), the tests' mean at the case's covariate values is B*ᵀx*,
// and h = x*ᵀ(XᵀX)⁻¹x* says how well the sample pins that mean down. All of it follows
// exactly from the variables' means, standard deviations and correlations and n, which is
// how it is computed here, in extended precision, with d the case's covariate values in
// standard deviations from the covariates' means, C the covariates' correlation matrix, r_j
// test j's correlations with the covariates and w_j = C⁻¹r_j:
//   B*ᵀx*  = mean_j + sd_j (w_j · d)
//   Σ*_jj  = sd_j² (1 − r_j · w_j) (n − 1)/(n − m − 1)
//   Σ*_12  = sd_1 sd_2 (r_12 − r_1 · w_2) (n − 1)/(n − m − 1)
//   1/h    = n / (1 + n (d · C⁻¹d)/(n − 1))
// With no covariate (m = 0) these are the sample's own mean, standard deviations and
// correlation and 1/h = n, so the tests below give their unconditioned results, bit for bit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "extended/extended_real.h"

namespace talvane {

// One variable of the control sample.
struct ControlVariable {
    std::string name;
    double mean = 0;
    double sd = 0;
};

// The control sample summarised: its size, each variable's mean and standard deviation, and
// their correlations (symmetric, 1 on the diagonal), from raw scores or a summary file.
struct ControlSummary {
    std::int32_t n = 0;
    std::vector<ControlVariable> variables;
    std::vector<std::vector<double>> correlations;

    // The variable's index, or -1 when there is none of that name.
    int IndexOf(std::string_view name) const;
};

// A covariate: the control sample's variable and the case's value on it.
struct Covariate {
    std::size_t variable = 0;
    double caseValue = 0;
};

// At most this many covariates: with the intercept, the size of the matrix store.
inline constexpr std::size_t MostCovariates = 19;

// What the tests need of the control population at the case's covariate values.
struct ConditionedControls {
    // n − m: the tests' formulas take it for n (n − m − 1 degrees of freedom).
    std::int32_t effectiveN = 0;
    // 1/h; n when there is no covariate.
    ExtendedReal precision = 0;
    std::vector<double> means;  // B*ᵀx*, one a test, rounded to double
    std::vector<double> sds;    // √Σ*_jj, one a test
    double correlation = 0;     // Σ*_12 / √(Σ*_11 Σ*_22), with two tests
};

// The controls at the covariates' values, for the tests `tests` (indices of variables).
// Raises AnalysisError when the covariates' correlation matrix is singular (naming them), or
// when they leave nothing of a test's variance (naming it). n must exceed m + 1.
ConditionedControls ConditionOnCovariates(const ControlSummary& controls,
                                          std::span<const std::size_t> tests,
                                          std::span<const Covariate> covariates);

// The first variable, in their order, whose correlations with those before it cannot all hold
// with theirs, judged by a Cholesky factorization of `correlations` in extended precision whose
// every pivot must exceed 1e-12; nothing when the matrix is positive definite.
std::optional<std::size_t> FirstDependentVariable(
    const std::vector<std::vector<double>>& correlations);

// The message for covariates whose correlation matrix is singular; `names` as "age, education".
std::string SingularCovariatesMessage(std::string_view names);
// The message for a test whose variance the covariates explain entirely.
std::string ExplainedCompletelyMessage(std::string_view test);

}  // namespace talvane
