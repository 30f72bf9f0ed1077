/*
 * Holds the process-wide interrupt flag and the C-linkage SIGINT handler that sets it.
 */
#include "cli/interrupt.h"

#include <csignal>

namespace talvane::cli {

std::atomic<bool>& BatchInterrupt() {
    static std::atomic<bool> interrupted{false};
    return interrupted;
}

// A signal handler may use only lock-free atomics, so the build fails where this flag would need a
// lock.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int) {
    BatchInterrupt().store(true);
}

}  // namespace talvane::cli
