// How many read-ahead workers may work, driven by a clock of the test's own: tasks
// that wait on the file system let more work, long runs of quick tasks fewer, and
// the count stays between where the walk started and the workers there are.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "lister/ahead/WorkerPacing.h"

namespace tavrin::detail {
namespace {

using std::chrono::microseconds;

// `times` tasks in a row, each of `requests` requests taking `took`.
struct Tasks {
    microseconds took;
    std::size_t requests;
    int times;
};

struct PacingCase {
    const char* label;
    std::size_t workers;
    std::size_t atFirst;
    std::vector<Tasks> tasks;
    std::size_t allowed;  // afterwards
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.label; }

constexpr microseconds kWaits{1000};  // a disk or a share answering
constexpr microseconds kQuick{10};    // memory answering

const PacingCase kCases[] = {
    {"as_many_as_at_first", 8, 2, {}, 2},
    {"no_more_than_the_workers_at_first", 1, 4, {}, 1},
    {"none_at_first", 8, 0, {}, 0},
    {"one_task_that_waits_says_little", 8, 2, {{kWaits, 1, 1}}, 2},
    {"four_in_a_row_still_not", 8, 2, {{kWaits, 1, 4}}, 2},
    {"the_fifth_in_a_row_lets_one_more_work", 8, 2, {{kWaits, 1, 5}}, 3},
    {"then_each_one_more", 8, 2, {{kWaits, 1, 8}}, 6},
    {"never_more_than_the_workers", 4, 2, {{kWaits, 1, 20}}, 4},
    {"waits_wake_a_walk_that_started_with_none", 8, 0, {{kWaits, 1, 5}}, 1},
    {"a_task_of_many_requests_may_take_longer", 8, 2, {{microseconds(350), 10, 10}}, 2},
    {"the_same_time_for_one_request_waited", 8, 2, {{microseconds(350), 1, 10}}, 8},
    {"quick_tasks_after_waits_keep_them_a_while", 8, 2, {{kWaits, 1, 20}, {kQuick, 1, 102}}, 8},
    {"a_long_run_of_quick_tasks_lets_one_fewer_work", 8, 2, {{kWaits, 1, 20}, {kQuick, 1, 103}}, 7},
    {"never_fewer_than_at_first", 8, 2, {{kWaits, 1, 20}, {kQuick, 1, 2000}}, 2},
    {"quick_from_the_start_changes_nothing", 8, 2, {{kQuick, 1, 500}}, 2},
    {"quick_tasks_with_fewer_workers_than_at_first", 1, 4, {{kQuick, 1, 500}}, 1},
    {"waits_again_after_quick_ones", 8, 2, {{kWaits, 1, 20}, {kQuick, 1, 2000}, {kWaits, 1, 6}}, 4},
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, AllowsTheWorkersTheTasksCallFor) {
    const PacingCase& c = GetParam();
    WorkerPacing::Clock::time_point now{};
    WorkerPacing pacing(c.atFirst, [&now] { return now; });
    EXPECT_EQ(pacing.allowed(), 0u) << "none before the workers start";
    pacing.start(c.workers);
    for (const Tasks& tasks : c.tasks) {
        for (int i = 0; i < tasks.times; ++i) {
            const auto began = pacing.now();
            now += tasks.took;
            const std::size_t before = pacing.allowed();
            const int change = pacing.told(began, tasks.requests);
            EXPECT_EQ(pacing.allowed(), before) << "told() changes nothing by itself";
            const bool changed = pacing.apply(change);
            EXPECT_EQ(changed, pacing.allowed() != before);
            EXPECT_LE(pacing.allowed(), c.workers);
        }
    }
    EXPECT_EQ(pacing.allowed(), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pacing, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrin::detail
