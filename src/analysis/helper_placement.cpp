/*
 * Records the calling thread's allowed processors and, when it runs on one of at least two, that
 * set without its own processor; MoveAway narrows a helper to the smaller set and Release widens
 * the caller back to the whole set.
 */
#include "analysis/helper_placement.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

namespace talvane {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

HelperPlacement::HelperPlacement() {
    CPU_ZERO(&allowed_);
    CPU_ZERO(&elsewhere_);
    if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0)
        return;
    const int here = sched_getcpu();
    // A failed query, a processor outside the set or a single processor leaves elsewhere_ empty,
    // which turns both other methods into nothing.
    if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed_) ||
        CPU_COUNT(&allowed_) < 2)
        return;
    elsewhere_ = allowed_;
    CPU_CLR(here, &elsewhere_);
}

void HelperPlacement::MoveAway(std::thread& helper) const {
    if (CPU_COUNT(&elsewhere_) > 0)
        pthread_setaffinity_np(helper.native_handle(), sizeof elsewhere_, &elsewhere_);
}

void HelperPlacement::Release() const {
    if (CPU_COUNT(&elsewhere_) > 0)
        sched_setaffinity(0, sizeof allowed_, &allowed_);
}

#else

HelperPlacement::HelperPlacement() = default;

void HelperPlacement::MoveAway(std::thread&) const {}

void HelperPlacement::Release() const {}

#endif

}  // namespace talvane
