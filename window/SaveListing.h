// Saving the listing to a file: the platform's save dialog behind one replaceable
// function (so tests can answer it), and a writer that never leaves a half-written
// file under the chosen name.
#pragma once

#include <QString>
#include <functional>

#include "window/LineStore.h"

class QWidget;

namespace tavrin {

// Asks the user for a file to save to, starting at `startPath`. Returns the chosen
// path, or an empty string when cancelled.
QString ChooseSaveFile(QWidget* owner, const QString& title, const QString& startPath);

// Replaces the dialog by `chooser` (for tests); an empty chooser brings the real
// dialog back. Returns the chooser that was installed before.
using SaveFileChooser =
    std::function<QString(QWidget* owner, const QString& title, const QString& startPath)>;
SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser);

// Writes every line of `lines` as stored, each followed by LF (what tavrin-list
// prints), to `path`: first to a new temporary file in the same folder, which is
// renamed over `path` only once it is complete. An existing file keeps its
// permissions. Returns 0, or the errno of the failure; `path` is then untouched and
// the temporary file removed.
int WriteListingFile(const LineStore& lines, const QString& path);

}  // namespace tavrin
