#pragma once
// Independent pieces of work (a power study's studies, a batch's rows) shared out to threads.

#include <atomic>
#include <cstdint>
#include <functional>

namespace talvane {

// Calls work(i) for each i from 0 to count − 1 on `jobs` threads (the calling thread among
// them; one thread where threads cannot be started), each thread in the computing
// floating-point environment (distrib/float_environment.h). The pieces are handed out in
// order, so that whatever a piece's result, it lands where its number says and never depends
// on the number of threads. `work` must not throw. `progress`, when given, is called on the
// calling thread after each piece that thread runs, with the number of pieces done so far:
// there the caller can look for an interrupt and raise `stop`. Once `stop` is true no further
// piece starts; the pieces under way finish. Returns false when `stop` is true at the end
// (even when every piece had run), true otherwise.
bool RunEach(std::int64_t count, int jobs, const std::atomic<bool>* stop,
             const std::function<void(std::int64_t)>& progress,
             const std::function<void(std::int64_t)>& work);

}  // namespace talvane
