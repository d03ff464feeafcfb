// A walk's lines and reports passed on and counted, so that a walk made again after
// memory ran out with workers goes on after what the first one gave.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "lister/format/LineSink.h"
#include "lister/walk/ListFolder.h"

namespace tavrin::detail {

// Passes a walk's lines and reports on and counts them; after again(), leaves out as
// many as were passed on, which a walk of the same request on the same tree gives
// first again (the same lines and reports at every thread count). Waiting lines
// keep their numbers: a completion of a line given before is passed on only while
// that line still waits.
class Resumable final : public LineSink, public WalkObserver {
  public:
    Resumable(LineSink& sink, WalkObserver* observer) : sink_(sink), observer_(observer) {}

    void append(std::string_view line) override;
    bool takesWaitingLines() const override { return sink_.takesWaitingLines(); }
    void appendWaiting(std::uint64_t number, std::string_view line) override;
    void complete(std::uint64_t number, std::string_view line) override;
    void cannotRead(std::string_view folder, int error) override;
    void cannotExamine(std::string_view entry, int error) override;
    // Progress only: told again when the walk is made again.
    void entering(std::string_view folder) override;

    void again();

  private:
    bool passReport();

    LineSink& sink_;
    WalkObserver* observer_;
    std::uint64_t lines_ = 0, reports_ = 0;
    std::uint64_t skipLines_ = 0, skipReports_ = 0;
    std::uint64_t skipped_ = 0;                  // lines left out since again()
    std::unordered_set<std::uint64_t> waiting_;  // given, not completed yet
};

}  // namespace tavrin::detail
