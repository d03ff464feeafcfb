#include "cli/FolderList.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavrin {
namespace {

// How often a wait for the list looks whether the stop was asked for: the signals
// are blocked in every thread (cli/SignalStop.h), so they cannot interrupt the wait.
constexpr int kWaitSliceMs = 100;

}  // namespace

FolderList::FolderList(const std::string& from)
    : block_(std::make_unique_for_overwrite<char[]>(kBlockSize)) {
    if (from == "-") {
        fd_ = STDIN_FILENO;
        return;
    }
    fd_ = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
    owned_ = fd_ >= 0;
}

FolderList::~FolderList() {
    if (owned_) ::close(fd_);
}

FolderList::Filled FolderList::fill(const std::function<void()>& beforeWaiting,
                                    const std::stop_token& stop) {
    if (error_ != 0) return Filled::kFailed;
    bool told = false;
    for (;;) {
        pollfd ready{fd_, POLLIN, 0};
        // A file is always ready; a pipe may not be, and then what was listed so far
        // should be out while its writer is at work.
        if (::poll(&ready, 1, 0) == 0) {
            if (!told) beforeWaiting();
            told = true;
            while (!stop.stop_requested() && ::poll(&ready, 1, kWaitSliceMs) == 0) {
            }
        }
        if (stop.stop_requested()) return Filled::kStopped;
        const ssize_t n = ::read(fd_, block_.get(), kBlockSize);
        if (n > 0) {
            at_ = 0;
            end_ = static_cast<std::size_t>(n);
            return Filled::kData;
        }
        if (n == 0) return Filled::kEnd;
        // A descriptor a parent made non-blocking is waited for, as the output is.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        error_ = errno;
        return Filled::kFailed;
    }
}

FolderList::Item FolderList::next(std::string& name, const std::function<void()>& beforeWaiting,
                                  const std::stop_token& stop) {
    name.clear();
    bool begun = false;
    bool tooLong = false;
    for (;;) {
        if (at_ == end_) {
            switch (fill(beforeWaiting, stop)) {
                case Filled::kData:
                    break;
                case Filled::kEnd:
                    if (!begun) return Item::kEnd;
                    return tooLong ? Item::kTooLong : Item::kName;
                case Filled::kStopped:
                    return Item::kEnd;
                case Filled::kFailed:
                    return Item::kFailed;
            }
        }
        begun = true;
        const char* const begin = block_.get() + at_;
        const auto* const nul = static_cast<const char*>(std::memchr(begin, '\0', end_ - at_));
        const std::size_t size =
            nul != nullptr ? static_cast<std::size_t>(nul - begin) : end_ - at_;
        at_ += nul != nullptr ? size + 1 : size;
        if (!tooLong && name.size() + size > kMaxNameSize) {
            tooLong = true;
            const std::size_t wanted = kShownSize - std::min(kShownSize, name.size());
            name.append(begin, std::min(size, wanted));
            name.resize(std::min(name.size(), kShownSize));
        } else if (!tooLong) {
            name.append(begin, size);
        }
        if (nul != nullptr) return tooLong ? Item::kTooLong : Item::kName;
    }
}

}  // namespace tavrin
