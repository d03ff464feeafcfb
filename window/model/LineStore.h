// The lines of a listing as UTF-8 bytes plus line offsets, kept in chunks so that a
// batch made on the walking thread joins the view's lines without a copy, and a
// snapshot for the clipboard shares the bytes instead of duplicating them.
// Qt Core only: the view, the sink that collects lines and the clipboard all use it.
#pragma once

#include <QByteArray>
#include <QString>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tavrin {

// A place between two characters of a store: line index and column in UTF-16 units
// (as QString::fromUtf8 decodes the line).
struct TextPosition {
    qsizetype line = 0;
    qsizetype column = 0;
    // The defaulted comparison compares its members' orderings with a literal 0,
    // which the standard library takes as a null pointer constant: clang-tidy 14
    // reads that 0 as a pointer written as 0 (a false alarm, nothing to change).
    auto operator<=>(const TextPosition&) const = default;  // NOLINT(modernize-use-nullptr)
};

class LineStore {
    struct Chunk;  // lines back to back, with their ends (LineStore.cpp)

  public:
    // Bytes per chunk the store fills before starting the next one (a longer line
    // gets a chunk of its own size).
    static constexpr qsizetype kDefaultChunkBytes = 2 * 1024 * 1024;

    explicit LineStore(qsizetype chunkBytes = kDefaultChunkBytes);
    LineStore(LineStore&&) noexcept;
    LineStore& operator=(LineStore&&) noexcept;
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;
    ~LineStore();

    // Appends one whole line (bytes, no terminator). Throws std::bad_alloc when
    // memory runs out (and std::length_error for a line of 2 GiB or more); the store
    // then holds the lines it had.
    void append(std::string_view line);
    // Moves every line of `other` to the end of this store without copying bytes;
    // `other` is left empty and usable, as after clear(): it keeps its chunk size
    // and the rooms not used yet, and can be filled and handed over again (a batch
    // of the walking thread is reused so). Throws std::bad_alloc, leaving both
    // stores as they were.
    void appendAll(LineStore&& other);
    // A store holding the same lines, sharing their bytes. Neither store's later
    // appends change what the other holds. Throws std::bad_alloc.
    LineStore share();
    // Removes every line; memory shared with another store stays with that store.
    // Room given with addRoom stays.
    void clear() noexcept;

    // Memory for one chunk with its pages already touched, made on a thread with
    // time to spare: the thread appending lines then does not stop for the page
    // faults of a new chunk (on a busy machine most of the cost of storing lines).
    class Room {
      public:
        Room() = default;
        explicit operator bool() const { return chunk_ != nullptr; }

      private:
        friend class LineStore;
        std::shared_ptr<Chunk> chunk_;
    };
    // Room for `bytes` bytes of lines. Any thread; throws std::bad_alloc.
    static Room MakeRoom(qsizetype bytes = kDefaultChunkBytes);
    // Keeps `room` for a next chunk this store starts, in place of allocating one (a
    // line longer than the room gets a chunk of its own as before); rooms are used
    // in the order given. Throws std::bad_alloc, leaving the store as it was.
    void addRoom(Room room);
    // How many rooms given are not used yet.
    qsizetype roomCount() const { return qsizetype(rooms_.size()); }

    qsizetype lineCount() const { return lineCount_; }
    qsizetype byteCount() const { return byteCount_; }
    // Line `line` (0 <= line < lineCount()) as stored; valid until the store changes.
    std::string_view lineBytes(qsizetype line) const;
    // Offsets of the line's first byte and of the byte after it, counting every
    // stored byte of the lines before it.
    qsizetype lineStart(qsizetype line) const;
    qsizetype lineEnd(qsizetype line) const;
    // Line `line` decoded (invalid UTF-8 bytes become U+FFFD); empty out of range.
    QString lineText(qsizetype line) const;
    // Whether every byte of the line is below 0x80.
    bool isAscii(qsizetype line) const;
    // Whether the line is valid UTF-8 (every ASCII line is).
    bool isValidUtf8(qsizetype line) const;
    // Length of the decoded line in UTF-16 units.
    qsizetype utf16Length(qsizetype line) const;
    // How many fewer UTF-16 units than bytes the lines before `line` decode to.
    qsizetype shortfallBefore(qsizetype line) const;

    // Calls `use` with every line in order (valid during the call only).
    void forEachLine(const std::function<void(std::string_view)>& use) const;

    // Consecutive lines stored back to back: all of them ASCII, or one line that is not.
    struct LineRun {
        qsizetype firstLine = 0;              // index of the run's first line in the store
        qsizetype lineCount = 0;              // at least 1
        const char* bytes = nullptr;          // the first line's first byte
        const std::uint32_t* ends = nullptr;  // ends[i] - base: where line i ends in `bytes`
        std::uint32_t base = 0;
        bool ascii = true;
        std::string_view line(qsizetype i) const {
            const std::uint32_t from = i == 0 ? base : ends[i - 1];
            return {bytes + (from - base), std::size_t(ends[i] - from)};
        }
        // Every byte of the run's lines, without anything between them.
        std::string_view all() const { return {bytes, std::size_t(ends[lineCount - 1] - base)}; }
    };
    // Calls `use` with the runs of lines `from` to `to` (exclusive; clamped to the
    // store) in order, until it returns false. Returns false when `use` did. The
    // bytes stay valid while the store (or a store sharing them) holds them.
    bool forEachRun(qsizetype from, qsizetype to,
                    const std::function<bool(const LineRun&)>& use) const;

    // Every line as stored, each followed by `terminator` (the last one too); empty
    // when there are no lines. Throws std::bad_alloc.
    QByteArray bytesText(std::string_view terminator) const;
    // The text from `from` to `to` (clamped to the store) as UTF-8 for other
    // programs: lines joined by `separator`, and `separator` after the last line too
    // when `terminateLast`. A line that is not valid UTF-8 gets U+FFFD for its bad
    // bytes, as shown; other lines are copied as stored. `first` comes before it
    // all (a header line), in the same allocation. Throws std::bad_alloc.
    QByteArray utf8Text(TextPosition from, TextPosition to, std::string_view separator,
                        bool terminateLast, std::string_view first = {}) const;
    // The end of the last line ({0, 0} when empty).
    TextPosition endPosition() const;
    TextPosition clamped(TextPosition position) const;

  private:
    struct ChunkRef {
        std::shared_ptr<Chunk> chunk;
        qsizetype firstLine = 0;
        qsizetype firstByte = 0;
        qsizetype shortfallBase = 0;  // shortfall of every line before the chunk
    };

    const ChunkRef& refOf(qsizetype line) const;
    Chunk& writableTail(qsizetype lineBytes);

    qsizetype chunkBytes_;
    std::vector<ChunkRef> chunks_;
    std::vector<Room> rooms_;
    bool tailOpen_ = false;  // the last chunk is this store's alone and may grow
    qsizetype lineCount_ = 0;
    qsizetype byteCount_ = 0;
    qsizetype shortfall_ = 0;
};

}  // namespace tavrin
