// Records held in the order they came, in memory up to a bound and in a temporary
// file beyond it: what a listing holds back while a line waits for a value known
// later (LineSink's waiting lines), and what a listing in one order over all its
// folders holds whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tavrin {

// The bytes a HoldStore keeps in memory by default before it writes records to its
// file: 64 MiB, a few hundred thousand lines of the usual length.
inline constexpr std::size_t kDefaultHoldMemory = 64u << 20;

// A first-in first-out store of records (any bytes). One thread uses it. Records
// beyond the memory bound go to a temporary file, made when first needed in
// $TMPDIR (else /tmp) and unlinked at once (O_TMPFILE where the file system has
// it), so nothing is left behind however the process ends; records come back out
// of it in order. The file is emptied whenever every record in it has been taken.
class HoldStore {
  public:
    // Holds up to `memoryBound` bytes of records in memory (0: kDefaultHoldMemory).
    explicit HoldStore(std::size_t memoryBound = 0);
    ~HoldStore();
    HoldStore(const HoldStore&) = delete;
    HoldStore& operator=(const HoldStore&) = delete;

    // Adds `record` after the others. Throws std::bad_alloc, or std::runtime_error
    // naming why the temporary file could not be made or written (a full disk): the
    // records held before stay.
    void push(std::string_view record);
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // The oldest record, valid until the next call; only when !empty(). Throws
    // std::runtime_error when the file cannot be read back.
    std::string_view front();
    // Forgets the oldest record; only when !empty().
    void pop();

    // Whether some record went to the file (for the tests of the bound).
    bool spilled() const { return spilledEver_; }

  private:
    // Records one after another, each a 4-byte length and its bytes, in blocks of
    // about kBlock bytes: no allocation per record.
    struct Block {
        std::string bytes;
        std::size_t read = 0;  // where its next record starts
    };
    static constexpr std::size_t kBlock = 1u << 20;

    void openFile();
    void flush();  // writes out what waits to be written to the file
    void readFile(std::uint64_t at, char* to, std::size_t size);

    std::size_t bound_;
    std::deque<Block> memory_;  // the oldest records, before those in the file
    std::size_t memoryBytes_ = 0;
    std::size_t count_ = 0;
    int fd_ = -1;
    std::string toWrite_;        // records for the file, written a block at a time
    std::uint64_t written_ = 0;  // bytes of the file written
    std::uint64_t readAt_ = 0;   // the next record of the file to take
    std::string fromFile_;       // a block read from the file, from readAt_ on
    std::size_t fromFileAt_ = 0;
    std::string front_;  // the file's front record, once taken
    bool frontTaken_ = false;
    bool spilledEver_ = false;
};

}  // namespace tavrin
