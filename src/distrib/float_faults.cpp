#include "distrib/float_faults.h"

#include <cfenv>

#include "extended/extended_real.h"

namespace talvane {

// WebAssembly has no floating-point exception flags: its <cfenv> defines none of these. There
// only the software extended type's own flags are seen (every extended operation and every
// conversion of an extended value to double raises them); the double arithmetic left in the
// core is checked for finite results where it is done. A build may define
// TALVANE_HARDWARE_FAULT_FLAGS=0 to run as WebAssembly does on a machine that has the flags.
#if !defined(TALVANE_HARDWARE_FAULT_FLAGS)
#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)
#define TALVANE_HARDWARE_FAULT_FLAGS 1
#else
#define TALVANE_HARDWARE_FAULT_FLAGS 0
#endif
#endif

namespace {

// The faults, as bits of what RaisedFaults() returns.
enum : int { kInvalid = 1, kDivisionByZero = 2, kOverflow = 4 };

// The faults raised since the flags were last cleared. The software extended type keeps flags
// of its own beside the hardware's, which the double arithmetic still raises.
int RaisedFaults() {
    int raised = 0;
#if TALVANE_HARDWARE_FAULT_FLAGS
    const int hardware = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (hardware & FE_INVALID)
        raised |= kInvalid;
    if (hardware & FE_DIVBYZERO)
        raised |= kDivisionByZero;
    if (hardware & FE_OVERFLOW)
        raised |= kOverflow;
#endif
#if TALVANE_EXTENDED_IS_SOFTWARE
    const unsigned extended = ExtendedFlags();
    if (extended & kExtendedInvalid)
        raised |= kInvalid;
    if (extended & kExtendedDivideByZero)
        raised |= kDivisionByZero;
    if (extended & kExtendedOverflow)
        raised |= kOverflow;
#endif
    return raised;
}

void ClearFaults() {
#if TALVANE_HARDWARE_FAULT_FLAGS
    std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
#if TALVANE_EXTENDED_IS_SOFTWARE
    ClearExtendedFlags(kExtendedInvalid | kExtendedDivideByZero | kExtendedOverflow);
#endif
}

}  // namespace

FloatingPointError::FloatingPointError(FloatingPointFault fault)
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
    if (raised & kInvalid)
        throw FloatingPointError(FloatingPointFault::InvalidOperation);
    if (raised & kDivisionByZero)
        throw FloatingPointError(FloatingPointFault::DivisionByZero);
    throw FloatingPointError(FloatingPointFault::Overflow);
}

}  // namespace talvane
