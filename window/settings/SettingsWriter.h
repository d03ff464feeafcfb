// The thread that saves the settings file (SaveSettings), so that a home folder that
// answers slowly, or not at all, holds that thread and never the window. The window
// hands over what it remembers; the thread owns the file's side: the changes of the
// recent folders that have not reached the file yet, and the last problem told.
#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <memory>

#include "window/settings/SettingsSave.h"

namespace tavrin {

class SettingsWriter {
  public:
    // Saves to the settings file at `path`, keeping at most `mostRecent` folders.
    SettingsWriter(QString path, std::size_t mostRecent);
    // A snapshot not begun yet is dropped; one being saved is left to end on its
    // thread (never waited for).
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Hands `snapshot` over to be saved. One handed over before and not begun yet is
    // replaced by it (their changes of the recent folders add up). The thread starts
    // when first needed; where none can be had, the snapshot waits for the next call
    // or for waitUntilSaved.
    void save(SettingsSnapshot snapshot);

    // Waits up to `deadline` until every snapshot handed over so far has been dealt
    // with (saved, or its problem told). Without a thread (none could be had), saves
    // here on the calling thread. False when the time ran out (the file system does
    // not answer): the thread is left to end on its own.
    bool waitUntilSaved(std::chrono::milliseconds deadline);

    // How many writer threads run now, those left to a file system that does not
    // answer included. For tests.
    static int RunningThreads();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tavrin
