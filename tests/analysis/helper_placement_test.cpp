/*
 * Checks, on Linux only, where a helper thread may run. RunHelper starts a thread that blocks on a
 * promise. The creator calls MoveAway on it and reads its CPUs, then lets it call Release and
 * reads them again. sched_getaffinity reads the calling thread's set and pthread_getaffinity_np
 * reads another thread's. RestrictedCpus narrows the test thread for one test and restores it
 * afterwards. Both tests compare the two reads with the creator's own set.
 */
#include "analysis/helper_placement.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#endif

namespace talvane {
namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

cpu_set_t ThisThreadsCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    return set;
}

cpu_set_t CpusOf(std::thread& thread) {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(pthread_getaffinity_np(thread.native_handle(), sizeof set, &set), 0);
    return set;
}

// True when every CPU in inner is also in outer, since then the intersection equals inner.
bool Within(const cpu_set_t& inner, const cpu_set_t& outer) {
    cpu_set_t both;
    CPU_AND(&both, &inner, &outer);
    return CPU_EQUAL(&both, &inner);
}

// Restricts the calling thread to `cpus` for the test's life and gives back what it had.
class RestrictedCpus {
  public:
    explicit RestrictedCpus(const cpu_set_t& cpus) : before_(ThisThreadsCpus()) {
        EXPECT_EQ(sched_setaffinity(0, sizeof cpus, &cpus), 0);
    }
    ~RestrictedCpus() {
        // Restores the set saved at construction, so later tests run with the thread's earlier
        // CPUs.
        sched_setaffinity(0, sizeof before_, &before_);
    }

  private:
    cpu_set_t before_;
};

// What the helper may run on: after its creator's MoveAway, and after its own Release.
struct HelperCpus {
    cpu_set_t moved;
    cpu_set_t released;
};

HelperCpus RunHelper() {
    const HelperPlacement placement;
    std::promise<void> moved;
    std::promise<void> released;
    std::thread helper([&] {
        // The helper waits here so the creator can read its CPUs after MoveAway and before Release
        // changes them.
        moved.get_future().wait();
        placement.Release();
        released.set_value();
    });
    placement.MoveAway(helper);
    HelperCpus cpus;
    cpus.moved = CpusOf(helper);
    moved.set_value();
    // Waits until Release has returned before the second read. The join follows so the thread ends
    // before the promises and placement it holds by reference go out of scope.
    released.get_future().wait();
    cpus.released = CpusOf(helper);
    helper.join();
    return cpus;
}

TEST(HelperPlacement, HelperStartsOffItsCreatorsCpuAndIsThenAllowedTheCreatorsCpus) {
    const cpu_set_t all = ThisThreadsCpus();
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one CPU: nowhere else to start a helper";
    const HelperCpus cpus = RunHelper();
    // One CPU fewer: the creator's (which the creator may have left since; not checked).
    EXPECT_EQ(CPU_COUNT(&cpus.moved), CPU_COUNT(&all) - 1);
    EXPECT_TRUE(Within(cpus.moved, all));
    EXPECT_TRUE(CPU_EQUAL(&cpus.released, &all));
}

TEST(HelperPlacement, CreatorOnOneCpuKeepsTheHelperThereAndNeverWidensItsCpus) {
    const cpu_set_t all = ThisThreadsCpus();
    int first = 0;
    // Finds the lowest-numbered CPU this thread may use; the loop ends because the set read is not
    // empty.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    const RestrictedCpus restricted(one);
    const HelperCpus cpus = RunHelper();
    EXPECT_TRUE(CPU_EQUAL(&cpus.moved, &one));
    EXPECT_TRUE(CPU_EQUAL(&cpus.released, &one));
}

#endif

}  // namespace
}  // namespace talvane
