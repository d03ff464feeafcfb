#include "lister/walk/Resumable.h"

namespace tavrin::detail {

void Resumable::append(std::string_view line) {
    if (skipped_ < skipLines_) {
        ++skipped_;
        return;
    }
    sink_.append(line);
    ++lines_;
}

void Resumable::appendWaiting(std::uint64_t number, std::string_view line) {
    if (skipped_ < skipLines_) {
        ++skipped_;
        return;
    }
    waiting_.insert(number);
    sink_.appendWaiting(number, line);
    ++lines_;
}

void Resumable::complete(std::uint64_t number, std::string_view line) {
    // A line given before again() and completed then is not completed twice.
    if (waiting_.erase(number) == 0) return;
    sink_.complete(number, line);
}

void Resumable::cannotRead(std::string_view folder, int error) {
    if (passReport()) observer_->cannotRead(folder, error);
}

void Resumable::cannotExamine(std::string_view entry, int error) {
    if (passReport()) observer_->cannotExamine(entry, error);
}

void Resumable::entering(std::string_view folder) {
    if (observer_ != nullptr) observer_->entering(folder);
}

void Resumable::again() {
    skipLines_ = lines_;
    skipped_ = 0;
    skipReports_ = reports_;
}

bool Resumable::passReport() {
    if (skipReports_ > 0) {
        --skipReports_;
        return false;
    }
    ++reports_;
    return observer_ != nullptr;
}

}  // namespace tavrin::detail
