#include "analysis/matrix_handling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <random>
#include <vector>

#include "distrib/float_faults.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

// A 20 × 20 store with its leading 2 × 2 block set, rows separated by semicolons in comments.
tMatrix Make(ExtendedReal a11, ExtendedReal a12, ExtendedReal a21, ExtendedReal a22) {
    tMatrix m;
    m(1, 1) = a11;
    m(1, 2) = a12;
    m(2, 1) = a21;
    m(2, 2) = a22;
    return m;
}

void ExpectBlock(const tMatrix& m, ExtendedReal a11, ExtendedReal a12, ExtendedReal a21,
                 ExtendedReal a22) {
    EXPECT_EQ(m(1, 1), a11);
    EXPECT_EQ(m(1, 2), a12);
    EXPECT_EQ(m(2, 1), a21);
    EXPECT_EQ(m(2, 2), a22);
}

TEST(MatrixHandling, MultiplyAndTranspose) {
    // (1, 2; 3, 4) × (5, 6; 7, 8) = (19, 22; 43, 50)
    ExpectBlock(MultiplyMatrices(Make(1, 2, 3, 4), Make(5, 6, 7, 8), 2), 19, 22, 43, 50);
    // The result may be the input itself: the input is copied first.
    tMatrix a = Make(1, 2, 3, 4);
    a = TransposeMatrix(a, 2);
    ExpectBlock(a, 1, 3, 2, 4);
    // Order 3 uses the whole 3 × 3 block.
    tMatrix b;
    for (int i = 1; i <= 3; ++i)
        b(i, i) = i;
    b(1, 3) = 5;
    const tMatrix bt = TransposeMatrix(b, 3);
    EXPECT_EQ(bt(3, 1), 5);
    EXPECT_EQ(bt(1, 3), 0);
    EXPECT_EQ(MultiplyMatrices(b, b, 3)(1, 3), 5 + 15);
}

TEST(InvertMatrix, Examples) {
    struct Case {
        ExtendedReal a[4];
        ExtendedReal inverse[4];
        bool complete;
    };
    const Case cases[] = {
        {{0, 1, 1, 0}, {0, 1, 1, 0}, true},                // first pivot 0: rows exchanged
        {{4, 0, 0, 0.25_ext}, {0.25_ext, 0, 0, 4}, true},  // diagonal
        {{1, 2, 2, 4}, {1, 0, -2, 1}, false},              // singular: the partial result
        {{2, 1, 1, 1}, {1, -1, -1, 2}, true},
    };
    for (const Case& c : cases) {
        const Inversion<20> r = InvertMatrix(Make(c.a[0], c.a[1], c.a[2], c.a[3]), 2);
        ExpectBlock(r.inverse, c.inverse[0], c.inverse[1], c.inverse[2], c.inverse[3]);
        EXPECT_EQ(r.complete, c.complete);
        EXPECT_EQ(CompleteInverse(Make(c.a[0], c.a[1], c.a[2], c.a[3]), 2).has_value(), c.complete);
    }
}

TEST(InvertMatrix, PivotTolerance) {
    // A pivot of exactly the tolerance is taken by the first search.
    Inversion<20> r = InvertMatrix(Make(PivotTolerance, 0, 0, 1), 2);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.inverse(1, 1), 1.0_ext / PivotTolerance);

    // Half of it is refused by the first search. With the largest element 1 the second search
    // asks for 1e-10 too, so the matrix counts as singular; the identity's first row remains.
    r = InvertMatrix(Make(PivotTolerance / 2, 0, 0, 1), 2);
    EXPECT_FALSE(r.complete);
    ExpectBlock(r.inverse, 1, 0, 0, 1);

    // In a matrix of small scale the same pivot clears the relative bound: 1e-10 × 1e-9.
    const ExtendedReal smallScale = ExtendedConstant(1e-9L, 0x89705f4136b4a597, 0x3fe1);
    r = InvertMatrix(Make(PivotTolerance / 2, 0, 0, smallScale), 2);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.inverse(1, 1), 1.0_ext / (PivotTolerance / 2));
    EXPECT_EQ(r.inverse(2, 2), 1.0_ext / smallScale);

    // The first search stops at the first acceptable row, not the largest.
    tMatrix m;
    m(1, 1) = 0;
    m(2, 1) = 1;
    m(3, 1) = 100;
    m(1, 2) = 1;
    m(2, 2) = 0;
    m(3, 3) = 1;
    r = InvertMatrix(m, 3);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.inverse(1, 2), 1);
    EXPECT_EQ(r.inverse(2, 1), 1);
    EXPECT_EQ(r.inverse(3, 2), -100);
}

TEST(CholeskyFactor2, ReadsTheLowerTriangleOnly) {
    ExpectBlock(CholeskyFactor2(Make(4, 2, 2, 5)), 2, 0, 1, 2);
    ExpectBlock(CholeskyFactor2(Make(4, 99, 2, 5)), 2, 0, 1, 2);
}

TEST(CholeskyFactor2, NegativeDiagonalIsAnInvalidOperation) {
    ClearFloatingPointFaults();
    const tMatrix l = CholeskyFactor2(Make(-1, 0, 0, 1));
    // The root is used, so that a compiler that knows it has no other effect keeps it.
    EXPECT_TRUE(IsNan(l(1, 1)));
    EXPECT_THROW(RaiseFloatingPointFaults(), FloatingPointError);
}

std::vector<double> Sorted(std::vector<double> v, int lo, int hi) {
    SortValues(lo, hi, v);
    return v;
}

TEST(SortValues, SmallCases) {
    struct Case {
        std::vector<double> input;
        int lo, hi;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{3, 1, 2}, 1, 3, {1, 2, 3}},
        {{3, 1, 2}, 2, 2, {3, 1, 2}},  // hi <= lo: untouched
        {{3, 1, 2}, 3, 1, {3, 1, 2}},
        {{5, 4, 3, 2, 1}, 2, 4, {5, 2, 3, 4, 1}},  // only lo .. hi
        {{2, 2, 2, 2}, 1, 4, {2, 2, 2, 2}},
        // By the sort's steps: the first partition (pivot -1) puts -1 first; the next (pivot 1)
        // leaves 1 last; the last, of -0 and +0 with +0 as pivot, stops both scans at once
        // and swaps the pivot to the front: +0 comes before -0.
        {{1, -0.0, 0.0, -1}, 1, 4, {-1, 0.0, -0.0, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<double> sorted = Sorted(c.input, c.lo, c.hi);
        EXPECT_EQ(sorted, c.expected);
        // == takes -0 for +0: the signs must match too.
        ASSERT_EQ(sorted.size(), c.expected.size());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(std::signbit(sorted[i]), std::signbit(c.expected[i])) << "element " << i;
    }
}

// Ordered input makes every partition one-sided: the sort takes quadratic time there (as the
// draws are never ordered, that is acceptable) but must not exhaust the stack.
TEST(SortValues, LargeInputsOrderedRandomAndConstant) {
    const int count = 100000;
    std::vector<double> ascending(count), constant(count, 0.5), random(count);
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        ascending[i] = i;
        random[i] = uniform(engine);
    }
    for (std::vector<double>* v : {&ascending, &constant, &random}) {
        std::vector<double> expected = *v;
        std::sort(expected.begin(), expected.end());
        SortValues(1, count, *v);
        EXPECT_EQ(*v, expected);
    }
}

}  // namespace
}  // namespace talvane
