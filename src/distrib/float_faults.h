#pragma once
// Floating-point faults as exceptions. The arithmetic runs with the hardware's sticky
// exception flags; code that can fault clears them when it starts and calls
// RaiseFloatingPointFaults() at the points where a fault can have arisen, so an invalid
// operation, a division by zero or an overflow ends the operation instead of letting a NaN
// or an infinity flow on. Underflow and inexact results pass silently.

#include <stdexcept>
#include <string>

namespace talvane {

enum class FloatingPointFault { InvalidOperation, DivisionByZero, Overflow };

class FloatingPointError : public std::runtime_error {
  public:
    explicit FloatingPointError(FloatingPointFault fault);
    FloatingPointFault fault() const { return fault_; }

  private:
    FloatingPointFault fault_;
};

// "Invalid floating point operation", "Floating point division by zero",
// "Floating point overflow".
std::string FloatingPointFaultText(FloatingPointFault fault);

// Clears the invalid-operation, division-by-zero and overflow flags.
void ClearFloatingPointFaults();

// Whether one of those flags is set (on this thread), leaving them as they are.
bool FloatingPointFaultRaised();

// Raises FloatingPointError when one of those flags is set (clearing them first, so that the
// next operation starts clean). Invalid operation wins over division by zero, which wins over
// overflow.
void RaiseFloatingPointFaults();

}  // namespace talvane
