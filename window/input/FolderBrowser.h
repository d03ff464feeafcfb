// The platform's folder browser behind one replaceable function, so tests can
// answer it without a modal loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tavrin {

// Asks the user for a folder. `startFolder` is pre-selected when it names an
// existing folder (relative to the current folder, or absolute); otherwise its
// nearest existing parent is opened and its last name offered. Only folders can be
// chosen. Returns the chosen folder's path, or an empty string when cancelled.
QString ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder);

// Replaces the browser by `chooser` (for tests); an empty chooser brings the real
// browser back. Returns the chooser that was installed before.
using FolderChooser =
    std::function<QString(QWidget* owner, const QString& title, const QString& startFolder)>;
FolderChooser SetFolderChooser(FolderChooser chooser);

}  // namespace tavrin
