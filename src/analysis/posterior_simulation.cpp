#include "analysis/posterior_simulation.h"

#include <cmath>

#include "analysis/matrix_handling.h"
#include "analysis/summarize_draws.h"
#include "distrib/argument_checks.h"
#include "distrib/float_faults.h"
#include "distrib/uniform_random.h"

namespace talvane {

namespace {

using Matrix2 = Matrix<2>;

Matrix2 Inverse(const Matrix2& m) {
    const std::optional<Matrix2> inverse = CompleteInverse(m, 2);
    if (!inverse)
        throw EAnalysisError(SingularCovarianceMessage);
    return *inverse;
}

// Everything the loop keeps fixed.
struct Setup {
    Matrix2 l;   // Cholesky factor of the inverse of the scatter matrix
    Matrix2 lt;  // its transpose
    long double rootN;
};

Setup PrepareSetup(const AnalysisInputs& in, std::int32_t n) {
    const long double nMinus1 = static_cast<long double>(n - 1);
    const long double sdX = in.SdX;
    const long double sdY = in.SdY;
    const double sxx = static_cast<double>(sdX * sdX * nMinus1);
    const double syy = static_cast<double>(sdY * sdY * nMinus1);
    const double sxy = static_cast<double>(sdX * sdY * in.Correlation * nMinus1);
    Matrix2 s;
    s(1, 1) = sxx;
    s(1, 2) = sxy;
    s(2, 1) = sxy;
    s(2, 2) = syy;
    const Matrix2 b = Inverse(s);
    Setup setup;
    setup.l = CholeskyFactor2(b);
    setup.lt = TransposeMatrix(setup.l, 2);
    setup.rootN = std::sqrt(static_cast<long double>(n));
    RaiseFloatingPointFaults();
    return setup;
}

// The statistic t for one drawn covariance sigma and drawn means.
double Statistic(const AnalysisInputs& in, TestKind kind, const Matrix2& sigma, double muX,
                 double muY) {
    const long double dx = static_cast<long double>(in.CaseX) - muX;
    const long double dy = static_cast<long double>(in.CaseY) - muY;
    if (kind == TestKind::Unstandardized) {
        return static_cast<double>((dx - dy) /
                                   std::sqrt(sigma(1, 1) + sigma(2, 2) - 2.0L * sigma(1, 2)));
    }
    const double zx = static_cast<double>(dx / std::sqrt(sigma(1, 1)));
    const double zy = static_cast<double>(dy / std::sqrt(sigma(2, 2)));
    const double rho = static_cast<double>(sigma(1, 2) / std::sqrt(sigma(1, 1) * sigma(2, 2)));
    return static_cast<double>((static_cast<long double>(zx) - zy) / std::sqrt(2.0L - 2.0L * rho));
}

}  // namespace

long double RunPosteriorSimulation(const AnalysisInputs& in, std::int32_t n, TestKind kind,
                                   const tChi_square_distribution& chiN,
                                   const tChi_square_distribution& chiNMinus1,
                                   const tNormal_distribution& normal, RandomGenerator& generator,
                                   std::span<double> draws) {
    const Setup setup = PrepareSetup(in, n);
    long double sum = 0.0L;
    for (double& draw : draws) {
        const long double a = std::sqrt(chiN.Sample(generator));
        const long double b = std::sqrt(chiNMinus1.Sample(generator));
        const long double c = normal.Sample(generator);

        // A Wishart matrix with n degrees of freedom and identity scale by the Bartlett
        // decomposition, brought to scale B = L Lᵀ, and inverted.
        Matrix2 e;
        e(1, 1) = a;
        e(1, 2) = c;
        e(2, 1) = 0.0L;
        e(2, 2) = b;
        const Matrix2 f = TransposeMatrix(e, 2);
        const Matrix2 g = MultiplyMatrices(f, e, 2);
        const Matrix2 h = MultiplyMatrices(setup.l, g, 2);
        const Matrix2 w = MultiplyMatrices(h, setup.lt, 2);
        const Matrix2 sigma = Inverse(w);
        const Matrix2 k = CholeskyFactor2(sigma);

        const double z1 = static_cast<double>(normal.Sample(generator));
        const double z2 = static_cast<double>(normal.Sample(generator));
        const double muX = static_cast<double>(k(1, 1) * z1 / setup.rootN + in.MeanX);
        const double muY =
            static_cast<double>((k(2, 1) * z1 + k(2, 2) * z2) / setup.rootN + in.MeanY);

        const double t = Statistic(in, kind, sigma, muX, muY);
        RaiseFloatingPointFaults();
        double p;
        try {
            p = static_cast<double>(normal.Cdf(t));
        } catch (const EArgumentError&) {
            throw EAnalysisError(ExtremeStatisticMessage);
        }
        sum = sum + p;
        draw = p;
    }
    RaiseFloatingPointFaults();
    return sum;
}

std::string SdTooLargeMessage(std::string_view test) {
    return "The standard deviation on Test " + std::string(test) +
           " is too large to analyse: its square times the sample size minus one is beyond "
           "the range of the arithmetic.";
}

std::string CaseTooFarMessage(std::string_view test) {
    return "The case's score on Test " + std::string(test) +
           " lies too many standard deviations from the control mean to analyse.";
}

namespace {

// The checks that can name the input to blame before the simulation runs. The z scores are
// the report's own, computed here once.
void CheckRanges(const AnalysisInputs& in, std::int32_t n, AnalysisResult& result) {
    const long double nMinus1 = static_cast<long double>(n - 1);
    const long double sdX = in.SdX;
    const long double sdY = in.SdY;
    if (!std::isfinite(static_cast<double>(sdX * sdX * nMinus1)))
        throw EAnalysisError(SdTooLargeMessage("X"));
    if (!std::isfinite(static_cast<double>(sdY * sdY * nMinus1)))
        throw EAnalysisError(SdTooLargeMessage("Y"));
    CaseZScores(in, result);
    if (!std::isfinite(result.ZScoreX))
        throw EAnalysisError(CaseTooFarMessage("X"));
    if (!std::isfinite(result.ZScoreY))
        throw EAnalysisError(CaseTooFarMessage("Y"));
}

// The simulation and its summary; a floating-point fault leaves as EFloatingPointError.
void RunAnalysisChecked(const AnalysisInputs& inputs, std::int32_t n, TestKind kind,
                        RandomGenerator& generator, AnalysisResult& result, AnalysisTrace* trace) {
    const tChi_square_distribution chiN(static_cast<long double>(n));
    const tChi_square_distribution chiNMinus1(static_cast<long double>(n - 1));
    const tNormal_distribution normal(0.0L, 1.0L);

    std::vector<double> draws(IterationCount);
    const long double sum =
        RunPosteriorSimulation(inputs, n, kind, chiN, chiNMinus1, normal, generator, draws);
    if (trace) {
        trace->drawSum = sum;
        trace->seed1After = generator.Seed1();
        trace->seed2After = generator.Seed2();
        if (trace->keepDraws)
            trace->draws = draws;
    }

    SummarizeDraws(draws, sum, result);
    RaiseFloatingPointFaults();
}

}  // namespace

AnalysisResult RunAnalysis(const AnalysisInputs& inputs, std::int32_t n, TestKind kind,
                           AnalysisTrace* trace) {
    AnalysisResult result;
    CheckRanges(inputs, n, result);

    RandomGenerator generator;
    ClearFloatingPointFaults();
    try {
        RunAnalysisChecked(inputs, n, kind, generator, result, trace);
    } catch (const EFloatingPointError&) {
        throw EAnalysisError(TooExtremeMessage);
    }
    return result;
}

}  // namespace talvane
