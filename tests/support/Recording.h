// The sink and observer that record a walk, for every walker test.
#pragma once

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lister/walk/ListFolder.h"

namespace tavrin::test {

// Keeps every line. A walk that does not end (a loop) is stopped with an exception
// once it gave far more lines than any test tree holds, before it fills memory;
// `throwAt` >= 0 makes the sink throw std::runtime_error when it is given that many
// lines already (a full disk, say).
class CollectingSink final : public LineSink {
  public:
    void append(std::string_view line) override {
        if (lines.size() >= kMaxLines) throw std::length_error("the walk does not end");
        if (throwAt >= 0 && lines.size() == static_cast<std::size_t>(throwAt)) {
            throw std::runtime_error("sink is full");
        }
        lines.emplace_back(line);
    }
    static constexpr std::size_t kMaxLines = 1000000;
    std::vector<std::string> lines;
    long throwAt = -1;
};

// The lines of a walk of `request` with `threads` threads, every worker at work
// from the start; through `enumeration` (null: the real file system).
inline std::vector<std::string> LinesOf(const ListingRequest& request, int threads,
                                        EntryEnumeration* enumeration = nullptr) {
    CollectingSink sink;
    ListFolder(request, sink,
               {.enumeration = enumeration, .limits = WalkLimits{16, threads, threads}});
    return sink.lines;
}

// The same, the waiting lines (late columns) held in memory up to `holdMemory`
// bytes (0: the default bound) and beyond that in the hold store's file.
inline std::vector<std::string> HeldLinesOf(const ListingRequest& request, int threads,
                                            std::size_t holdMemory) {
    CollectingSink sink;
    WalkLimits limits;
    limits.threads = threads;
    limits.runningAtFirst = threads;
    limits.holdMemory = holdMemory;
    ListFolder(request, sink, {.limits = limits});
    return sink.lines;
}

// One unreadable folder, or one entry that could not be examined, as told to a
// WalkObserver.
struct Report {
    std::string folder;  // the folder's or the entry's full path
    int error = 0;
    bool entry = false;  // told by cannotExamine
    friend bool operator==(const Report&, const Report&) = default;
};

inline void PrintTo(const Report& report, std::ostream* os) {
    *os << "{" << (report.entry ? "entry " : "") << report.folder << ", errno " << report.error
        << "}";
}

class RecordingObserver final : public WalkObserver {
  public:
    void cannotRead(std::string_view folder, int error) override {
        reports.push_back({std::string(folder), error});
    }
    void cannotExamine(std::string_view entry, int error) override {
        reports.push_back({std::string(entry), error, true});
    }
    void entering(std::string_view folder) override { entered.emplace_back(folder); }
    std::vector<Report> reports;
    std::vector<std::string> entered;  // the folders told as entered, in order
    std::string diagnostics;           // anything else a walk in a child said (an exception's text)
};

}  // namespace tavrin::test
