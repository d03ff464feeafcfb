// What the writer is done with, kept until a worker frees it. Internal to
// read-ahead (AheadQueue); every call is made under the read-ahead lock.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "lister/read/FolderChunk.h"

namespace tavrin::detail {

struct AheadFolder;

// The folders the writer took and the chunks it gave out go here, under the lock
// it holds anyway, and a worker frees them after letting go of the lock, or keeps a
// run of small chunks for its room: the workers allocated them, and the writer,
// which every line waits for, would otherwise wait on the allocator's lock for each
// piece it frees.
class AheadDiscards {
  public:
    // Keeps `folder` to be freed; freed right here when memory runs out.
    void folder(std::shared_ptr<AheadFolder> folder) noexcept;
    // Keeps the run `chunks` (emptied) to be freed or reused; left to its caller to
    // free when memory runs out.
    void chunks(std::vector<FolderChunk>& chunks) noexcept;
    // Takes what is kept to be freed into `folders` and `chunks` (both empty; swapped,
    // so that both sides keep the room of their lists), and, when `wantsSpare`, gives
    // a run of chunks kept for its room (empty when there is none).
    std::vector<FolderChunk> collect(std::vector<std::shared_ptr<AheadFolder>>& folders,
                                     std::vector<std::vector<FolderChunk>>& chunks,
                                     bool wantsSpare);
    // Frees the folders kept (their handles go with the workers' enumerations).
    void clearFolders() noexcept { folders_.clear(); }

  private:
    std::vector<std::shared_ptr<AheadFolder>> folders_;
    std::vector<std::vector<FolderChunk>> chunks_;
    std::vector<std::vector<FolderChunk>> spare_;
};

}  // namespace tavrin::detail
