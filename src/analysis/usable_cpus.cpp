/*
 * Counts the CPUs the process may run on from the operating system's affinity mask. On Windows
 * that is the number of set bits in the process mask; elsewhere it is the CPU_COUNT of
 * sched_getaffinity's set for the calling thread.
 */
#include "analysis/usable_cpus.h"

#if defined(_WIN32)
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sched.h>
#endif

#include <bit>
#include <cstdint>
#include <thread>

namespace talvane {

int UsableCpuCount() {
    if constexpr (!kThreadsAvailable)
        return 1;
#if defined(_WIN32)
    // The process's affinity mask (of its processor group: at most 64 CPUs).
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0) {
        const int count = std::popcount(static_cast<std::uint64_t>(process));
        if (count > 0)
            return count;
    }
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
#endif
    // Reached when the query fails or reports an empty set; a hardware_concurrency of 0 gives 1.
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace talvane
