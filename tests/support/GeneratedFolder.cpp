#include "tests/support/GeneratedFolder.h"

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace tavrin::test {

void Gate::pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    opened_.wait(lock, [this] { return open_; });
    --waiting_;
}

void Gate::release() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
}

int Gate::waiters() {
    const std::lock_guard lock(mutex_);
    return waiting_;
}

GeneratedFolderEnumeration::GeneratedFolderEnumeration(long long count, long long throwAt,
                                                       std::string namePrefix,
                                                       std::shared_ptr<Gate> gate,
                                                       long long blockAt)
    : count_(count),
      throwAt_(throwAt),
      prefix_(std::move(namePrefix)),
      gate_(std::move(gate)),
      blockAt_(blockAt) {}

int GeneratedFolderEnumeration::openFolder(int parent, const std::string&,
                                           FolderIdentity& identity) {
    if (gate_ && blockAt_ < 0) gate_->pass();
    if (parent != kCurrentFolder) return -ENOTDIR;
    identity = {1, 1};
    return 3;
}

int GeneratedFolderEnumeration::openParent(int, FolderIdentity&) { return -ENOENT; }

void GeneratedFolderEnumeration::closeFolder(int) {}

int GeneratedFolderEnumeration::start(int, EntryDetails, bool) { return 0; }

bool GeneratedFolderEnumeration::next(FolderEntry& entry, int& error) {
    error = 0;
    if (gate_ && given_ == blockAt_) gate_->pass();
    if (throwAt_ >= 0 && given_ == throwAt_) throw std::runtime_error("the disk is on fire");
    if (count_ >= 0 && given_ >= count_) return false;
    entry = {};
    entry.name = prefix_ + std::to_string(given_++) + ".txt";
    return true;
}

void GeneratedFolderEnumeration::close() {}

}  // namespace tavrin::test
