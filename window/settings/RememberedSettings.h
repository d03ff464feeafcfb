// What the window remembers between runs, kept with QSettings in the user's config
// folder ($XDG_CONFIG_HOME/tavrin-utility/tavrin-utility.conf): the folder box's
// bytes and the folders listed last, the window's size, and every option whose row
// of the options table (WindowOptions.h) has a settings key, its control found by
// object name under the window: the Show choice or its typed text, the check boxes.
#pragma once

#include <QString>

class QSettings;
class QWidget;

namespace tavrin {

// The settings file of the user (it need not exist). The folder is read once a
// process, from XDG_CONFIG_HOME (else ~/.config), unless QSettings::setPath chose
// another for the native format.
QString SettingsFilePath();

// Puts the remembered values into the window's controls. A missing file changes
// nothing; a file that cannot be read or parsed is ignored as a whole; each value
// is checked on its own, and one that is missing, of the wrong kind or out of range
// leaves its control as it was.
void RestoreWindowSettings(QWidget& window, QSettings& settings);
void RestoreWindowSettings(QWidget& window);

// Writes the controls' values. Returns false (after one line on standard error)
// when the file cannot be written; nothing else changes.
bool SaveWindowSettings(const QWidget& window, QSettings& settings);
bool SaveWindowSettings(const QWidget& window);

}  // namespace tavrin
