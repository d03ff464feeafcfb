#include "lister/hold/HoldStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace {

[[noreturn]] void fail(const char* what, int error) {
    throw std::runtime_error(std::string("cannot hold lines in a temporary file: ") + what + ": " +
                             std::strerror(error));
}

void appendRecord(std::string& to, std::string_view record) {
    if (record.size() > UINT32_MAX) throw std::bad_alloc();
    const auto length = static_cast<std::uint32_t>(record.size());
    to.append(reinterpret_cast<const char*>(&length), sizeof length);
    to.append(record);
}

std::uint32_t lengthAt(std::string_view bytes, std::size_t at) {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at, sizeof length);
    return length;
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
    const std::string name = std::string(dir) + "/tavrin-hold-XXXXXX";
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) fail(dir, errno);
    ::unlink(path.data());
}

void HoldStore::flush() {
    std::size_t done = 0;
    while (done < toWrite_.size()) {
        const ssize_t n = ::pwrite(fd_, toWrite_.data() + done, toWrite_.size() - done,
                                   static_cast<off_t>(written_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write", n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    written_ += toWrite_.size();
    toWrite_.clear();
}

void HoldStore::readFile(std::uint64_t at, char* to, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pread(fd_, to, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("read", n < 0 ? errno : EIO);
        to += n;
        at += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
}

void HoldStore::push(std::string_view record) {
    // Once records go to the file, later ones follow them there: the order stays.
    const bool inFile = readAt_ < written_ + toWrite_.size() || frontTaken_;
    const std::size_t size = sizeof(std::uint32_t) + record.size();
    if (!inFile && memoryBytes_ + size <= bound_) {
        if (memory_.empty() || memory_.back().bytes.size() + size > kBlock) {
            memory_.emplace_back();
            memory_.back().bytes.reserve(std::max(kBlock, size));
        }
        appendRecord(memory_.back().bytes, record);
        memoryBytes_ += size;
        ++count_;
        return;
    }
    if (fd_ < 0) openFile();
    const std::size_t before = toWrite_.size();
    try {
        appendRecord(toWrite_, record);
        if (toWrite_.size() >= kBlock) flush();
    } catch (...) {
        toWrite_.resize(std::min(before, toWrite_.size()));  // a record in part is none
        throw;
    }
    spilledEver_ = true;
    ++count_;
}

std::string_view HoldStore::front() {
    if (!memory_.empty()) {
        const Block& block = memory_.front();
        const std::uint32_t length = lengthAt(block.bytes, block.read);
        return std::string_view(block.bytes).substr(block.read + sizeof length, length);
    }
    if (frontTaken_) return front_;
    // The record at readAt_: from the block read, else a new block from the file
    // (what waits to be written is written first).
    const auto take = [&](std::size_t bytes) -> bool {
        return fromFileAt_ + bytes <= fromFile_.size();
    };
    if (!take(sizeof(std::uint32_t)) ||
        !take(sizeof(std::uint32_t) + lengthAt(fromFile_, fromFileAt_))) {
        flush();
        const std::uint64_t left = written_ - readAt_;
        fromFile_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock)));
        readFile(readAt_, fromFile_.data(), fromFile_.size());
        fromFileAt_ = 0;
        if (!take(sizeof(std::uint32_t)) ||
            !take(sizeof(std::uint32_t) + lengthAt(fromFile_, fromFileAt_))) {
            // A record longer than a block: read whole.
            std::uint32_t length = 0;
            readFile(readAt_, reinterpret_cast<char*>(&length), sizeof length);
            fromFile_.resize(sizeof length + length);
            readFile(readAt_, fromFile_.data(), fromFile_.size());
        }
    }
    const std::uint32_t length = lengthAt(fromFile_, fromFileAt_);
    front_.assign(fromFile_, fromFileAt_ + sizeof length, length);
    fromFileAt_ += sizeof length + length;
    readAt_ += sizeof length + length;
    frontTaken_ = true;
    return front_;
}

void HoldStore::pop() {
    --count_;
    if (!memory_.empty()) {
        Block& block = memory_.front();
        const std::size_t size = sizeof(std::uint32_t) + lengthAt(block.bytes, block.read);
        block.read += size;
        memoryBytes_ -= size;
        if (block.read == block.bytes.size()) memory_.pop_front();
        return;
    }
    if (!frontTaken_) front();  // steps over it
    frontTaken_ = false;
    if (readAt_ == written_ + toWrite_.size()) {
        // Every record of the file taken: it starts again from nothing.
        readAt_ = written_ = 0;
        toWrite_.clear();
        fromFile_.clear();
        fromFileAt_ = 0;
        if (::ftruncate(fd_, 0) != 0) {
            // Only room given back late; the records are right either way.
        }
    }
}

}  // namespace tavrin
