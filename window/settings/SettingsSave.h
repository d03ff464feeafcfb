// One save of the window's settings: under the file's lock, the file is read again,
// the folders other windows listed meanwhile are merged with this window's, keys of
// other versions are kept, and the file is replaced (SettingsFile.h). A file that
// could not be read whole is kept as NAME.bak, never written over; one that cannot
// be read at all, or is no regular file, is left alone. No widget is touched: it
// runs on the thread that saves.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "window/settings/SettingsFormat.h"

namespace tavrin {

// What happened to the folder box's list since the last save that reached the file.
struct RecentChanges {
    std::vector<QByteArray> listed;  // folders listed in this window, in order
    bool cleared = false;            // the list was cleared here (then only `listed` count)
    // Adds changes that came after these.
    void add(const RecentChanges& later);
};

// What a window remembers, as the settings file takes it.
struct SettingsSnapshot {
    SettingsText values;             // every remembered value but the recent folders
    std::vector<QByteArray> recent;  // the folder box's list, newest first
    RecentChanges changes;           // since the snapshot before
};

// Longer values are not a folder anyone typed.
inline constexpr qsizetype kMostFolderBytes = 64 * 1024;

// A folder's bytes from a value's text (a byte array, or text taken as UTF-8); none
// when it is of another kind, longer than kMostFolderBytes or holds a NUL.
std::optional<QByteArray> ReadFolderValue(const QByteArray& written);

// The folders of the "recentFolders" array in `values` (indices 1 up to its size, no
// further than `most` of them; empty and repeated ones left out).
std::vector<QByteArray> ReadRecentFolders(const SettingsText& values, std::size_t most);
// Replaces every key of that array in `values` by `folders`.
void WriteRecentFolders(const std::vector<QByteArray>& folders, SettingsText& values);

// The list to keep, at most `most`: this window's own in its order, less those that
// another window removed from the file since (a clear there) unless listed here
// since, then those the file holds besides (listed in other windows). After a clear
// here, this window's own alone.
std::vector<QByteArray> MergeRecentFolders(const std::vector<QByteArray>& ours,
                                           const std::vector<QByteArray>& file,
                                           const RecentChanges& changes, std::size_t most);

struct SaveOutcome {
    bool saved = false;  // the file holds `snapshot` now
    QString problem;     // a line for standard error (without the program's name), or empty
};

// Saves `snapshot` to the settings file at `path`, `changes` being every change of the
// recent folders since the last save that reached it. The folder is made when missing.
SaveOutcome SaveSettings(const QString& path, const SettingsSnapshot& snapshot,
                         const RecentChanges& changes, std::size_t mostRecent);

}  // namespace tavrin
