// What the window remembers between runs, in one file of the user's config folder
// ($XDG_CONFIG_HOME/tavrin-utility/tavrin-utility.conf): the folder box's bytes and
// the folders listed last, the window's place, size and maximized state, and every
// option whose row of the options table (WindowOptions.h) has a settings key, its
// control found by object name under the window: the Show choice or its typed text,
// the check boxes. The file is QSettings' INI text (SettingsFormat.h), read and
// written by us (SettingsFile.h, SettingsSave.h); SettingsKeeper.h saves it as the
// values change.
#pragma once

#include <QString>

#include "window/settings/SettingsSave.h"

class QWidget;

namespace tavrin {

// The settings file of the user (it need not exist), from XDG_CONFIG_HOME (else
// ~/.config) as it is set now.
QString SettingsFilePath();

// Puts the remembered values into the window's controls and its place. The file is
// read as ReadSettingsFile reads it (a regular file only, never waited on, at most
// kMostSettingsBytes); a missing or unreadable one changes nothing. Each value is
// taken on its own: a line that is not a setting costs only itself, and a value that
// is missing, of the wrong kind or out of range leaves its control as it was. A
// place is restored only where the screen still shows it.
void RestoreWindowSettings(QWidget& window);

// Every value the window remembers now, as the file takes them (its changes of the
// recent folders left empty).
SettingsSnapshot WindowSettingsSnapshot(const QWidget& window);

// Saves the window's values here and now (SaveSettings), its recent folders first,
// then those other windows kept. False when they could not be saved; a problem
// costs one line on standard error either way.
bool SaveWindowSettings(const QWidget& window);

// Writes "tavrin-utility: PROBLEM" on standard error.
void ReportSettingsProblem(const QString& problem);

}  // namespace tavrin
