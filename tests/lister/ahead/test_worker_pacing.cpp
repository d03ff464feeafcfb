// How many read-ahead workers may work, driven by a clock and a scheduler of the
// test's own: tasks that wait on the file system (asleep in the kernel) let more
// work, tasks slowed by losing their processor or by work of their own do not, long
// runs of quick tasks let fewer work, and the count stays between where the walk
// started and the workers there are. And which tasks the timer measures whole.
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

// Where a task's time went besides its own processor time (10 µs).
enum class Off {
    kAsleep,              // waiting for the file system: one voluntary switch per request
    kPreempted,           // another thread had the processor: one involuntary switch
    kAsleepAndPreempted,  // both: a share on a busy machine
    kWorking,             // it was on the processor all along
};

// `times` tasks in a row, each of `requests` requests taking `took`.
struct Tasks {
    microseconds took;
    std::size_t requests;
    int times;
    Off off = Off::kAsleep;
};

// A clock and a scheduler that the tasks move on.
struct FakeThread {
    WorkerPacing::Clock::time_point now{};
    ThreadUsage usage;
    void run(const Tasks& task) {
        now += task.took;
        const microseconds own = task.off == Off::kWorking ? task.took : microseconds(10);
        usage.processor += own;
        if (task.off == Off::kAsleep || task.off == Off::kAsleepAndPreempted) {
            usage.voluntary += static_cast<long>(task.requests);
        }
        if (task.off == Off::kPreempted || task.off == Off::kAsleepAndPreempted) {
            usage.involuntary += 1;
        }
    }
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
    {"slow_tasks_that_lost_their_processor_let_no_more_work",
     8,
     2,
     {{kWaits, 1, 20, Off::kPreempted}},
     2},
    {"slow_tasks_busy_on_the_processor_let_no_more_work",
     8,
     2,
     {{kWaits, 1, 20, Off::kWorking}},
     2},
    {"a_share_on_a_busy_machine_still_counts_as_waiting",
     8,
     2,
     {{kWaits, 1, 3, Off::kPreempted}, {kWaits, 3, 8, Off::kAsleepAndPreempted}},
     6},
    {"quick_tasks_after_waits_keep_them_a_while", 8, 2, {{kWaits, 1, 20}, {kQuick, 1, 102}}, 8},
    {"a_long_run_of_quick_tasks_lets_one_fewer_work", 8, 2, {{kWaits, 1, 20}, {kQuick, 1, 103}}, 7},
    {"never_fewer_than_at_first", 8, 2, {{kWaits, 1, 20}, {kQuick, 1, 2000}}, 2},
    {"quick_from_the_start_changes_nothing", 8, 2, {{kQuick, 1, 500}}, 2},
    {"quick_tasks_with_fewer_workers_than_at_first", 1, 4, {{kQuick, 1, 500}}, 1},
    // After quick tasks the first slow one is not measured whole (it says nothing);
    // the five after it are, and the fifth of those lets one more work.
    {"waits_again_after_quick_ones", 8, 2, {{kWaits, 1, 20}, {kQuick, 1, 2001}, {kWaits, 1, 6}}, 3},
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, AllowsTheWorkersTheTasksCallFor) {
    const PacingCase& c = GetParam();
    FakeThread thread;
    WorkerPacing pacing(
        c.atFirst, [&thread] { return thread.now; }, [&thread] { return thread.usage; });
    TaskTimer timer(pacing);
    EXPECT_EQ(pacing.allowed(), 0u) << "none before the workers start";
    pacing.start(c.workers);
    for (const Tasks& tasks : c.tasks) {
        for (int i = 0; i < tasks.times; ++i) {
            timer.begin();
            thread.run(tasks);
            const std::size_t before = pacing.allowed();
            const int change = pacing.told(timer.end(tasks.requests));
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

// Which tasks the timer measures whole (their usage read before and after), and
// what it reports for them.
TEST(TaskTimer, MeasuresTheFirstTaskEverySixteenthAndEachAfterASlowOne) {
    FakeThread thread;
    int usageReads = 0;
    WorkerPacing pacing(
        1, [&thread] { return thread.now; },
        [&] {
            ++usageReads;
            return thread.usage;
        });
    TaskTimer timer(pacing);
    const auto task = [&](const Tasks& kind) {
        timer.begin();
        thread.run(kind);
        return timer.end(kind.requests);
    };
    const TaskReport first = task({kQuick, 1, 1});
    EXPECT_TRUE(first.sampled);
    EXPECT_EQ(first.took, kQuick);
    EXPECT_EQ(usageReads, 2);
    std::vector<int> sampledAt;
    for (int i = 1; i <= 40; ++i) {
        if (task({kQuick, 1, 1}).sampled) sampledAt.push_back(i);
    }
    EXPECT_EQ(sampledAt, (std::vector<int>{16, 32}));
    EXPECT_EQ(usageReads, 6) << "quick tasks not sampled read no usage";

    const TaskReport slowUnmeasured = task({kWaits, 2, 1});
    EXPECT_FALSE(slowUnmeasured.sampled);
    const TaskReport slowMeasured = task({kWaits, 2, 1});
    ASSERT_TRUE(slowMeasured.sampled) << "the task after a slow one is measured";
    EXPECT_EQ(slowMeasured.took, kWaits);
    EXPECT_EQ(slowMeasured.usage.processor, microseconds(10));
    EXPECT_EQ(slowMeasured.usage.voluntary, 2);
    EXPECT_EQ(slowMeasured.usage.involuntary, 0);
    EXPECT_TRUE(task({kWaits, 2, 1, Off::kPreempted}).sampled) << "and so is the next";
    EXPECT_EQ(pacing.told(slowUnmeasured), 0) << "a slow task not measured says nothing";
}

// A share that caches: each folder's read waits for the share, its one chunk is
// answered from the kernel's cache. Timed by one timer, which measures whole only
// the task after a slow one, only the quick chunks would be measured and the waits
// would say nothing; a timer for each kind of task sees every wait after the first.
TEST(TaskTimer, WaitingReadsBetweenQuickChunksLetMoreWorkWithATimerForEach) {
    for (const bool timerForEach : {false, true}) {
        SCOPED_TRACE(timerForEach ? "a timer for each kind" : "one timer");
        FakeThread thread;
        WorkerPacing pacing(
            2, [&thread] { return thread.now; }, [&thread] { return thread.usage; });
        pacing.start(8);
        TaskTimer reads(pacing);
        TaskTimer chunks(pacing);
        TaskTimer& chunkTimer = timerForEach ? chunks : reads;
        const auto task = [&](TaskTimer& timer, const Tasks& kind) {
            timer.begin();
            thread.run(kind);
            pacing.apply(pacing.told(timer.end(kind.requests)));
        };
        for (int folder = 0; folder < 40; ++folder) {
            task(reads, {kWaits, 3, 1});
            task(chunkTimer, {kQuick, 1, 1});
        }
        if (timerForEach) {
            EXPECT_EQ(pacing.allowed(), 8u);
        } else {
            EXPECT_EQ(pacing.allowed(), 2u);
        }
    }
}

}  // namespace
}  // namespace tavrin::detail
