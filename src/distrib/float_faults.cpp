#include "distrib/float_faults.h"

#include <cfenv>

namespace talvane {

namespace {
constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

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
    std::feclearexcept(kFaultFlags);
}

bool FloatingPointFaultRaised() {
    return std::fetestexcept(kFaultFlags) != 0;
}

void RaiseFloatingPointFaults() {
    const int raised = std::fetestexcept(kFaultFlags);
    if (raised == 0)
        return;
    std::feclearexcept(kFaultFlags);
    if (raised & FE_INVALID)
        throw EFloatingPointError(FloatingPointFault::InvalidOperation);
    if (raised & FE_DIVBYZERO)
        throw EFloatingPointError(FloatingPointFault::DivisionByZero);
    throw EFloatingPointError(FloatingPointFault::Overflow);
}

}  // namespace talvane
