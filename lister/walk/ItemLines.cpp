#include "lister/walk/ItemLines.h"

#include "lister/walk/ItemCount.h"

namespace tavrin::detail {

ItemLines::ItemLines(LineSink& sink, const WalkRules& rules, EntryEnumeration& enumeration,
                     std::size_t holdMemory, std::function<bool()> stopped)
    : lines_(sink, rules.format(), holdMemory),
      rules_(rules),
      enumeration_(enumeration),
      stopped_(std::move(stopped)) {}

void ItemLines::appendWaiting(std::string_view line, const WaitingLine& waiting) {
    const std::uint64_t number = lines_.appendWaiting(line, waiting.slots);
    if (waiting.walked && !levels_.empty()) {
        levels_.back().emplace(waiting.name, number);
    } else {
        apart_.emplace_back(number, waiting.name);
    }
}

void ItemLines::popFolder() {
    // Sub-folders that were not entered after all (the way to them went away).
    for (const auto& [name, number] : levels_.back()) lines_.completeCount(number, std::nullopt);
    levels_.pop_back();
}

void ItemLines::entering(const std::string& name) {
    entering_.reset();
    auto& waiting = levels_.back();
    if (const auto it = waiting.find(name); it != waiting.end()) {
        entering_ = it->second;
        waiting.erase(it);
    }
}

void ItemLines::entered(const std::string& path) {
    if (!entering_) return;
    // Not read by the walk: met again through a link, on another file system, or
    // it could not be opened.
    const std::uint64_t number = *entering_;
    entering_.reset();
    lines_.completeCount(
        number, stopped_() ? std::nullopt : CountItemsApart(enumeration_, rules_, path, stopped_));
}

void ItemLines::folderRead(int error, std::string_view path) {
    if (entering_) {
        const bool whole = error == 0 && !stopped_();
        lines_.completeCount(*entering_,
                             whole ? std::optional<std::uint64_t>(count_) : std::nullopt);
        entering_.reset();
    }
    for (const auto& [number, name] : apart_) {
        path_.assign(path).push_back('/');
        path_.append(name);
        lines_.completeCount(number, stopped_()
                                         ? std::nullopt
                                         : CountItemsApart(enumeration_, rules_, path_, stopped_));
    }
    apart_.clear();
}

}  // namespace tavrin::detail
