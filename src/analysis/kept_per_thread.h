#pragma once
// Storage that a thread keeps from one analysis to the next, so that its pages are not faulted
// in afresh by every analysis:
//
//     TALVANE_KEPT_PER_THREAD std::vector<double> draws;
//
// On Windows each call makes its own instead. MinGW's emulated thread-local storage may free a
// thread_local object's storage before the object's destructor runs at thread exit, and the
// destructor then frees a wild pointer: a batch on two threads crashed so, now and then, as its
// threads ended. There the storage lives for the call, which costs its page faults again.

#if defined(_WIN32)
#define TALVANE_KEPT_PER_THREAD
#else
#define TALVANE_KEPT_PER_THREAD thread_local
#endif
