#pragma once
// How many CPUs this process may run on.

namespace talvane {

// Whether this build can start threads. WebAssembly built without them (Emscripten without
// -pthread) cannot: there the analysis and the batch take their one-thread paths, which give
// the same bits.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

// The CPUs in this process's affinity mask (what taskset or a container's CPU set allow), at
// least 1; 1 where no thread can be started.
int UsableCpuCount();

}  // namespace talvane
