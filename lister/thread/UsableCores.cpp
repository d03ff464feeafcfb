#include "lister/thread/UsableCores.h"

#include <sched.h>

#include <cstddef>
#include <thread>

namespace tavrin {

int UsableCores() noexcept {
    // The mask grows until it holds every processor the kernel knows of (EINVAL
    // means it was too small), so machines of more than 1,024 count right too.
    for (std::size_t processors = 1024; processors <= (std::size_t{1} << 20); processors *= 4) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(bytes, set);
        const int got = sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (count > 0) return count;
        if (got == 0) break;
    }
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace tavrin
