// Reading one folder by the walk's rules. The one place where a folder's entries
// are read, examined, put in order, chosen as sub-folders to walk, told as failures
// and made into lines: the writer reads its folders with it and so does each
// read-ahead worker, so that what a worker prepares is what the writer would have
// made, by construction.
//
// Two ways to read a folder:
// - streamed (the writer, for a folder in the order read): one pass, a chunk of
//   entries at a time (the writer's chunks are of one entry), each made into its
//   line at once; only the chunk is held, so a folder of any size lists in bounded
//   memory;
// - held (a folder whose order needs all its entries, and every folder read ahead):
//   every entry read first into a compact table, then put in order, its sub-folders
//   chosen, then made into lines chunk by chunk, in order. Its details come with the
//   read (one thread, any enumeration) or after it (examined chunk by chunk, by any
//   number of threads at once: a big folder's stats overlap on a slow share).
//
// Per entry the rules apply in one order, here and nowhere else: whether it is a
// sub-folder to walk is decided from its name and kind (chooses); once examined,
// its failure is told, then it gets its line when the rules show it (record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lister/format/LineBuilder.h"
#include "lister/fs/EntryEnumeration.h"
#include "lister/read/FolderChunk.h"
#include "lister/walk/WalkLimits.h"
#include "lister/walk/WalkRules.h"

namespace tavrin::detail {

class FolderReader {
  public:
    // Reads folders as `rules` say (which must outlive the reader). One reader per
    // folder being read at a time; begin() moves it on to the next folder, keeping
    // its room.
    explicit FolderReader(const WalkRules& rules);

    // Starts on the folder whose full path, as its lines give it, is `path`, at
    // `depth` (1: the start folder), forgetting the folder before.
    void begin(std::string_view path, int depth);

    // --- Streamed ---

    // Starts the read of the open folder `handle`. 0, or the errno the read failed
    // with: streamChunk then gives nothing. endStream ends the read either way.
    int startStream(EntryEnumeration& enumeration, int handle);
    // Reads up to `most` more entries, every detail the rules need with them, and
    // makes `chunk` of them (emptied first); the names of the sub-folders among
    // them, to walk, are appended to `subFolders` in order. False once no entry was
    // left (`chunk` is then empty). May throw what the enumeration throws, and
    // std::bad_alloc; the read stays open. The writer asks for one entry at a time,
    // so that each line goes out as soon as it is made: the first lines of a slow
    // share show at once, and an entry whose read fails loses none before it.
    bool streamChunk(EntryEnumeration& enumeration, FolderChunk& chunk,
                     std::vector<std::string>& subFolders, std::size_t most);
    // Ends the read: 0 when it read to the end, else the errno that ended it.
    int endStream(EntryEnumeration& enumeration);

    // --- Held ---

    enum class Details {
        kWhileReading,  // the read itself examines every entry (EntryEnumeration::next)
        kAfterReading,  // the read gives names and kinds (and the details of what it
                        // examined to learn a kind); makeChunk examines the rest
                        // (EntryEnumeration::examine)
    };
    // Reads every entry of the open folder `handle`, which must stay open until the
    // last makeChunk. `goOn` is asked before each entry: false ends the read, cut()
    // then tells. Returns 0, or the errno that ended the read (what was read
    // stands). The read is closed when this returns, also when it throws
    // (std::bad_alloc).
    int readAll(EntryEnumeration& enumeration, int handle, Details details,
                const std::function<bool()>& goOn);
    // Whether readAll was ended by its `goOn`.
    bool cut() const { return cut_; }
    // Puts the entries read in the folder's order (the rules' SortOrder, else the
    // order read) and chooses its sub-folders to walk.
    void order();
    // The chunks of the entries read (at least 1, also for an empty folder).
    std::size_t chunks() const;
    // Makes the entries of chunk `chunk` into `out` (emptied first), in order,
    // examining with `enumeration` those whose details the read did not give.
    // Several threads may make distinct chunks of one folder at once, each with its
    // own enumeration. False when `goOn`, asked before each entry, ended it early.
    // May throw std::bad_alloc.
    bool makeChunk(EntryEnumeration& enumeration, std::size_t chunk, FolderChunk& out,
                   const std::function<bool()>& goOn);
    // The sub-folders to walk, by their place in order (after order()), and their
    // names. Once every chunk is made, a sub-folder that went away before it was
    // examined is gone(): it has no line and is not walked (nor told: it is gone,
    // not unreadable).
    const std::vector<std::uint32_t>& subFolders() const { return subFolders_; }
    std::string_view nameAt(std::uint32_t place) const;
    bool gone(std::uint32_t place) const { return gone_[place] != 0; }

    // Entries read so far in this folder (both ways).
    std::size_t entriesRead() const { return count_; }
    // Bytes of the folder's text in each line (see LineBuilder::folderPrefixSize).
    std::size_t folderPrefixSize() const { return builder_.folderPrefixSize(); }

  private:
    // Whether the entry `name` of kind `attributes` is a sub-folder to walk.
    bool chooses(std::string_view name, std::uint32_t attributes) const;
    // The examined `entry`, whose examination failed with `failure` (0: it did
    // not), into `chunk`: its failure told, then its line when shown.
    void record(const FolderEntry& entry, int failure, FolderChunk& chunk) const;

    const WalkRules& rules_;
    LineBuilder builder_;
    int depth_ = 1;
    bool listed_ = true;  // the folder's entries get lines (see WalkRules::listsBelow)
    std::size_t count_ = 0;
    FolderEntry entry_;  // the entry being read, reused for its room

    // Streamed.
    bool ended_ = false;
    int readError_ = 0;

    // Held: the names one after another (no allocation per entry), each entry's
    // place and kind, and for the few entries that have them (every entry when the
    // read examines), the details and the failure the read gave.
    struct Held {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t flags;   // kFolderAttribute, the kind bits (kKindBits), kLinkFlag
        std::uint32_t detail;  // index in details_, or kNoDetail
    };
    static constexpr std::uint32_t kKindBits = 0170000;  // S_IFMT, where mode has them
    static constexpr std::uint32_t kLinkFlag = 1u << 20;
    // The details of one entry as the read gave them (a link's target in targets_).
    struct Detail {
        std::int64_t size = 0;
        FileTime modified, accessed, created;
        std::uint32_t mode = 0, owner = 0, group = 0;
        std::uint64_t device = 0, inode = 0;
        std::uint32_t links = 0;
        EntryDetails missing = EntryDetails::kKindOnly;
        std::uint32_t targetAt = 0, targetLength = 0;
        int failure = 0;
        bool known = false;  // the examined details are filled in
    };
    static constexpr std::uint32_t kNoDetail = 0xFFFFFFFF;
    // Keeps the details of entry_ (read with `failure`) and gives their index.
    std::uint32_t keepDetails(int failure, bool known);
    // Puts the kept details `detail` into `entry`.
    void restoreDetails(const Detail& detail, FolderEntry& entry) const;
    int handle_ = -1;
    Details details_ = Details::kWhileReading;
    std::string names_;
    std::vector<Held> held_;
    std::vector<Detail> detailsOf_;
    std::string targets_;  // the targets of links read, one after another
    std::vector<std::uint32_t> subFolders_;
    std::vector<unsigned char> gone_;  // per place; written by the thread making its chunk
    bool cut_ = false;
};

}  // namespace tavrin::detail
