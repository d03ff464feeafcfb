// The leak check of the sanitizer build still finds a leak in the listing path: a
// Qt buffer lost while a listing runs on its thread is reported with the project's
// suppressions in effect (a suppression as broad as Qt's allocator would hide every
// buffer our own code loses). Meaningful only under AddressSanitizer.
#include <QByteArray>
#include <QObject>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <thread>

#include "tests/support/TestTree.h"
#include "window/session/BackgroundListing.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TAVRIN_LEAK_CHECK 1
#endif

namespace {

// The only trace of the planted buffer, disguised so that no word in memory points
// at it: to the leak check it is lost, to this test it can still be freed.
constexpr std::uintptr_t kDisguise = 0x5a5a5a5a5a5a5a5aull;
std::atomic<std::uintptr_t> planted{0};

// Passes lines on; at the first, loses a buffer the way a slip in a sink or the
// walk would (allocated through Qt's own allocator).
class LosingSink final : public tavrin::LineSink {
  public:
    explicit LosingSink(tavrin::LineSink& next) : next_(next) {}
    void append(std::string_view line) override {
        if (planted.load() == 0) {
            auto [header, data] = QTypedArrayData<char>::allocate(4096);
            data[0] = 'x';
            planted = reinterpret_cast<std::uintptr_t>(header) ^ kDisguise;
        }
        next_.append(line);
    }

  private:
    tavrin::LineSink& next_;
};

}  // namespace

class LeakCheckTest : public QObject {
    Q_OBJECT

  private slots:
    void leakInTheListingPathIsFound() {
#ifndef TAVRIN_LEAK_CHECK
        QSKIP("the leak check runs in the AddressSanitizer build");
#else
        // Nothing lost so far: what is found below is the planted buffer.
        QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
        tavrin::test::TestTree tree("f a 1\nf b 2\n");
        tavrin::ListingRequest request;
        request.folder = tree.root();
        const auto walk = [](const tavrin::ListingRequest& r, tavrin::LineSink& sink,
                             tavrin::WalkObserver& observer, std::stop_token stop) {
            LosingSink losing(sink);
            return tavrin::BackgroundListing::FileSystemWalk()(r, losing, observer, stop);
        };
        {
            tavrin::BackgroundListing listing(request,
                                              tavrin::BackgroundListing::FileSystemResolve(), walk);
            while (listing.outcome() == tavrin::BackgroundListing::Outcome::kRunning)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QCOMPARE(listing.takeLines().lineCount(), qsizetype(2));
        }
        QVERIFY(tavrin::BackgroundListing::WaitForAllThreads(std::chrono::seconds(10)));
        QVERIFY(planted.load() != 0);
        QCOMPARE(__lsan_do_recoverable_leak_check(), 1);
        // Found: given back, so that the program's own check at its end passes.
        QTypedArrayData<char>::deallocate(
            reinterpret_cast<QTypedArrayData<char>*>(planted.exchange(0) ^ kDisguise));
        QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
#endif
    }
};

QTEST_GUILESS_MAIN(LeakCheckTest)
#include "test_leak_check.moc"
