#pragma once
// What the frequentist tests' Boost.Math evaluations share: the policy that keeps them in
// double, never promoting to long double (which would bring in the C library's long double
// logarithm and exponential), and a guard that leaves the caller's floating-point flags as it
// found them.

#include <boost/math/policies/policy.hpp>

#include <cfenv>

namespace talvane {

using BoostPolicy =
    boost::math::policies::policy<boost::math::policies::promote_float<false>,
                                  boost::math::policies::promote_double<false>>;

// Boost's evaluations may leave the invalid-operation flag raised on the way to a good value
// (the non-central t with 2 degrees of freedom does): whatever they raise is forgotten, and the
// caller's flags are as they were, so that a check of the flags after these double-precision
// computations sees only the caller's own faults. Their results are checked to be finite
// instead.
#if defined(_WIN32)
// MinGW's fesetexceptflag neither clears the SSE flags raised since nor keeps the SSE exception
// masks (the next invalid operation then traps): the flags are read, cleared and raised again
// instead, which C's other flag functions do right there.
class FlagsKept {
  public:
    FlagsKept() : saved_(std::fetestexcept(FE_ALL_EXCEPT)) {}
    ~FlagsKept() {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::feraiseexcept(saved_);
    }
    FlagsKept(const FlagsKept&) = delete;
    FlagsKept& operator=(const FlagsKept&) = delete;

  private:
    int saved_;
};
#else
class FlagsKept {
  public:
    FlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
    ~FlagsKept() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
    FlagsKept(const FlagsKept&) = delete;
    FlagsKept& operator=(const FlagsKept&) = delete;

  private:
    std::fexcept_t saved_;
};
#endif

}  // namespace talvane
