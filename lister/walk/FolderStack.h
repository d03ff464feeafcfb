// The writer's folders on the way down from the start folder, within a fixed
// number of open handles: deeper folders take the handles of their shallowest
// ancestors, and a folder whose handle was given up is found again when the walk
// needs it (from its parent's ".." when that leads back to it, else name by name
// from the nearest ancestor still open, each checked to be the folder walked).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lister/fs/EntryEnumeration.h"

namespace tavrin::detail {

// One folder on the way down.
struct FolderFrame {
    int handle = -1;  // -1: given up, or never opened by the writer (read ahead)
    FolderIdentity identity;
    std::string name;            // within its parent; rebuilds the way back
    std::size_t pathLength = 0;  // its full path is the walk's path up to this length
    // Read-ahead has its sub-folders: they open by path or through handles kept by
    // workers, so this folder's own handle is not worth getting back.
    bool subFoldersAhead = false;
};

class FolderStack {
  public:
    // What opening the next folder gives when the way back to its parent is gone
    // (told through `lostWay`): the parent's other sub-folders cannot be reached.
    static constexpr int kWayGone = -1000000;

    // Keeps at most `maxOpen` handles (at least 2) of `enumeration`'s open, one or
    // two more for a moment while finding the way back up. `lostWay(depth, error)`
    // is told when the folder at `depth` (an index into the stack) cannot be found
    // again; `moreDescriptors()` is asked, when descriptors run out and the stack
    // has no handle left to give up, to free some elsewhere (false: none).
    FolderStack(EntryEnumeration& enumeration, int maxOpen,
                std::function<void(std::size_t depth, int error)> lostWay,
                std::function<bool()> moreDescriptors);
    // Closes every handle still open.
    ~FolderStack();
    FolderStack(const FolderStack&) = delete;
    FolderStack& operator=(const FolderStack&) = delete;

    bool empty() const { return frames_.empty(); }
    std::size_t size() const { return frames_.size(); }
    FolderFrame& operator[](std::size_t depth) { return frames_[depth]; }
    FolderFrame& top() { return frames_.back(); }

    // Puts `frame` on top; its handle, when it has one, is the stack's from now on.
    // Gives up an ancestor's handle when that makes one too many.
    void push(FolderFrame frame);
    // Takes the top folder off, closing its handle; where it is cheap, first gets
    // back the handle of the folder below it from the top folder's "..".
    void pop();

    // Opens the folder `name` in the folder at `parent`, whose full path plus "/"
    // plus `name` is `path`: from the parent's handle, found again if it was given up
    // (kWayGone when it cannot be), or by the whole path where read-ahead has the
    // parent's sub-folders. A handle, or -errno.
    int openChild(std::size_t parent, const std::string& name, const std::string& path,
                  FolderIdentity& identity);
    // Opens `name` in the open folder `at`; when descriptors run out, gives up the
    // handles of the folders below `keep` and at last asks moreDescriptors().
    int openCounting(int at, const std::string& name, FolderIdentity& identity, std::size_t keep);

  private:
    // Gives up the handle of the shallowest open folder below `keep` (never the
    // start folder's). False when there is none to give up.
    bool evictOne(std::size_t keep);
    // Reopens the folder at `target` name by name from the nearest folder below it
    // that holds a handle, checking each folder is still the one walked. False (told
    // through lostWay) when the way is gone.
    bool rebuild(std::size_t target);

    EntryEnumeration& enumeration_;
    const int maxOpen_;
    std::function<void(std::size_t, int)> lostWay_;
    std::function<bool()> moreDescriptors_;
    // The handle invariant: frames_[0] always holds its handle (the way back to
    // every other folder starts there); no frame in [1, lowestOpen_) holds one;
    // open_ counts the frames that do, and stays within maxOpen_ except for a
    // moment while one more is opened.
    std::vector<FolderFrame> frames_;
    int open_ = 0;
    std::size_t lowestOpen_ = 1;
};

}  // namespace tavrin::detail
