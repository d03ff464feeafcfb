#include "cli/OutputSink.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tavrin {

bool WriteAll(int fd, const char* data, std::size_t size, int& error) noexcept {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLOUT, 0};
                if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
                    error = errno;
                    return false;
                }
                continue;  // a hang-up or error shows in the next write
            }
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

BufferedFileSink::BufferedFileSink(int fd, bool nulSeparated, std::mutex* guard)
    : fd_(fd), terminator_(nulSeparated ? 0 : 1), eachLine_(::isatty(fd) == 1), guard_(guard) {
    buffer_.reserve(kCapacity);
}

void BufferedFileSink::append(std::string_view line) {
    std::unique_lock<std::mutex> lock;
    if (guard_) lock = std::unique_lock(*guard_);
    // A NUL-separated line already ends in its NUL.
    const std::size_t size = line.size() + terminator_;
    if (buffer_.size() + size > kCapacity) flushHeld();
    if (size > kCapacity) {
        write(line.data(), line.size());
        write("\n", terminator_);
        return;
    }
    buffer_.append(line);
    if (terminator_ != 0) buffer_.push_back('\n');
    if (eachLine_) flushHeld();
}

void BufferedFileSink::flush() {
    std::unique_lock<std::mutex> lock;
    if (guard_) lock = std::unique_lock(*guard_);
    flushHeld();
}

void BufferedFileSink::writeOut() noexcept {
    int ignored = 0;
    WriteAll(fd_, buffer_.data(), buffer_.size(), ignored);
    buffer_.clear();
}

void BufferedFileSink::flushHeld() {
    if (buffer_.empty()) return;
    write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void BufferedFileSink::write(const char* data, std::size_t size) {
    int error = 0;
    if (!WriteAll(fd_, data, size, error)) throw WriteError{error};
}

}  // namespace tavrin
