#include "lister/walk/FolderStack.h"

#include <limits.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tavrin::detail {

FolderStack::FolderStack(EntryEnumeration& enumeration, int maxOpen,
                         std::function<void(std::size_t, int)> lostWay,
                         std::function<bool()> moreDescriptors)
    : enumeration_(enumeration),
      maxOpen_(std::max(2, maxOpen)),
      lostWay_(std::move(lostWay)),
      moreDescriptors_(std::move(moreDescriptors)) {}

FolderStack::~FolderStack() {
    for (FolderFrame& frame : frames_) {
        if (frame.handle >= 0) enumeration_.closeFolder(frame.handle);
    }
}

void FolderStack::push(FolderFrame frame) {
    const int handle = frame.handle;
    try {
        frames_.push_back(std::move(frame));
    } catch (...) {
        if (handle >= 0) enumeration_.closeFolder(handle);  // the stack's from the call on
        throw;
    }
    if (handle < 0) return;
    ++open_;
    if (open_ > maxOpen_) evictOne(frames_.size() - 1);
}

int FolderStack::openChild(std::size_t parent, const std::string& name, const std::string& path,
                           FolderIdentity& identity) {
    if (frames_[parent].handle < 0) {
        if (frames_[parent].subFoldersAhead && path.size() < PATH_MAX) {
            // With workers, most folders were never opened by the writer: one open
            // of the whole path beats reopening the way name by name.
            return openCounting(EntryEnumeration::kCurrentFolder, path, identity, parent + 1);
        }
        if (!rebuild(parent)) return kWayGone;
    }
    return openCounting(frames_[parent].handle, name, identity, parent);
}

int FolderStack::openCounting(int at, const std::string& name, FolderIdentity& identity,
                              std::size_t keep) {
    int handle = enumeration_.openFolder(at, name, identity);
    while (handle == -EMFILE || handle == -ENFILE) {
        if (!evictOne(keep) && !moreDescriptors_()) break;
        handle = enumeration_.openFolder(at, name, identity);
    }
    return handle;
}

bool FolderStack::evictOne(std::size_t keep) {
    while (lowestOpen_ < keep && lowestOpen_ < frames_.size() && frames_[lowestOpen_].handle < 0) {
        ++lowestOpen_;
    }
    if (lowestOpen_ >= keep || lowestOpen_ >= frames_.size()) return false;
    enumeration_.closeFolder(frames_[lowestOpen_].handle);
    frames_[lowestOpen_].handle = -1;
    ++lowestOpen_;
    --open_;
    return true;
}

void FolderStack::pop() {
    const std::size_t top = frames_.size() - 1;
    FolderFrame& child = frames_[top];
    // Not where read-ahead has the parent's other sub-folders: they need no handle.
    if (top > 0 && frames_[top - 1].handle < 0 && child.handle >= 0 &&
        !frames_[top - 1].subFoldersAhead) {
        // The cheap way back up; only trusted when it leads to the same folder.
        FolderIdentity id;
        const int handle = enumeration_.openParent(child.handle, id);
        if (handle >= 0 && id == frames_[top - 1].identity) {
            frames_[top - 1].handle = handle;
            ++open_;
            lowestOpen_ = std::min(lowestOpen_, top - 1);
        } else if (handle >= 0) {
            enumeration_.closeFolder(handle);
        }
    }
    if (child.handle >= 0) {
        enumeration_.closeFolder(child.handle);
        --open_;
    }
    frames_.pop_back();
    lowestOpen_ = std::max<std::size_t>(1, std::min(lowestOpen_, frames_.size()));
}

bool FolderStack::rebuild(std::size_t target) {
    std::size_t from = target - 1;
    while (frames_[from].handle < 0) --from;  // frames_[0] always holds one
    int handle = frames_[from].handle;
    for (std::size_t i = from + 1; i <= target; ++i) {
        FolderIdentity id;
        const int next = enumeration_.openFolder(handle, frames_[i].name, id);
        if (i > from + 1) enumeration_.closeFolder(handle);
        if (next >= 0 && !(id == frames_[i].identity)) {
            enumeration_.closeFolder(next);
            handle = -ESTALE;
        } else {
            handle = next;
        }
        if (handle < 0) {
            lostWay_(target, -handle);
            return false;
        }
    }
    frames_[target].handle = handle;
    ++open_;
    lowestOpen_ = std::min(lowestOpen_, target);
    if (open_ > maxOpen_) evictOne(target);
    return true;
}

}  // namespace tavrin::detail
