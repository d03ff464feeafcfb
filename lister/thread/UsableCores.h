// How many processors this process may run its threads on.
#pragma once

namespace tavrin {

// The processors in the calling thread's affinity mask (what `taskset`, cgroup
// cpusets and containers limited with --cpuset-cpus leave it), at least 1. Where
// the mask cannot be read, the processors online. Not the machine's core count:
// under `taskset -c 0,1` on a 15-core machine this is 2, where
// std::thread::hardware_concurrency() says 15.
int UsableCores() noexcept;

}  // namespace tavrin
