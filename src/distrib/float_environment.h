#pragma once
// The floating-point control every computing thread needs, set where such a thread starts.
//
// The x87 rounds each long double result to the precision and in the direction its control
// word says. The analysis is defined at the full 64-bit precision, rounding to nearest, with
// every exception masked (the sticky flags are read, not trapped: distrib/float_faults.h).
// Linux starts each thread so; Windows may start a thread at 53-bit precision, where every
// extended operation would round to a double's significand and the draws would give other
// bits. The SSE control (MXCSR), in which the doubles are computed, likewise: rounding to
// nearest, every exception masked, subnormals kept (no flush to zero).

namespace talvane {

// Sets this thread's floating-point control to that, leaving the exception flags as they are.
// Called by the main thread of each program, by the analysis on the thread that calls it, and
// by every thread the program starts to compute. Does nothing where there is no x87 or SSE
// control (ARM64, WebAssembly); where the extended type is the software one, only the SSE
// control is set.
void SetComputingFloatEnvironment() noexcept;

}  // namespace talvane
