/*
 * Passes the writer's calls on to one AheadQueue, which ReadAhead owns; ReadAhead itself keeps no
 * other state. The one piece of work done here is computing a folder's place in walking order,
 * from its parent's place and its own child number.
 */
#include "lister/ahead/ReadAhead.h"

#include <algorithm>

#include "lister/ahead/AheadQueue.h"

namespace tavrin::detail {

WalkPosition ChildPosition(const WalkPosition& parent, std::size_t index) {
    WalkPosition child = parent;
    if (parent.levels < kPositionLevels) {
        const std::uint64_t number = std::min<std::size_t>(index, 0xFFFF);
        const std::uint32_t level = parent.levels;
        // The parent's bits for this level are still zero, so OR is enough to set them. With 5
        // parent levels and index 3, the number lands in words[1], shifted by 32. Index 0 sets no
        // bit: that child compares equal to its parent.
        child.words[level / 4] |= number << (48 - 16 * (level % 4));
        child.levels = level + 1;
    }
    return child;
}

ReadAhead::ReadAhead(const ReadAheadSettings& settings, const WalkRules& rules,
                     const LockedWalkedFolders& walked, EntryEnumeration& enumeration,
                     std::stop_token stop)
    : queue_(std::make_unique<AheadQueue>(settings, rules, walked, enumeration, std::move(stop))) {}

// Defined here, where AheadQueue is a complete type, as unique_ptr's deleter needs.
ReadAhead::~ReadAhead() = default;

bool ReadAhead::active() const { return queue_->active(); }

std::vector<AheadTicket> ReadAhead::queueChildren(const std::string& folderPath,
                                                  const WalkPosition& order, int depth,
                                                  const std::vector<std::string>& names,
                                                  std::size_t firstIndex) {
    return queue_->queueChildren(folderPath, order, depth, names, firstIndex);
}

TakenFolder ReadAhead::take(AheadTicket ticket, EntryEnumeration& own) {
    return queue_->take(std::move(ticket), own);
}

void ReadAhead::release(TakenFolder& folder) { queue_->release(folder); }

void ReadAhead::drop(TakenFolder& folder) { queue_->drop(folder); }

void ReadAhead::endWorkers() { queue_->endWorkers(); }

bool ReadAhead::engaged() const { return queue_->engaged(); }

bool ReadAhead::nextChunk(TakenFolder& folder, FolderChunk& out, EntryEnumeration& own) {
    return queue_->nextChunk(folder, out, own);
}

void ReadAhead::beginOwnRead() { queue_->beginOwnRead(); }

void ReadAhead::endOwnRead(std::size_t requests) { queue_->endOwnRead(requests); }

}  // namespace tavrin::detail
