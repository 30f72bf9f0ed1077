/*
 * Shares out the indices 0 to count − 1 among threads through one atomic counter. Each thread, the
 * caller included, keeps taking the next index until the counter passes count or stop is raised.
 * Only the calling thread reports progress, and it joins the others before reading stop for the
 * result.
 */
#include "analysis/run_each.h"

#include <thread>
#include <vector>

#include "analysis/usable_cpus.h"
#include "distrib/float_environment.h"

namespace talvane {

bool RunEach(std::int64_t count, int jobs, const std::atomic<bool>* stop,
             const std::function<void(std::int64_t)>& progress,
             const std::function<void(std::int64_t)>& work) {
    std::atomic<std::int64_t> next{0}, done{0};
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const auto run = [&](bool reporting) {
        for (;;) {
            if (stopped())
                return;
            // fetch_add gives each index to exactly one thread; a thread that draws an index at or
            // past count ends its loop.
            const std::int64_t i = next.fetch_add(1);
            if (i >= count)
                return;
            work(i);
            const std::int64_t finished = done.fetch_add(1) + 1;
            if (reporting && progress)
                progress(finished);
        }
    };
    if (!kThreadsAvailable)
        jobs = 1;
    std::vector<std::thread> workers;
    // With jobs at most 1 no thread is started and the caller runs every piece.
    for (int j = 1; j < jobs; ++j) {
        workers.emplace_back([&run] {
            SetComputingFloatEnvironment();
            run(false);
        });
    }
    SetComputingFloatEnvironment();
    run(true);
    for (std::thread& worker : workers)
        worker.join();
    // Read after all threads have joined.
    return !stopped();
}

}  // namespace talvane
