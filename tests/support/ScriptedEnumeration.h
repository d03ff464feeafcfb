// An in-memory folder tree behind the EntryEnumeration interface, with scripted
// failures, that also checks how the walker uses it (handles closed once, one read
// at a time per enumeration, close after every start). It can be shared with the
// walk's worker threads (forWorker): every copy sees the same tree, failures and
// book-keeping, under one lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lister/fs/EntryEnumeration.h"

namespace tavrin::test {

class ScriptedEnumeration final : public EntryEnumeration {
  public:
    // The root folder's text, as given to ListFolder. Workers open folders by their
    // full paths below it ("/fake/a/b"), following links as the real file system does.
    static constexpr std::string_view kRoot = "/fake";

    // Description lines, entries in the order given (the "file system order"):
    //   d PATH            folder
    //   f PATH [SIZE]     file
    //   l PATH TARGET     link to the folder TARGET (a path from the root, "" or "."
    //                     for the root itself); reported as a folder, and the same
    //                     folder (same identity) as TARGET; its target text is
    //                     "target-of-" and its name
    // Every entry has the same times (2012-05-04 09:07 UTC) but no birth time (it is
    // missing, as on tmpfs of older kernels), mode 0755 (folders) or 0644, owner and
    // group 0.
    // PATHs are relative to the root, with "/". Throws std::invalid_argument for a
    // line it cannot use.
    explicit ScriptedEnumeration(std::string_view description);

    // Scripted failures, by the folder's own path ("" for the root). They may be
    // changed while a walk runs (from its sink, say).
    void failOpen(std::string_view folder, int error);
    void failStart(std::string_view folder, int error);
    // next() gives `entries` entries of the folder, then fails with `error`.
    void failNextAfter(std::string_view folder, std::size_t entries, int error);
    // examine() finds the entry at `path` gone (kEntryGone), as if it was deleted
    // after its folder's names were read.
    void vanishBeforeExamined(std::string_view path);
    // The entry at `path` cannot be examined (`error`, as EACCES in a folder without
    // search permission): examine() fails, and so does next() where a real read
    // examines it, with details asked or for a link (to know its kind), giving it by
    // its kind alone (a link as a file) with every detail missing.
    void failExamine(std::string_view path, int error);
    // openParent always fails (EACCES), or leads to a folder outside the tree, as
    // across a link whose ".." is elsewhere.
    void failOpenParent();
    void parentsLeadElsewhere();
    // Opening more than `handles` folders at once fails with EMFILE, like a process
    // near its descriptor limit.
    void limitHandles(int handles);
    // openFolder, start and examine each take `delay` (outside the lock), like a
    // share across a network.
    void slowDown(std::chrono::microseconds delay);
    // forWorker gives nullptr: walks run on one thread.
    void refuseWorkers();
    // Every openFolder from now on waits (outside the lock) until releaseHeld(), as
    // on a share that stops answering; heldCount() tells how many wait now.
    void holdOpens();
    // The same for the opens of `folder` alone (its path, "" for the root; named
    // from the root or from its parent's handle): the other folders still answer.
    void holdOpensOf(std::string_view folder);
    void releaseHeld();
    int heldCount() const;
    // The first read of `folder` by a worker's copy (see forWorker) stops in next()
    // after `entries` entries and waits there, mid-read, until it is resumed: by
    // resumeParked(), or as soon as the walk's own copy (not a worker's) opens the
    // folder `resumeOn` ("" for never); after 10 s it goes on by itself and counts
    // as a misuse. A new park waits for a worker resumed from the last one to leave
    // it. Drives the hand-over of a folder between a
    // worker and the walk without depending on timing.
    void parkWorkerIn(std::string_view folder, std::size_t entries, std::string_view resumeOn = {});
    // Waits until a worker is parked: false when none is within 10 s.
    bool waitUntilParked();
    void resumeParked();
    // examine() of the entry at `path` waits (outside the lock) until
    // releaseExamine(), as on a share that is slow to answer for one entry; after
    // 10 s it goes on by itself and counts as a misuse. waitUntilExamineHeld waits
    // until a thread waits there: false when none does within 10 s.
    void holdExamineOf(std::string_view path);
    bool waitUntilExamineHeld();
    void releaseExamine();

    // Handles still open; the most open at once; misuses seen (empty when none);
    // whether any copy is reading; the folders read (paths, "" for the root), in the
    // order their reads started; how many copies were made for workers.
    int openHandles() const;
    int peakHandles() const;
    std::vector<std::string> misuses() const;
    bool reading() const;
    std::vector<std::string> reads() const;
    int workers() const;
    // How many entries examine() was asked about.
    int examined() const;
    // The folders the walk's own copy opened (paths, "" for the root), in order.
    std::vector<std::string> ownOpens() const;
    // The most slowed-down calls (see slowDown) that were waiting at once.
    int peakInFlight() const;

    int openFolder(int parent, const std::string& name, FolderIdentity& identity) override;
    int openParent(int child, FolderIdentity& identity) override;
    void closeFolder(int handle) override;
    int start(int handle, EntryDetails details, bool hidden) override;
    bool next(FolderEntry& entry, int& error) override;
    void close() override;
    int examine(int handle, FolderEntry& entry, EntryDetails details) override;
    std::unique_ptr<EntryEnumeration> forWorker() override;

  private:
    struct Item {
        std::string name;
        bool folder = false;
        int target = -1;  // the folder an entry that is a folder (or a link to one) leads to
        std::int64_t size = 0;
        bool link = false;
    };
    struct Folder {
        std::string path;
        int parent = -1;
        std::vector<Item> items;
    };
    struct NextError {
        std::size_t after = 0;
        int error = 0;
    };
    // The tree and everything every copy shares.
    struct Shared {
        std::mutex mutex;
        std::vector<Folder> folders;
        std::map<std::string, int> openErrors;
        std::map<std::string, int> startErrors;
        std::map<std::string, NextError> nextErrors;
        std::vector<std::string> vanishing;
        std::map<std::string, int> examineErrors;
        bool openParentFails = false;
        bool parentsElsewhere = false;
        bool refuseWorkers = false;
        int handleLimit = 1 << 20;
        std::map<int, int> handles;  // handle -> folder index
        int nextHandle = 3;
        int peak = 0;
        int readingCopies = 0;
        int workers = 0;
        int examined = 0;
        std::chrono::microseconds delay{0};
        int inFlight = 0;
        int peakInFlight = 0;
        std::vector<std::string> reads;
        std::vector<std::string> ownOpens;
        std::vector<std::string> misuses;
        struct Park {
            std::string folder;
            std::size_t entries = 0;
            std::string resumeOn;  // empty: only resumeParked
            bool armed = false;    // the next worker read of `folder` parks
            bool parked = false;
            bool resumed = false;
            bool inside = false;  // a worker waits in it
        } park;
        std::condition_variable parkChanged;
        struct ExamineHold {
            std::string path;  // empty: none
            bool waiting = false;
            bool released = false;
        } examineHold;
        std::condition_variable examineHoldChanged;
        bool holding = false;
        std::vector<std::string> heldFolders;  // holdOpensOf's, until releaseHeld
        int held = 0;
        std::condition_variable holdChanged;
    };

    ScriptedEnumeration(std::shared_ptr<Shared> shared, bool worker);
    int folderAt(std::string_view path) const;
    int addFolder(std::string_view path);
    int openIndex(int index, FolderIdentity& identity);
    int itemTarget(int folder, std::string_view name);
    void wait();
    void waitWhileHeld(int parent, const std::string& name);

    std::shared_ptr<Shared> shared_;
    const bool worker_ = false;  // made by forWorker
    // This copy's read.
    bool reading_ = false;
    int readFolder_ = -1;
    std::size_t readPosition_ = 0;
    bool readFailed_ = false;
    EntryDetails readDetails_ = EntryDetails::kKindOnly;
};

}  // namespace tavrin::test
