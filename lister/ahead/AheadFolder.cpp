#include "lister/ahead/AheadFolder.h"

#include <cassert>

namespace tavrin::detail {
namespace {

// The moves the table in AheadFolder.h allows.
constexpr bool MayMove(AheadState from, AheadState to) {
    using S = AheadState;
    switch (from) {
        case S::kQueued:
            return to == S::kReading || to == S::kTaken || to == S::kCancelled;
        case S::kReading:
            return to == S::kRead || to == S::kNotToEnter || to == S::kLeft || to == S::kTaken ||
                   to == S::kCancelled;
        case S::kRead:
        case S::kNotToEnter:
        case S::kLeft:
            return to == S::kTaken || to == S::kCancelled;
        case S::kTaken:
        case S::kCancelled:
            return false;
    }
    return false;
}

}  // namespace

void AheadFolder::moveTo(AheadState to) {
    assert(MayMove(state, to));
    state = to;
}

TakenFolder AheadFolder::take() {
    TakenFolder taken;
    taken.order = order;
    switch (state) {
        case AheadState::kRead:
            taken.outcome = TakenFolder::Outcome::kRead;
            taken.identity = identity;
            taken.chunks = std::move(chunks);
            taken.error = error;
            taken.bytes = bytes;
            taken.subFolders.reserve(subFolders.size());
            for (std::size_t i = 0; i < subFolders.size(); ++i) {
                taken.subFolders.push_back(
                    {std::move(subFolders[i]), AheadTicket(std::move(children[i]))});
            }
            subFolders.clear();
            children.clear();
            break;
        case AheadState::kNotToEnter:
            taken.outcome = TakenFolder::Outcome::kNotToEnter;
            taken.identity = identity;
            break;
        case AheadState::kQueued:
            taken.outcome = TakenFolder::Outcome::kLeft;
            taken.via = std::move(parentHandle);
            break;
        default:  // kReading (its reader lets it go), kLeft
            taken.outcome = TakenFolder::Outcome::kLeft;
            break;
    }
    moveTo(AheadState::kTaken);
    return taken;
}

void AheadFolder::cancel(AheadBudget& budget) {
    if (state == AheadState::kRead) {
        budget.forget(bytes);
        bytes = 0;
        chunks.clear();
    }
    moveTo(AheadState::kCancelled);
    cancelChildren(budget);
}

void AheadFolder::cancelChildren(AheadBudget& budget) {
    // A folder still being read has its children already (queued as its names were
    // read): they go too.
    for (const auto& child : children) {
        if (child && child->state != AheadState::kCancelled && child->state != AheadState::kTaken) {
            child->cancel(budget);
        }
    }
    children.clear();
}

}  // namespace tavrin::detail
