// Saving the listing to a file: where the save dialog starts, and the listing's
// lines written under a name through the safe writer (SaveFile.h).
#pragma once

#include <QByteArray>
#include <QString>

#include "window/commands/SaveFile.h"
#include "window/model/LineStore.h"

namespace tavrin {

// What one window's save command remembers between saves: paths as the file
// system takes them (bytes), so that a folder whose name is not UTF-8 is found
// again.
struct SavePlaces {
    QByteArray lastGoodSave;  // the file last saved successfully; empty before
    QByteArray listedFolder;  // the folder of the listing shown; empty when none
};

// Where the dialog starts: the folder of the last good save, else the listed
// folder, else the home folder; never inside /proc, /sys or /dev, whose files may
// block a reader. Judged by the text alone, so that nothing here waits on a file
// system.
QByteArray SaveDialogStart(const SavePlaces& places);

// Writes every line of `lines` as stored, each followed by LF (what tavrin-list
// prints), to `path`, as WriteSaveFile writes (links followed only as the kernel
// allows, never a half-written file). Returns 0, or the errno of the failure (or
// one of the kSave values); only for kSaveRestoreFailed is the copy kept, named by
// `keptCopy`. Waits on the file system: a worker thread's call.
int WriteListingFile(const LineStore& lines, const QString& path, QString* keptCopy = nullptr);

}  // namespace tavrin
