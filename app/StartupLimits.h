// The room the window needs under the system's limits on descriptors (ulimit -n),
// address space (ulimit -v) and threads (ulimit -u), looked at before the toolkit
// starts: the toolkit aborts when it gets no descriptor, and waits for ever on a
// thread that did not start (a black or frozen window), so that a start without
// that room ends with one line naming the limit instead.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>

namespace tavrin {

// The threads the toolkit starts for the window beside its painting thread: the
// display connection's reader and D-Bus (also the accessibility bridge's).
inline constexpr int kToolkitThreads = 2;
// The toolkit's painting pool, kept at one thread (StartPaintingThread) whatever
// the number of processors.
inline constexpr int kPaintingThreads = 1;
// The window's own threads at the same stack size: a listing's, or the folder
// browser's reader (the toolkit's), never both, as the browser cannot be opened
// while a listing runs; and the one that saves the settings, which may run beside
// either.
inline constexpr int kWindowThreads = 2;
// The descriptors a started window holds beside those open before it starts and
// the painting thread's: the display connection, the session bus, the
// toolkit's wake-up pipe and icon-theme cache, a wake-up descriptor each for the
// main thread, the display reader and D-Bus, the folder browser's watch, its
// reader's wake-up and the folder it reads, the pipe that turns SIGTERM into an
// event, and what a save of the settings holds at once: the lock and the file read
// again (two while it is opened safely), or the lock, the folder and the new file.
inline constexpr int kWindowDescriptors = 15;
// The address space a started window maps beside what is mapped before it starts
// and the threads' stacks (the display plugin, fonts, images of the window, the
// folder browser), measured for a window of the smallest size.
inline constexpr std::size_t kWindowAddressBytes = std::size_t{32} << 20;

// What the window needs beyond what the process holds when it looks.
struct WindowRoom {
    int threads = 0;               // threads running at once, beside the main thread
    std::size_t stackBytes = 0;    // the stack of each
    int descriptors = 0;           // descriptors beside those open
    std::size_t addressBytes = 0;  // address space beside what is mapped and the stacks
};

// The room on this system: the toolkit's and the window's threads and one painting
// thread per processor the program may run on (the toolkit's own bound on its
// painting threads), each with the stack the system gives a thread by default
// (`ulimit -s`, or the C library's own size when that is unlimited).
WindowRoom NeededWindowRoom();

// None when the process has `room`; else the one line that names the limit that
// is short, with what it is and what the window needs (descriptors first, then
// address space, then threads), in the language of the startup catalogue. Takes
// the descriptors and threads for a moment to see whether they can be had.
std::optional<QString> MissingWindowRoom(const WindowRoom& room);

// For a toolkit that could not start: the descriptor line when not one descriptor
// can be had now (the limit stopped it, not the display), none when one can.
std::optional<QString> DescriptorsRanOut(const WindowRoom& room);

// The line printed when the threads cannot be had; `error` is the errno of the
// failure (in the language of the startup catalogue).
QString NoThreadsMessage(int error);

}  // namespace tavrin
