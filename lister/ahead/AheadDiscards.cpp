#include "lister/ahead/AheadDiscards.h"

#include <new>
#include <utility>

#include "lister/ahead/AheadFolder.h"

namespace tavrin::detail {
namespace {

// Runs of chunks kept for their room: at most this many, of at most this many
// chunks, each of at most this many bytes (the common small folder; a big one's
// room is given back).
constexpr std::size_t kSpareRuns = 32;
constexpr std::size_t kSpareRunChunks = 4;
constexpr std::size_t kSpareChunkBytes = 16 << 10;

}  // namespace

void AheadDiscards::folder(std::shared_ptr<AheadFolder> folder) noexcept {
    try {
        folders_.push_back(std::move(folder));
    } catch (const std::bad_alloc&) {
        // Freed right here then.
    }
}

void AheadDiscards::chunks(std::vector<FolderChunk>& chunks) noexcept {
    if (chunks.capacity() == 0) return;
    try {
        bool keep = spare_.size() < kSpareRuns && chunks.size() <= kSpareRunChunks;
        for (const FolderChunk& chunk : chunks)
            keep = keep && chunk.lines.bytes() <= kSpareChunkBytes;
        (keep ? spare_ : chunks_).push_back(std::move(chunks));
    } catch (const std::bad_alloc&) {
        // Freed by the caller then.
    }
}

std::vector<FolderChunk> AheadDiscards::collect(std::vector<std::shared_ptr<AheadFolder>>& folders,
                                                std::vector<std::vector<FolderChunk>>& chunks,
                                                bool wantsSpare) {
    folders.swap(folders_);
    chunks.swap(chunks_);
    std::vector<FolderChunk> run;
    if (wantsSpare && !spare_.empty()) {
        run = std::move(spare_.back());
        spare_.pop_back();
    }
    return run;
}

}  // namespace tavrin::detail
