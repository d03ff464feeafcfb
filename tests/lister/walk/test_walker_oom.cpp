// Memory running out at any allocation of a walk: the walk throws std::bad_alloc
// (or copes, with the whole listing, each line once), and no folder handle and no
// read is left behind, whatever the thread count. Every allocation of the walk
// fails in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/ScriptedEnumeration.h"

namespace {

// Allocations left before one fails; negative: no failure armed.
std::atomic<long> allocationsLeft{-1};

void* Allocate(std::size_t size, std::size_t alignment) {
    if (allocationsLeft.load(std::memory_order_relaxed) >= 0 &&
        allocationsLeft.fetch_sub(1, std::memory_order_relaxed) == 0) {
        throw std::bad_alloc();
    }
    if (size == 0) size = 1;
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace tavrin {
namespace {

constexpr std::string_view kTree = R"(
d a
f a/x 1
d a/sub
f a/sub/y 2
l a/sub/up .
d b
f b/w 4
d b/deep
d b/deep/er
f b/deep/er/v 5
l b/again a
f top 6
)";

class OutOfMemory : public ::testing::TestWithParam<int> {};

TEST_P(OutOfMemory, AtAnyAllocationLeavesNoHandleOpen) {
    const int threads = GetParam();
    ListingRequest request;
    request.folder = std::string(test::ScriptedEnumeration::kRoot);
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    request.columns = ColumnsOf({true, true, true});
    // The whole walk, for the walks that cope.
    test::ScriptedEnumeration whole(kTree);
    test::CollectingSink reference;
    ListFolder(request, reference, {.enumeration = &whole, .limits = WalkLimits{2, 1, 1}});
    ASSERT_EQ(reference.lines.size(), 12u);
    bool completed = false;
    int failures = 0;
    int coped = 0;
    for (long at = 0; !completed && at < 20000; ++at) {
        test::ScriptedEnumeration enumeration(kTree);
        test::CollectingSink sink;
        test::RecordingObserver observer;
        bool threw = false;
        allocationsLeft = at;
        try {
            ListFolder(request, sink,
                       {.enumeration = &enumeration,
                        .observer = &observer,
                        .limits = WalkLimits{2, threads, threads}});
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        const bool armed = allocationsLeft.exchange(-1) < 0;  // the failure happened
        completed = !threw && !armed;
        failures += threw ? 1 : 0;
        // With workers, only a failure before they are set to start (before the
        // first line) reaches the caller; any later one is coped with.
        if (threads > 1 && threw) {
            ASSERT_EQ(sink.lines, std::vector<std::string>{}) << at;
        }
        if (!threw && armed) {
            // Coped (on one thread, after the workers' walk ran out): every line
            // once, in order, as if nothing had happened.
            ++coped;
            ASSERT_EQ(sink.lines, reference.lines) << "allocation " << at;
            ASSERT_EQ(observer.reports, std::vector<test::Report>{}) << "allocation " << at;
        }
        ASSERT_EQ(enumeration.openHandles(), 0) << "allocation " << at;
        ASSERT_FALSE(enumeration.reading()) << "allocation " << at;
        ASSERT_EQ(enumeration.misuses(), std::vector<std::string>{}) << "allocation " << at;
        if (completed) {
            EXPECT_EQ(sink.lines.size(), 12u);
        }
    }
    EXPECT_TRUE(completed);
    // One thread has nothing to fall back on; with workers, a failure anywhere but
    // in the walk on one thread that follows is coped with.
    if (threads == 1) {
        EXPECT_GT(failures, 10);
        EXPECT_EQ(coped, 0);
    } else {
        EXPECT_GT(coped, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, OutOfMemory, ::testing::Values(1, 2, 8));

}  // namespace
}  // namespace tavrin
