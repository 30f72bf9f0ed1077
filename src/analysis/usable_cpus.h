#pragma once
// How many CPUs this process may run on.

namespace talvane {

// The CPUs in this process's affinity mask (what taskset or a container's CPU set allow), at
// least 1.
int UsableCpuCount();

}  // namespace talvane
