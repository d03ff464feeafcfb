// The numbers that bound a walk: its threads, its handles, what read-ahead holds.
// Shared by the walker, the folder reader and the read-ahead, which otherwise know
// nothing of each other's insides.
#pragma once

#include <cstddef>

namespace tavrin {

// Threads of a walk when WalkLimits::threads is 0: the writer and this many minus
// one workers reading ahead. Chosen by measurement (see bench/): on a network share
// or a cold disk every request waits, and requests in flight matter more than cores;
// on a warm disk only as many workers as cores run (see WalkLimits::runningAtFirst).
inline constexpr int kDefaultWalkThreads = 16;

// Handles of folders read ahead that a walk with workers keeps open at most, so
// that their sub-folders open by name (see WalkLimits::threads).
inline constexpr int kMaxKeptFolderHandles = 64;

// Workers that read names ahead at once when a walk needs no stat (names, paths,
// extensions), before any request is seen to wait (see WalkLimits::runningAtFirst).
inline constexpr int kNameWorkersAtFirst = 4;

// A folder with more entries than this is never read ahead: the walk's own thread
// streams it line by line, since read ahead all its entries would be held at once.
inline constexpr std::size_t kMaxReadAheadEntries = 100000;

struct WalkLimits {
    // Folder handles kept open at once (at least 2; one or two more for a moment
    // while finding the way back up). Deeper folders give up the handles of their
    // shallower ancestors and get them back when needed, so any depth lists within
    // a small fixed number of descriptors.
    int maxOpenFolders = 16;
    // Threads of the walk: 1 is a single thread doing everything; N > 1 adds N - 1
    // workers that open and read folders ahead of the calling thread, which still
    // gives every line, in the same order and with the same bytes as with 1; 0 is
    // kDefaultWalkThreads. Workers only help when sub-folders are scanned. Each
    // worker holds at most one folder handle at a time, besides maxOpenFolders;
    // read-ahead may keep up to 64 more (handles of read folders, so that their
    // sub-folders open by name), only as many as the descriptor limit (RLIMIT_NOFILE)
    // leaves spare. Workers too start only as far as that limit leaves room for them
    // after maxOpenFolders + 13 descriptors (3 under `ulimit -n 32`, none under 29),
    // and as far as threads can be had (RLIMIT_NPROC, address space). When memory
    // runs out while workers read ahead, the walk goes on as with 1 (see ListFolder).
    int threads = 0;
    // Workers that may work at once when the walk starts: 0 is the number of
    // processors the walk may run on (its affinity: taskset, cpusets), none on one
    // processor, and when no entry needs examining (neither size nor date is asked
    // for) one fewer, at most kNameWorkersAtFirst, or none on one or two
    // processors. More may work (up to all of them) while the walk sees its
    // requests wait on the file system, and fewer again once they no longer do: on
    // a warm disk workers beyond the processors would only take turns.
    int runningAtFirst = 0;
    // Bytes of lines held in memory while a line waits for a value known later
    // (the items column; see LineSink): beyond them the held lines go to a
    // temporary file (HoldStore). 0: kDefaultHoldMemory (64 MiB).
    std::size_t holdMemory = 0;
};

// Entries examined by one thread at a time, and the run of lines the writer gives
// out at once: a big folder's entries are shared out in pieces this size, so that
// on a slow file system their stats overlap, and a folder streamed by the writer
// is held a piece at a time.
inline constexpr std::size_t kExamineChunk = 32;

}  // namespace tavrin
