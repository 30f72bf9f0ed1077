#pragma once
// Ctrl+C (SIGINT) during a long run (a batch, a power study): it stops taking work, leaves any
// output file as it was, and ends with 130, instead of the process ending at once.

#include <atomic>
#include <csignal>
#if !defined(_WIN32)
#include <signal.h>
#endif

namespace talvane::cli {

// Set by Ctrl+C while an InterruptScope lives, and by tests. Cleared when a scope begins.
std::atomic<bool>& BatchInterrupt();

extern "C" void OnInterrupt(int);

// Ctrl+C sets BatchInterrupt() instead of ending the process for as long as this lives.
#if defined(_WIN32)
// Windows has no sigaction: the C runtime's signal() calls the handler for a console's Ctrl+C
// (once: the handler then goes back to the default, so a second Ctrl+C ends the process).
class InterruptScope {
  public:
    InterruptScope() {
        BatchInterrupt().store(false);
        previous_ = std::signal(SIGINT, OnInterrupt);
    }
    ~InterruptScope() { std::signal(SIGINT, previous_); }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

  private:
    void (*previous_)(int) = SIG_DFL;
};
#else
class InterruptScope {
  public:
    InterruptScope() {
        BatchInterrupt().store(false);
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptScope() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

  private:
    struct sigaction previous_ {};
};
#endif

}  // namespace talvane::cli
