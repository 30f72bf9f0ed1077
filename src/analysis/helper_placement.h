#pragma once
// Where a short-lived helper thread starts.
//
// Linux starts a new thread on the processor of the thread that created it and moves it to an
// idle one only at a later load balance, several milliseconds on (often one or two clock ticks).
// An analysis of 40 ms split over two threads then runs both on one processor for a good part
// of its time while the other stays idle: measured, a first analysis took 48–51 ms instead of
// 39. Allowing the new thread every processor of the process except its creator's moves it
// at once; the helper then allows itself every processor again, so that it is pinned nowhere.
// The placement changes only which processor runs a thread, never what it computes.

#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace talvane {

class HelperPlacement {
  public:
    // Reads the processors the calling thread may run on and the one it runs on now.
    HelperPlacement();

    // Called by the creator just after starting `helper`: allows it the creator's processors
    // except the creator's own, where there is another. Nothing where the system does not
    // tell or allow it (other systems, one processor).
    void MoveAway(std::thread& helper) const;

    // Called by the helper as it starts: allows it every processor its creator may use.
    // Should the creator's MoveAway come after it, the helper keeps off that one processor for
    // its short life, which costs nothing.
    void Release() const;

  private:
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t allowed_;
    cpu_set_t elsewhere_;  // empty where there is nowhere else, or the system did not tell
#endif
};

}  // namespace talvane
