#pragma once
// Small dense matrices in extended precision, and the sort of the draws. The routines work
// on the leading n × n block of a square store; the arithmetic of each (operations, operand
// order, precision) is fixed, so results repeat to the last bit whatever the store's size.
// tMatrix is the general 20 × 20 store; the simulation uses Matrix<2>, which runs exactly the
// same code on a store that costs nothing to copy.

#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "extended/extended_real.h"

namespace talvane {

static_assert(std::numeric_limits<ExtendedReal>::digits == 64,
              "ExtendedReal must be the x87 80-bit extended type: the simulation's results are "
              "defined in that precision");

template <int N>
struct Matrix {
    ExtendedReal element[N][N] = {};
    // Element (r, c), row and column counted from 1.
    ExtendedReal& operator()(int r, int c) { return element[r - 1][c - 1]; }
    ExtendedReal operator()(int r, int c) const { return element[r - 1][c - 1]; }
};

using tMatrix = Matrix<20>;

// The extended value nearest to 1e-10: the smallest pivot magnitude the first search accepts.
inline constexpr ExtendedReal PivotTolerance = ExtendedConstant(1e-10L, 0xdbe6fecebdedd5bf, 0x3fdd);

namespace detail {

// 0 and 1 for the templates below, which name these rather than write 0.0_ext and 1.0_ext:
// Clang 14 (the compiler of the WebAssembly build) leaves a consteval literal inside a function
// template unevaluated wherever it is not a variable's whole initializer, and the call then
// has nothing to link to.
inline constexpr ExtendedReal kZero = 0.0_ext;
inline constexpr ExtendedReal kOne = 1.0_ext;

}  // namespace detail

// C = A × B: each element's running sum starts at 0 and adds the products in order of k.
template <int N>
Matrix<N> MultiplyMatrices(Matrix<N> a, Matrix<N> b, int n) {
    Matrix<N> c;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            ExtendedReal sum = detail::kZero;
            for (int k = 1; k <= n; ++k)
                sum = a(i, k) * b(k, j) + sum;
            c(i, j) = sum;
        }
    }
    return c;
}

template <int N>
Matrix<N> TransposeMatrix(Matrix<N> a, int n) {
    Matrix<N> t;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            t(j, i) = a(i, j);
    }
    return t;
}

namespace detail {

// The first row r >= p whose |W(r, p)| reaches `bound`, or 0.
template <int N>
int FindPivotRow(const Matrix<N>& w, int p, int n, ExtendedReal bound) {
    for (int r = p; r <= n; ++r) {
        const ExtendedReal magnitude = Fabs(w(r, p));
        if (magnitude >= bound && magnitude > kZero)
            return r;
    }
    return 0;
}

// The largest magnitude in the leading n × n block.
template <int N>
ExtendedReal Largest(const Matrix<N>& a, int n) {
    ExtendedReal largest = kZero;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            largest = Fmax(largest, Fabs(a(i, j)));
    }
    return largest;
}

}  // namespace detail

// Gauss-Jordan elimination with the result built from the identity. The pivot of each column
// is the first row, from the diagonal down, whose magnitude is at least PivotTolerance. A
// control sample of very small or very large scale can leave no such row although the matrix
// is far from singular, so a second search then accepts the first pivot of at least
// PivotTolerance times the largest magnitude in the matrix. When both searches fail the
// routine stops at once: `complete` is false and `inverse` the partial result (the rows
// reduced so far and the rest of the identity).
template <int N>
struct Inversion {
    Matrix<N> inverse;
    bool complete = true;
};

template <int N>
Inversion<N> InvertMatrix(Matrix<N> a, int n) {
    Matrix<N> w = a;
    Inversion<N> result;
    Matrix<N>& r = result.inverse;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            r(i, j) = i == j ? detail::kOne : detail::kZero;
    }

    for (int p = 1; p <= n; ++p) {
        int row = detail::FindPivotRow(w, p, n, PivotTolerance);
        if (row == 0)
            row = detail::FindPivotRow(w, p, n, PivotTolerance * detail::Largest(a, n));
        if (row == 0) {
            result.complete = false;
            return result;
        }
        if (row != p) {
            for (int j = 1; j <= n; ++j) {
                std::swap(w(row, j), w(p, j));
                std::swap(r(row, j), r(p, j));
            }
        }
        const ExtendedReal t = detail::kOne / w(p, p);
        for (int j = 1; j <= n; ++j) {
            w(p, j) = t * w(p, j);
            r(p, j) = t * r(p, j);
        }
        for (int i = 1; i <= n; ++i) {
            if (i == p)
                continue;
            const ExtendedReal f = -w(i, p);
            for (int j = 1; j <= n; ++j) {
                w(i, j) = f * w(p, j) + w(i, j);
                r(i, j) = f * r(p, j) + r(i, j);
            }
        }
    }
    return result;
}

// The inverse, or nothing when InvertMatrix cannot complete it.
template <int N>
std::optional<Matrix<N>> CompleteInverse(const Matrix<N>& a, int n) {
    Inversion<N> inversion = InvertMatrix(a, n);
    if (!inversion.complete)
        return std::nullopt;
    return inversion.inverse;
}

// The lower triangular L with L × Lᵀ = A, from A(1,1), A(2,1) and A(2,2) only. A negative
// argument of a square root sets the invalid-operation flag.
template <int N>
Matrix<N> CholeskyFactor2(Matrix<N> a) {
    Matrix<N> l;
    l(1, 1) = Sqrt(a(1, 1));
    l(1, 2) = detail::kZero;
    l(2, 1) = a(2, 1) / l(1, 1);
    l(2, 2) = Sqrt(a(2, 2) - l(2, 1) * l(2, 1));
    return l;
}

// Sorts the elements lo .. hi of `a` into ascending order, in place. Indices count from 1:
// element i is a[i - 1]. A quicksort on the last element as pivot whose scans both stop on
// elements equal to the pivot; it recurses into the smaller side and loops over the larger,
// so ordered input cannot exhaust the stack.
void SortValues(int lo, int hi, std::span<double> a);

}  // namespace talvane
