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

BufferedFileSink::BufferedFileSink(int fd, std::string_view lineEnd, std::mutex* guard)
    : fd_(fd), lineEnd_(lineEnd), eachLine_(::isatty(fd) == 1), guard_(guard) {
    buffer_.reserve(kCapacity);
}

void BufferedFileSink::append(std::string_view line) { add(line, lineEnd_); }

void BufferedFileSink::appendBytes(std::string_view bytes) { add(bytes, {}); }

void BufferedFileSink::add(std::string_view bytes, std::string_view after) {
    std::unique_lock<std::mutex> lock;
    if (guard_) lock = std::unique_lock(*guard_);
    const std::size_t size = bytes.size() + after.size();
    if (buffer_.size() + size > kCapacity) flushHeld();
    if (size > kCapacity) {
        write(bytes.data(), bytes.size());
        write(after.data(), after.size());
        return;
    }
    buffer_.append(bytes);
    buffer_.append(after);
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
