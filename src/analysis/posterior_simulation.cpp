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
    bool complete = false;
    Matrix2 inverse = InvertMatrix(m, 2, &complete);
    if (!complete)
        throw EAnalysisError(SingularCovarianceMessage);
    return inverse;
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
    if (kind == Unstandardized) {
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

AnalysisResult RunAnalysis(const AnalysisInputs& inputs, std::int32_t n, TestKind kind,
                           AnalysisTrace* trace) {
    RandomGenerator generator;
    ClearFloatingPointFaults();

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

    AnalysisResult result;
    SummarizeDraws(draws, sum, result);
    CaseZScores(inputs, result);
    return result;
}

}  // namespace talvane
