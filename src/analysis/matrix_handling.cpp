/*
 * Sorts in place by quicksort over indices counted from 1: Partition puts the last element in its
 * final place, and SortValues recurses on the smaller side while looping on the larger.
 */
#include "analysis/matrix_handling.h"

#include <utility>

namespace talvane {

namespace {

// One partition of elements lo .. hi (counted from 1); returns the pivot's final index.
int Partition(int lo, int hi, std::span<double> values) {
    auto a = [values](int index) -> double& { return values[index - 1]; };
    const double pivot = a(hi);
    int i = lo - 1;
    int j = hi;
    do {
        ++i;
        // This scan needs no bound: it stops at a(hi), the pivot, at the latest.
        while (a(i) < pivot)
            ++i;
        --j;
        while (j >= lo && a(j) > pivot)
            --j;
        if (j > i)
            std::swap(a(i), a(j));
    } while (j > i);
    std::swap(a(i), a(hi));
    return i;
}

}  // namespace

void SortValues(int lo, int hi, std::span<double> values) {
    while (hi > lo) {
        const int i = Partition(lo, hi, values);
        if (i - lo < hi - i) {
            SortValues(lo, i - 1, values);
            lo = i + 1;
        } else {
            SortValues(i + 1, hi, values);
            hi = i - 1;
        }
    }
}

}  // namespace talvane
