// The processors a walk counts are those its thread may run on, not the machine's:
// checked on a thread of the test's own, whose affinity the test narrows.
#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

#include "lister/thread/UsableCores.h"

namespace tavrin {
namespace {

// The processors the test may use now, in order.
std::vector<int> AllowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> allowed;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) allowed.push_back(cpu);
    }
    return allowed;
}

// UsableCores() on a new thread limited to the first `count` allowed processors;
// -1 when the affinity cannot be set.
int CountedOn(const std::vector<int>& allowed, std::size_t count) {
    int counted = -1;
    std::thread probe([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &set);
        if (sched_setaffinity(0, sizeof set, &set) == 0) counted = UsableCores();
    });
    probe.join();
    return counted;
}

TEST(UsableCores, CountsTheProcessorsOfTheThreadsAffinity) {
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(UsableCores(), static_cast<int>(allowed.size()));
    EXPECT_EQ(CountedOn(allowed, 1), 1);
    if (allowed.size() >= 2) {
        EXPECT_EQ(CountedOn(allowed, 2), 2);
    }
    // The test's own thread is untouched by the probe's narrowing.
    EXPECT_EQ(UsableCores(), static_cast<int>(allowed.size()));
}

}  // namespace
}  // namespace tavrin
