#include "lister/hold/HoldStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace {

[[noreturn]] void fail(const char* what, int error) {
    throw std::runtime_error(std::string("cannot hold lines in a temporary file: ") + what + ": " +
                             std::strerror(error));
}

}  // namespace

HoldStore::HoldStore(std::size_t memoryBound)
    : bound_(memoryBound == 0 ? kDefaultHoldMemory : memoryBound) {}

HoldStore::~HoldStore() {
    if (fd_ >= 0) ::close(fd_);
}

void HoldStore::openFile() {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
#ifdef O_TMPFILE
    fd_ = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
#endif
    // A file system without O_TMPFILE: a named file, unlinked at once.
    std::string name = std::string(dir) + "/tavrin-hold-XXXXXX";
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) fail(dir, errno);
    ::unlink(path.data());
}

void HoldStore::writeFile(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(writeAt_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write", n < 0 ? errno : ENOSPC);
        bytes += n;
        size -= static_cast<std::size_t>(n);
        writeAt_ += static_cast<std::uint64_t>(n);
    }
}

void HoldStore::readFile(void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd_, bytes, size, static_cast<off_t>(readAt_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("read", n < 0 ? errno : EIO);
        bytes += n;
        size -= static_cast<std::size_t>(n);
        readAt_ += static_cast<std::uint64_t>(n);
    }
}

void HoldStore::push(std::string_view record) {
    // Once records go to the file, later ones follow them there: the order stays.
    const bool toFile =
        readAt_ < writeAt_ || fileFrontRead_ || memoryBytes_ + record.size() > bound_;
    if (!toFile) {
        memory_.emplace_back(record);
        memoryBytes_ += record.size();
        ++count_;
        return;
    }
    if (fd_ < 0) openFile();
    const auto length = static_cast<std::uint64_t>(record.size());
    const std::uint64_t before = writeAt_;
    try {
        writeFile(&length, sizeof length);
        writeFile(record.data(), record.size());
    } catch (...) {
        writeAt_ = before;  // a record written in part is no record
        throw;
    }
    spilledEver_ = true;
    ++count_;
}

std::string_view HoldStore::front() {
    if (!memory_.empty()) return memory_.front();
    if (!fileFrontRead_) {
        std::uint64_t length = 0;
        readFile(&length, sizeof length);
        fromFile_.resize(static_cast<std::size_t>(length));
        readFile(fromFile_.data(), fromFile_.size());
        fileFrontRead_ = true;
    }
    return fromFile_;
}

void HoldStore::pop() {
    --count_;
    if (!memory_.empty()) {
        memoryBytes_ -= memory_.front().size();
        memory_.pop_front();
        return;
    }
    if (!fileFrontRead_) front();  // steps over it
    fileFrontRead_ = false;
    if (readAt_ == writeAt_) {
        // Every record of the file taken: it starts again from nothing.
        readAt_ = writeAt_ = 0;
        if (::ftruncate(fd_, 0) != 0) {
            // Only room given back late; the records are right either way.
        }
    }
}

}  // namespace tavrin
