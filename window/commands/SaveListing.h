// Saving the listing to a file: the platform's save dialog behind one replaceable
// function (so tests can answer it), the folder it starts in, and a writer that
// never leaves a half-written or lost file under the chosen name.
#pragma once

#include <QString>
#include <functional>

#include "window/model/LineStore.h"

class QWidget;

namespace tavrin {

// Asks the user for a file to save to, starting at `startPath`. Returns the chosen
// path, or an empty string when cancelled. The real dialog tells file types by
// their names alone: reading a file to guess its type can block for ever (in
// /proc, on a share that stopped answering).
QString ChooseSaveFile(QWidget* owner, const QString& title, const QString& startPath);

// Replaces the dialog by `chooser` (for tests); an empty chooser brings the real
// dialog back. Returns the chooser that was installed before.
using SaveFileChooser =
    std::function<QString(QWidget* owner, const QString& title, const QString& startPath)>;
SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser);

// What one window's save command remembers between saves.
struct SavePlaces {
    QString lastGoodSave;  // the file last saved successfully; empty before
    QString listedFolder;  // the folder of the listing shown; empty when none
};

// Where the dialog starts: the last good save, else the listed folder, else the
// home folder; never inside /proc, /sys or /dev, whose files may block a reader.
// Judged by the text alone, so that nothing here waits on a file system.
QString SaveDialogStart(const SavePlaces& places);

// Failures of WriteListingFile besides errno values.
inline constexpr int kSaveNotRegularFile = -1;  // a FIFO, device, socket or folder is there
inline constexpr int kSaveRestoreFailed = -2;   // see WriteListingFile

// Writes every line of `lines` as stored, each followed by LF (what tavrin-list
// prints), to `path`. A link is followed: the file it leads to gets the listing
// (created when missing). Anything there that is not a regular file is refused
// (kSaveNotRegularFile) and left alone. The data reaches the disk (file, then
// folder) before 0 is returned.
//  - A new file, or one of ours with one link: written to a new temporary file in
//    the same folder, renamed over the target once complete. An existing file
//    keeps its permissions.
//  - A file with other hard links, another owner or group, or in a folder where no
//    temporary file can be made: written in place, so that it keeps its inode,
//    owner and links; a full copy of it is made first (next to it, else in the
//    temporary folder) and written back if the write fails.
// Returns 0, or the errno of the failure (or one of the kSave values); the target
// then holds what it held and no temporary file is left. Only if writing the copy
// back fails too (kSaveRestoreFailed) is the copy kept; `keptCopy` then names it.
int WriteListingFile(const LineStore& lines, const QString& path, QString* keptCopy = nullptr);

// The reason for a WriteListingFile failure, for the user.
QString SaveErrorText(int error, const QString& keptCopy = {});

// The save command of a window: asks for a file (through ChooseSaveFile, starting
// at SaveDialogStart), writes `lines` to it and reports a failure in a box that
// names the file and the reason. Returns whether the listing was saved.
bool SaveListingAs(QWidget* owner, const LineStore& lines, SavePlaces& places);

}  // namespace tavrin
