#pragma once
// The summary statistics of a sample's scores on several variables, computed as the program
// computes them from raw scores: the means first, then the sums of squares and products about
// them, in extended precision; each result is stored as a double.

#include <cstddef>
#include <vector>

namespace talvane {

struct SampleStatistics {
    std::vector<double> means;
    // Divisor n − 1. A variable whose scores are all the same has 0; one whose spread a double
    // cannot hold has infinity (the caller refuses both).
    std::vector<double> sds;
    // Each pair's sum of products over the root of the product of their sums of squares, 1 on
    // the diagonal; 0 beside a variable without spread.
    std::vector<std::vector<double>> correlations;
};

// The statistics of `columns`, one a variable, each holding the same number (at least 2) of
// scores.
SampleStatistics ComputeSampleStatistics(const std::vector<std::vector<double>>& columns);

}  // namespace talvane
