#include "distrib/float_faults.h"

#include <cfenv>

#include "extended/extended_real.h"

namespace talvane {

namespace {

constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The faults raised since the flags were last cleared, as FE_ flags. The software extended type
// keeps flags of its own beside the hardware's, which the double arithmetic still raises.
int RaisedFaults() {
    int raised = std::fetestexcept(kFaultFlags);
#if TALVANE_EXTENDED_IS_SOFTWARE
    const unsigned extended = ExtendedFlags();
    if (extended & kExtendedInvalid)
        raised |= FE_INVALID;
    if (extended & kExtendedDivideByZero)
        raised |= FE_DIVBYZERO;
    if (extended & kExtendedOverflow)
        raised |= FE_OVERFLOW;
#endif
    return raised;
}

void ClearFaults() {
    std::feclearexcept(kFaultFlags);
#if TALVANE_EXTENDED_IS_SOFTWARE
    ClearExtendedFlags(kExtendedInvalid | kExtendedDivideByZero | kExtendedOverflow);
#endif
}

}  // namespace

EFloatingPointError::EFloatingPointError(FloatingPointFault fault)
    : std::runtime_error(FloatingPointFaultText(fault)), fault_(fault) {}

std::string FloatingPointFaultText(FloatingPointFault fault) {
    switch (fault) {
        case FloatingPointFault::InvalidOperation:
            return "Invalid floating point operation";
        case FloatingPointFault::DivisionByZero:
            return "Floating point division by zero";
        case FloatingPointFault::Overflow:
            return "Floating point overflow";
    }
    return "Invalid floating point operation";
}

void ClearFloatingPointFaults() {
    ClearFaults();
}

bool FloatingPointFaultRaised() {
    return RaisedFaults() != 0;
}

void RaiseFloatingPointFaults() {
    const int raised = RaisedFaults();
    if (raised == 0)
        return;
    ClearFaults();
    if (raised & FE_INVALID)
        throw EFloatingPointError(FloatingPointFault::InvalidOperation);
    if (raised & FE_DIVBYZERO)
        throw EFloatingPointError(FloatingPointFault::DivisionByZero);
    throw EFloatingPointError(FloatingPointFault::Overflow);
}

}  // namespace talvane
