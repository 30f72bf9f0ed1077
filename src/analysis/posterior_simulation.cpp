#include "analysis/posterior_simulation.h"

#if defined(_WIN32)
#include <malloc.h>
#else
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#include "analysis/helper_placement.h"
#include "analysis/kept_per_thread.h"
#include "analysis/matrix_handling.h"
#include "analysis/summarize_draws.h"
#include "analysis/usable_cpus.h"
#include "distrib/argument_checks.h"
#include "distrib/float_environment.h"
#include "distrib/float_faults.h"
#include "distrib/uniform_random.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {

using Matrix2 = Matrix<2>;

Matrix2 Inverse(const Matrix2& m) {
    const std::optional<Matrix2> inverse = CompleteInverse(m, 2);
    if (!inverse)
        throw AnalysisError(SingularCovarianceMessage);
    return *inverse;
}

// Everything the loop keeps fixed.
struct Setup {
    Matrix2 l;   // Cholesky factor of the inverse of the scale matrix
    Matrix2 lt;  // its transpose
    ExtendedReal rootPrecision;  // √n, or √(1/h) at the case's covariate values
    bool calibrated = false;  // the calibrated prior's acceptance step follows a, b and c
    // The elimination inverts the scale matrix B itself: a drawn W it cannot invert is nearly
    // singular through its variates alone, and is inverted from its factors.
    bool scaleInvertible = false;
};

// `precision` divides the covariance of the drawn means: n, or 1/h for the controls at the
// case's covariate values.
Setup PrepareSetup(const AnalysisInputs& in, std::int32_t n, ExtendedReal precision,
                   Prior prior) {
    const ExtendedReal nMinus1 = static_cast<ExtendedReal>(n - 1);
    const ExtendedReal sdX = in.SdX;
    const ExtendedReal sdY = in.SdY;
    const double sxx = static_cast<double>(sdX * sdX * nMinus1);
    const double syy = static_cast<double>(sdY * sdY * nMinus1);
    const double sxy = static_cast<double>(sdX * sdY * in.Correlation * nMinus1);
    Matrix2 s;
    s(1, 1) = sxx;
    s(1, 2) = sxy;
    s(2, 1) = sxy;
    s(2, 2) = syy;
    if (prior == Prior::Calibrated) {
        // The scale S* = (n - 2) S / (n - 1).
        const ExtendedReal shrink = static_cast<ExtendedReal>(n - 2) / nMinus1;
        for (int i = 1; i <= 2; ++i) {
            for (int j = 1; j <= 2; ++j)
                s(i, j) = s(i, j) * shrink;
        }
    }
    const Matrix2 b = Inverse(s);
    Setup setup;
    setup.calibrated = prior == Prior::Calibrated;
    setup.scaleInvertible = CompleteInverse(b, 2).has_value();
    setup.l = CholeskyFactor2(b);
    setup.lt = TransposeMatrix(setup.l, 2);
    setup.rootPrecision = Sqrt(precision);
    RaiseFloatingPointFaults();
    return setup;
}

// The correlation of a drawn covariance, as a double.
double Correlation(const Matrix2& sigma) {
    return static_cast<double>(sigma(1, 2) / Sqrt(sigma(1, 1) * sigma(2, 2)));
}

// The statistic t for one drawn covariance sigma and drawn means.
double Statistic(const AnalysisInputs& in, TestKind kind, const Matrix2& sigma, double muX,
                 double muY) {
    const ExtendedReal dx = static_cast<ExtendedReal>(in.CaseX) - muX;
    const ExtendedReal dy = static_cast<ExtendedReal>(in.CaseY) - muY;
    if (kind == TestKind::Unstandardized) {
        return static_cast<double>((dx - dy) /
                                   Sqrt(sigma(1, 1) + sigma(2, 2) - 2.0_ext * sigma(1, 2)));
    }
    const double zx = static_cast<double>(dx / Sqrt(sigma(1, 1)));
    const double zy = static_cast<double>(dy / Sqrt(sigma(2, 2)));
    const double rho = Correlation(sigma);
    return static_cast<double>((static_cast<ExtendedReal>(zx) - zy) / Sqrt(2.0_ext - 2.0_ext * rho));
}

// One iteration's five variates, in the order they are drawn.
struct Variates {
    ExtendedReal a, b, c;
    double z1, z2;
};

// The inverse of W = Uᵀ U, U = E Lᵀ upper triangular, from its factors: with V = U⁻¹,
// W⁻¹ = V Vᵀ. Every element is a sum of squares or a product, so no cancellation makes a
// nearly singular W's inverse inaccurate, as the elimination's last pivot does.
Matrix2 CovarianceFromFactors(const Setup& setup, ExtendedReal a, ExtendedReal b,
                              ExtendedReal c) {
    const ExtendedReal u11 = a * setup.lt(1, 1);
    const ExtendedReal u12 = a * setup.lt(1, 2) + c * setup.lt(2, 2);
    const ExtendedReal u22 = b * setup.lt(2, 2);
    const ExtendedReal v11 = 1.0_ext / u11;
    const ExtendedReal v22 = 1.0_ext / u22;
    const ExtendedReal v12 = -u12 / (u11 * u22);
    Matrix2 sigma;
    sigma(1, 1) = v11 * v11 + v12 * v12;
    sigma(1, 2) = v12 * v22;
    sigma(2, 1) = sigma(1, 2);
    sigma(2, 2) = v22 * v22;
    return sigma;
}

// A Wishart matrix with n degrees of freedom and identity scale by the Bartlett
// decomposition (diagonal a and b, c above it), brought to scale B = L Lᵀ, and inverted: the
// drawn covariance.
//
// The elimination refuses a last pivot below its tolerance. Such a W is still a valid draw:
// a and b are positive, so W is positive definite, only nearly singular when b is tiny, which
// a chi-square of one degree of freedom (the calibrated prior at its smallest sample) gives
// now and then. Where the elimination inverts the scale B, the draw's near-singularity is its
// variates' alone, and its inverse is taken from the factors instead; every draw the
// elimination completes keeps its elimination's bits. Where it does not (controls whose
// standard deviations differ by many orders of magnitude and are nearly collinear), the draw
// is refused as before. Raises AnalysisError then.
Matrix2 DrawnCovariance(const Setup& setup, ExtendedReal a, ExtendedReal b, ExtendedReal c) {
    Matrix2 e;
    e(1, 1) = a;
    e(1, 2) = c;
    e(2, 1) = 0.0_ext;
    e(2, 2) = b;
    const Matrix2 f = TransposeMatrix(e, 2);
    const Matrix2 g = MultiplyMatrices(f, e, 2);
    const Matrix2 h = MultiplyMatrices(setup.l, g, 2);
    const Matrix2 w = MultiplyMatrices(h, setup.lt, 2);
    const std::optional<Matrix2> inverse = CompleteInverse(w, 2);
    if (inverse)
        return *inverse;
    if (!setup.scaleInvertible || !(a > 0.0_ext && b > 0.0_ext))
        throw AnalysisError(SingularCovarianceMessage);
    return CovarianceFromFactors(setup, a, b, c);
}

// The drawn means and the statistic for a drawn covariance and the last two normals.
double DrawnStatistic(const AnalysisInputs& in, TestKind kind, const Setup& setup,
                      const Matrix2& sigma, double z1, double z2) {
    const Matrix2 k = CholeskyFactor2(sigma);
    const double muX = static_cast<double>(k(1, 1) * z1 / setup.rootPrecision + in.MeanX);
    const double muY =
        static_cast<double>((k(2, 1) * z1 + k(2, 2) * z2) / setup.rootPrecision + in.MeanY);
    return Statistic(in, kind, sigma, muX, muY);
}

// A draw finished from its variates, as the checked loop makes it: its statistic in
// `statistic`, its probability returned.
double FinishDraw(const AnalysisInputs& in, TestKind kind, const Setup& setup,
                  const NormalDistribution& normal, const Variates& v, double& statistic) {
    const Matrix2 sigma = DrawnCovariance(setup, v.a, v.b, v.c);
    statistic = DrawnStatistic(in, kind, setup, sigma, v.z1, v.z2);
    return static_cast<double>(normal.Cdf(statistic));
}

// Draws a, b and c; under the calibrated prior, again until the covariance they give passes
// the acceptance step. Raises AnalysisError when that covariance cannot be inverted, or when
// too many in a row fail the step.
void DrawCovarianceVariates(const Setup& setup, const ChiSquareDistribution& chiN,
                            const ChiSquareDistribution& chiNMinus1,
                            const NormalDistribution& normal, RandomGenerator& generator,
                            Variates& v) {
    for (long rejected = 0;; ++rejected) {
        v.a = Sqrt(chiN.Sample(generator));
        v.b = Sqrt(chiNMinus1.Sample(generator));
        v.c = normal.Sample(generator);
        if (!setup.calibrated)
            return;
        const ExtendedReal rho = Correlation(DrawnCovariance(setup, v.a, v.b, v.c));
        const ExtendedReal u = generator.UniformRandom();
        if (u * u <= 1.0_ext - rho * rho)
            return;
        if (rejected + 1 >= CalibratedPriorMostRejections)
            throw AnalysisError(CalibratedPriorRejectionMessage);
    }
}

Variates DrawVariates(const Setup& setup, const ChiSquareDistribution& chiN,
                      const ChiSquareDistribution& chiNMinus1,
                      const NormalDistribution& normal, RandomGenerator& generator) {
    Variates v;
    DrawCovarianceVariates(setup, chiN, chiNMinus1, normal, generator, v);
    v.z1 = static_cast<double>(normal.Sample(generator));
    v.z2 = static_cast<double>(normal.Sample(generator));
    return v;
}

}  // namespace

namespace {

ExtendedReal RunCheckedSimulation(const AnalysisInputs& in, std::int32_t n, ExtendedReal precision,
                                  TestKind kind, const ChiSquareDistribution& chiN,
                                  const ChiSquareDistribution& chiNMinus1,
                                  const NormalDistribution& normal, RandomGenerator& generator,
                                  std::span<double> draws, std::span<double> statistics,
                                  Prior prior) {
    const Setup setup = PrepareSetup(in, n, precision, prior);
    ExtendedReal sum = 0.0_ext;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        Variates v;
        DrawCovarianceVariates(setup, chiN, chiNMinus1, normal, generator, v);
        const Matrix2 sigma = DrawnCovariance(setup, v.a, v.b, v.c);
        const double z1 = static_cast<double>(normal.Sample(generator));
        const double z2 = static_cast<double>(normal.Sample(generator));
        const double t = DrawnStatistic(in, kind, setup, sigma, z1, z2);
        RaiseFloatingPointFaults();
        if (!statistics.empty())
            statistics[i] = t;
        double p;
        try {
            p = static_cast<double>(normal.Cdf(t));
        } catch (const ArgumentError&) {
            throw AnalysisError(ExtremeStatisticMessage);
        }
        sum = sum + p;
        draws[i] = p;
    }
    RaiseFloatingPointFaults();
    return sum;
}

}  // namespace

ExtendedReal RunPosteriorSimulation(const AnalysisInputs& in, std::int32_t n, TestKind kind,
                                   const ChiSquareDistribution& chiN,
                                   const ChiSquareDistribution& chiNMinus1,
                                   const NormalDistribution& normal, RandomGenerator& generator,
                                   std::span<double> draws, std::span<double> statistics,
                                   Prior prior) {
    return RunCheckedSimulation(in, n, static_cast<ExtendedReal>(n), kind, chiN, chiNMinus1,
                                normal, generator, draws, statistics, prior);
}

namespace {

// Beyond this the one thread that draws the variates is the bottleneck.
constexpr int kMostThreads = 4;
// Draws handed from the thread that draws the variates to the threads that finish them.
constexpr int kChunk = 256;

// An atomic alone on its cache line, so that the threads' writes to one do not slow the
// reads of another.
template <typename T>
struct alignas(64) Shared {
    std::atomic<T> value{};
};

// The variates wait in a ring of this many chunks (2 MiB, one huge page where the system
// gives one) between the thread that draws them and the threads that finish them: enough
// that the drawing thread seldom waits, without faulting in memory for every draw.
constexpr int kRingChunks = 128;
constexpr int kRingSize = kRingChunks * kChunk;

// Memory for `count` values of a trivial type, aligned to 2 MiB and, where the system allows,
// backed by huge pages: a new process then faults it in a few times instead of once a page.
template <typename T>
class HugePageArray {
  public:
    explicit HugePageArray(std::size_t count) {
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        const std::size_t bytes = (count * sizeof(T) + kHuge - 1) / kHuge * kHuge;
#if defined(_WIN32)
        // Windows has no aligned_alloc; its own aligned allocation is freed by _aligned_free.
        data_ = static_cast<T*>(::_aligned_malloc(bytes, kHuge));
#else
        data_ = static_cast<T*>(std::aligned_alloc(kHuge, bytes));
#endif
        if (data_ == nullptr)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(data_, bytes, MADV_HUGEPAGE);  // a refusal only costs speed
#endif
        std::uninitialized_value_construct_n(data_, count);
    }
    ~HugePageArray() {
#if defined(_WIN32)
        ::_aligned_free(data_);
#else
        std::free(data_);
#endif
    }
    HugePageArray(const HugePageArray&) = delete;
    HugePageArray& operator=(const HugePageArray&) = delete;
    T* data() {
        return data_;
    }
    T& operator[](std::size_t i) {
        return data_[i];
    }

  private:
    T* data_ = nullptr;
};

// What a finishing thread needs, copied to its own stack: the thread that draws the variates
// writes to its stack all the time, and reading anything near that would cost a cache miss.
struct FinishJob {
    AnalysisInputs in;
    TestKind kind;
    Setup setup;
    const NormalDistribution* normal;
    const Variates* ring;  // draw i's variates at i % kRingSize
    double* draws;
    double* statistics;
    int count;
    Shared<int>* produced;                  // draws whose variates are in the ring
    Shared<int>* nextChunk;                 // the first draw no thread has claimed
    std::atomic<unsigned char>* chunkDone;  // per chunk: finished, its ring slots free
    Shared<bool>* failed;
};

// Claims the next chunk when all its variates are there, and finishes it. False when there
// is no such chunk now. Raises what a draw raises.
bool FinishOneChunk(const FinishJob& job) {
    int start = job.nextChunk->value.load(std::memory_order_relaxed);
    do {
        if (start >= job.count || job.produced->value.load(std::memory_order_acquire) <
                                      std::min(start + kChunk, job.count))
            return false;
    } while (!job.nextChunk->value.compare_exchange_weak(start, start + kChunk,
                                                         std::memory_order_relaxed));
    const int end = std::min(start + kChunk, job.count);
    for (int i = start; i < end; ++i) {
        job.draws[i] = FinishDraw(job.in, job.kind, job.setup, *job.normal, job.ring[i % kRingSize],
                                  job.statistics[i]);
    }
    job.chunkDone[start / kChunk].store(1, std::memory_order_release);
    return true;
}

// Finishes chunks until every one is claimed. False when a draw failed or another thread
// gave up.
bool FinishDraws(FinishJob job) {
    try {
        while (job.nextChunk->value.load(std::memory_order_relaxed) < job.count) {
            if (job.failed->value.load(std::memory_order_relaxed))
                return false;
            if (!FinishOneChunk(job))
                std::this_thread::yield();
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The same simulation without the checks between iterations: the variates are drawn in
// order on the calling thread while `threads` - 1 more threads, and the calling thread once
// it is done, finish the draws (covariance, statistic, probability) in chunks. Every draw is
// the same computation as in RunPosteriorSimulation, so the values are the same bits. Any
// exception or floating-point flag, on any thread, gives nothing: the caller then runs
// RunPosteriorSimulation, whose error is the one to report.
std::optional<ExtendedReal> RunPosteriorSimulationUnchecked(
    const AnalysisInputs& in, std::int32_t n, ExtendedReal precision, TestKind kind,
    const ChiSquareDistribution& chiN,
    const ChiSquareDistribution& chiNMinus1, const NormalDistribution& normal,
    RandomGenerator& generator, std::span<double> draws, std::span<double> statistics,
    int threads, Prior prior) {
    const int count = static_cast<int>(draws.size());
    std::optional<Setup> setup;
    try {
        setup = PrepareSetup(in, n, precision, prior);
    } catch (...) {
        return std::nullopt;
    }
    if (threads <= 1) {
        // One thread: each draw finished as soon as its variates are drawn.
        try {
            for (std::size_t i = 0; i < draws.size(); ++i) {
                const Variates v = DrawVariates(*setup, chiN, chiNMinus1, normal, generator);
                draws[i] = FinishDraw(in, kind, *setup, normal, v, statistics[i]);
            }
        } catch (...) {
            return std::nullopt;
        }
        if (FloatingPointFaultRaised())
            return std::nullopt;
    } else {
        // The ring is this thread's, kept from one analysis to the next.
        TALVANE_KEPT_PER_THREAD std::optional<HugePageArray<Variates>> ringStore;
        if (!ringStore)
            ringStore.emplace(static_cast<std::size_t>(kRingSize));
        HugePageArray<Variates>& ring = *ringStore;
        std::vector<std::atomic<unsigned char>> chunkDone(
            static_cast<std::size_t>((count + kChunk - 1) / kChunk));
        Shared<int> produced, nextChunk;
        Shared<bool> failed;
        const FinishJob job{in,
                            kind,
                            *setup,
                            &normal,
                            ring.data(),
                            draws.data(),
                            statistics.data(),
                            count,
                            &produced,
                            &nextChunk,
                            chunkDone.data(),
                            &failed};

        const HelperPlacement placement;
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t) {
            helpers.emplace_back([job, &placement] {
                placement.Release();
                // Each thread has its own floating-point control and flags; a new thread's
                // control is not always the one the analysis needs (Windows).
                SetComputingFloatEnvironment();
                ClearFloatingPointFaults();
                if (!FinishDraws(job) || FloatingPointFaultRaised())
                    job.failed->value.store(true);
            });
            placement.MoveAway(helpers.back());
        }
        try {
            for (int i = 0; i < count && !failed.value.load(std::memory_order_relaxed); ++i) {
                // A full ring: the chunk whose slots come next must be finished first, by this
                // thread when no other has claimed it.
                const int reused = i / kChunk - kRingChunks;
                if (i % kChunk == 0 && reused >= 0) {
                    while (!chunkDone[static_cast<std::size_t>(reused)].load(
                               std::memory_order_acquire) &&
                           !failed.value.load(std::memory_order_relaxed)) {
                        if (!FinishOneChunk(job))
                            std::this_thread::yield();
                    }
                }
                ring[static_cast<std::size_t>(i % kRingSize)] =
                    DrawVariates(*setup, chiN, chiNMinus1, normal, generator);
                if ((i + 1) % kChunk == 0 || i + 1 == count)
                    produced.value.store(i + 1, std::memory_order_release);
            }
        } catch (...) {
            failed.value.store(true);
        }
        if (!failed.value.load() && !FinishDraws(job))
            failed.value.store(true);
        for (std::thread& helper : helpers)
            helper.join();
        if (failed.value.load() || FloatingPointFaultRaised())
            return std::nullopt;
    }

    ExtendedReal sum = 0.0_ext;
    for (const double p : draws)
        sum = sum + p;
    return sum;
}

}  // namespace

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
    const ExtendedReal nMinus1 = static_cast<ExtendedReal>(n - 1);
    const ExtendedReal sdX = in.SdX;
    const ExtendedReal sdY = in.SdY;
    if (!std::isfinite(static_cast<double>(sdX * sdX * nMinus1)))
        throw AnalysisError(SdTooLargeMessage("X"));
    if (!std::isfinite(static_cast<double>(sdY * sdY * nMinus1)))
        throw AnalysisError(SdTooLargeMessage("Y"));
    CaseZScores(in, result);
    if (!std::isfinite(result.ZScoreX))
        throw AnalysisError(CaseTooFarMessage("X"));
    if (!std::isfinite(result.ZScoreY))
        throw AnalysisError(CaseTooFarMessage("Y"));
}

// The first `iterations` draws and statistics of the analysis from the start seeds, and their
// sum; a floating-point fault leaves as FloatingPointError.
ExtendedReal DrawChecked(const AnalysisInputs& inputs, std::int32_t n, ExtendedReal precision,
                         TestKind kind, int threads, Prior prior, std::span<double> draws,
                         std::span<double> statistics, AnalysisTrace* trace) {
    // The Wishart's degrees of freedom: n, or n - 2 under the calibrated prior.
    const std::int32_t degrees = prior == Prior::Calibrated ? n - 2 : n;
    const ChiSquareDistribution chiN(static_cast<ExtendedReal>(degrees));
    const ChiSquareDistribution chiNMinus1(static_cast<ExtendedReal>(degrees - 1));
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    RandomGenerator generator;
    std::optional<ExtendedReal> unchecked =
        RunPosteriorSimulationUnchecked(inputs, n, precision, kind, chiN, chiNMinus1, normal,
                                        generator, draws, statistics, threads, prior);
    ExtendedReal sum;
    if (unchecked) {
        sum = *unchecked;
    } else {
        // Something failed: the checked run, from the start seeds again, meets the first draw
        // at fault and raises its error.
        generator = RandomGenerator();
        ClearFloatingPointFaults();
        sum = RunCheckedSimulation(inputs, n, precision, kind, chiN, chiNMinus1, normal,
                                   generator, draws, statistics, prior);
    }
    if (trace) {
        trace->drawSum = sum;
        trace->seed1After = generator.Seed1();
        trace->seed2After = generator.Seed2();
        if (trace->keepDraws)
            trace->draws.assign(draws.begin(), draws.end());
        if (trace->keepStatistics)
            trace->statistics.assign(statistics.begin(), statistics.end());
    }
    return sum;
}

// The draws and statistics of the analyses on this thread, kept from one to the next: arrays
// made afresh would be faulted in afresh by every analysis, which costs more than the sort of
// them. Both lie in one huge page where the system gives one, so that a process that runs one
// analysis takes one page fault for them instead of about four hundred. Every element is
// written before it is read.
HugePageArray<double>& DrawStore(std::optional<HugePageArray<double>>& drawStore) {
    if (!drawStore)
        drawStore.emplace(std::size_t{2} * IterationCount);
    return *drawStore;
}

// The simulation and its summary; a floating-point fault leaves as FloatingPointError.
void RunAnalysisChecked(const AnalysisInputs& inputs, std::int32_t n, ExtendedReal precision,
                        TestKind kind, int threads, Prior prior, AnalysisResult& result,
                        AnalysisTrace* trace) {
    TALVANE_KEPT_PER_THREAD std::optional<HugePageArray<double>> drawStore;
    HugePageArray<double>& store = DrawStore(drawStore);
    const std::span<double> draws(store.data(), IterationCount);
    const std::span<double> statistics(store.data() + IterationCount, IterationCount);
    const ExtendedReal sum =
        DrawChecked(inputs, n, precision, kind, threads, prior, draws, statistics, trace);
    SummarizeDraws(draws, sum, result);
    SummarizeStatistics(statistics, result);
    result.ZDcc = CaseEffectSize(inputs, kind);
    RaiseFloatingPointFaults();
}

}  // namespace

AnalysisResult RunAnalysis(const AnalysisInputs& inputs, std::int32_t n, TestKind kind,
                           AnalysisTrace* trace, int threads, Prior prior) {
    return RunConditionedAnalysis(inputs, n, static_cast<ExtendedReal>(n), kind, trace, threads,
                                  prior);
}

ExtendedReal ConditionedAnalysisPValue(const AnalysisInputs& inputs, std::int32_t n,
                                       ExtendedReal precision, TestKind kind, Prior prior,
                                       std::int32_t iterations) {
    if (iterations < 1 || iterations > IterationCount)
        throw AnalysisError("The number of iterations must lie between 1 and " +
                            std::to_string(IterationCount) + ".");
    if (prior == Prior::Calibrated && n < 4)
        throw AnalysisError(CalibratedPriorSampleMessage);
    AnalysisResult ranges;
    CheckRanges(inputs, n, ranges);
    SetComputingFloatEnvironment();
    ClearFloatingPointFaults();
    TALVANE_KEPT_PER_THREAD std::optional<HugePageArray<double>> drawStore;
    HugePageArray<double>& store = DrawStore(drawStore);
    const auto count = static_cast<std::size_t>(iterations);
    try {
        const ExtendedReal sum =
            DrawChecked(inputs, n, precision, kind, 1, prior, std::span(store.data(), count),
                        std::span(store.data() + IterationCount, count), nullptr);
        RaiseFloatingPointFaults();
        return FoldedPercentOfDrawSum(sum, iterations).percent / 50.0_ext;
    } catch (const FloatingPointError&) {
        throw AnalysisError(TooExtremeMessage);
    }
}

AnalysisResult RunConditionedAnalysis(const AnalysisInputs& inputs, std::int32_t n,
                                      ExtendedReal precision, TestKind kind, AnalysisTrace* trace,
                                      int threads, Prior prior) {
    if (prior == Prior::Calibrated && n < 4)
        throw AnalysisError(CalibratedPriorSampleMessage);
    AnalysisResult result;
    CheckRanges(inputs, n, result);
    if (threads <= 0 || !kThreadsAvailable)
        threads = std::min(UsableCpuCount(), kMostThreads);

    // The calling thread computes too: whatever started it, it gets the control the
    // analysis is defined in.
    SetComputingFloatEnvironment();
    ClearFloatingPointFaults();
    try {
        RunAnalysisChecked(inputs, n, precision, kind, threads, prior, result, trace);
    } catch (const FloatingPointError&) {
        throw AnalysisError(TooExtremeMessage);
    }
    return result;
}

}  // namespace talvane
