/*
 * Computes means, standard deviations and correlations of equal-length columns in extended
 * precision, in two passes over the scores. The first pass sums each column for its mean. The
 * second pass accumulates, for each row, the products of that row's deviations from those means.
 * Only the lower triangle of products is built, and the results copy it into both halves of the
 * correlation matrix.
 */
#include "analysis/sample_statistics.h"

#include "extended/extended_real.h"

namespace talvane {

SampleStatistics ComputeSampleStatistics(const std::vector<std::vector<double>>& columns) {
    const std::size_t k = columns.size();
    const std::size_t count = k == 0 ? 0 : columns[0].size();
    const ExtendedReal n = static_cast<ExtendedReal>(count);
    std::vector<ExtendedReal> means(k, 0.0_ext);
    for (std::size_t v = 0; v < k; ++v) {
        ExtendedReal sum = 0.0_ext;
        for (const double score : columns[v])
            sum += score;
        means[v] = sum / n;
    }
    std::vector<std::vector<ExtendedReal>> products(k, std::vector<ExtendedReal>(k, 0.0_ext));
    std::vector<ExtendedReal> deviations(k);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t v = 0; v < k; ++v)
            deviations[v] = columns[v][i] - means[v];
        for (std::size_t v = 0; v < k; ++v) {
            // w ≤ v fills only the lower triangle; products[w][v] for w < v stays 0 and is never
            // read.
            for (std::size_t w = 0; w <= v; ++w)
                products[v][w] += deviations[v] * deviations[w];
        }
    }

    SampleStatistics s;
    // A pair beside a variable whose sum of squares is 0 keeps this 0.
    s.correlations.assign(k, std::vector<double>(k, 0.0));
    for (std::size_t v = 0; v < k; ++v) {
        s.means.push_back(static_cast<double>(means[v]));
        // With n scores the sum of squares is divided by n − 1; for example, 2 scores, 4 and 6,
        // give 2 / 1 and an SD of √2.
        s.sds.push_back(static_cast<double>(Sqrt(products[v][v] / (n - 1))));
        s.correlations[v][v] = 1.0;
        for (std::size_t w = 0; w < v; ++w) {
            // Both sums of squares are positive here, and their product is far inside the
            // range of the extended type.
            if (products[v][v] > 0 && products[w][w] > 0) {
                const double r =
                    static_cast<double>(products[v][w] / Sqrt(products[v][v] * products[w][w]));
                s.correlations[v][w] = r;
                s.correlations[w][v] = r;
            }
        }
    }
    return s;
}

}  // namespace talvane
