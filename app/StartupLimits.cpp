#include "app/StartupLimits.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/Translations.h"
#include "lister/thread/WorkerThread.h"

namespace tavrin {
namespace {

constexpr char kProgram[] = "tavrin-utility";

// The stack a thread gets when its creator names no size, as the toolkit's do.
std::size_t defaultStackBytes() {
    pthread_attr_t attributes;
    std::size_t bytes = 0;
    if (pthread_getattr_default_np(&attributes) == 0) {
        if (pthread_attr_getstacksize(&attributes, &bytes) != 0) bytes = 0;
        pthread_attr_destroy(&attributes);
    }
    // The C library's own default for an unlimited `ulimit -s`.
    return bytes != 0 ? bytes : std::size_t{2} << 20;
}

// How many of `wanted` descriptors can be had now: taken (with no file system to
// ask) and given back at once. Only the limit's refusal counts; any other failure
// is the toolkit's to meet, so that all are taken to be there.
int freeDescriptors(int wanted) {
    std::vector<int> taken;
    taken.reserve(static_cast<std::size_t>(std::max(wanted, 0)));
    int available = wanted;
    while (static_cast<int>(taken.size()) < wanted) {
        const int fd = eventfd(0, EFD_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE) available = static_cast<int>(taken.size());
            break;
        }
        taken.push_back(fd);
    }
    for (const int fd : taken) ::close(fd);
    return available;
}

rlimit limitOf(int resource) {
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    if (getrlimit(resource, &limit) != 0) limit.rlim_cur = RLIM_INFINITY;
    return limit;
}

// The address space mapped now (what RLIMIT_AS counts); 0 when it cannot be read.
std::size_t mappedBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

QString cannotOpen(const char* source, rlim_t limit, rlim_t needed) {
    return StartupText(source).arg(QString::fromLatin1(kProgram), QString::number(limit),
                                   QString::number(needed));
}

QString tooFewDescriptors(rlim_t limit, rlim_t needed) {
    return cannotOpen(QT_TRANSLATE_NOOP("tavrin",
                                        "%1: cannot open the window: too few file descriptors "
                                        "allowed (ulimit -n is %2; it needs at least %3)"),
                      limit, needed);
}

// In KiB, as `ulimit -v` takes it; the need in whole MiB.
QString notEnoughAddressSpace(rlim_t limitBytes, std::size_t neededBytes) {
    const rlim_t neededMiB = (neededBytes + (std::size_t{1} << 20) - 1) >> 20;
    return cannotOpen(QT_TRANSLATE_NOOP("tavrin",
                                        "%1: cannot open the window: not enough address space "
                                        "(ulimit -v is %2; it needs at least %3)"),
                      limitBytes >> 10, neededMiB << 10);
}

}  // namespace

WindowRoom NeededWindowRoom() {
    WindowRoom room;
    room.threads = kToolkitThreads + kWindowThreads + kPaintingThreads;
    room.stackBytes = defaultStackBytes();
    // The painting thread, as every thread of the toolkit's, has a wake-up descriptor.
    room.descriptors = kWindowDescriptors + kPaintingThreads;
    room.addressBytes = kWindowAddressBytes;
    return room;
}

std::optional<QString> MissingWindowRoom(const WindowRoom& room) {
    const rlimit descriptors = limitOf(RLIMIT_NOFILE);
    if (descriptors.rlim_cur != RLIM_INFINITY) {
        const int available = freeDescriptors(room.descriptors);
        if (available < room.descriptors) {
            const rlim_t open = descriptors.rlim_cur - static_cast<rlim_t>(available);
            return tooFewDescriptors(descriptors.rlim_cur,
                                     open + static_cast<rlim_t>(room.descriptors));
        }
    }
    const rlimit addressSpace = limitOf(RLIMIT_AS);
    if (addressSpace.rlim_cur != RLIM_INFINITY) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Each stack has a guard page below it.
        const std::size_t needed =
            mappedBytes() + room.addressBytes +
            static_cast<std::size_t>(room.threads) * (room.stackBytes + page);
        if (needed > addressSpace.rlim_cur)
            return notEnoughAddressSpace(addressSpace.rlim_cur, needed);
    }
    if (const int error = TryThreadsAtOnce(room.threads, room.stackBytes); error != 0)
        return NoThreadsMessage(error);
    return std::nullopt;
}

std::optional<QString> DescriptorsRanOut(const WindowRoom& room) {
    const rlimit descriptors = limitOf(RLIMIT_NOFILE);
    if (descriptors.rlim_cur == RLIM_INFINITY || freeDescriptors(1) == 1) return std::nullopt;
    // It needed one more than it had, and at least the standard streams and its room.
    return tooFewDescriptors(
        descriptors.rlim_cur,
        std::max<rlim_t>(descriptors.rlim_cur + 1, 3 + static_cast<rlim_t>(room.descriptors)));
}

QString NoThreadsMessage(int error) {
    return StartupText(QT_TRANSLATE_NOOP("tavrin",
                                         "%1: cannot open the window: the system gives it no more "
                                         "threads (%2)"))
        .arg(QString::fromLatin1(kProgram), QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace tavrin
