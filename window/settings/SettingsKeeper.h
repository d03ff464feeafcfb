// Keeps a window's settings: restores them once, then saves them a moment after a
// remembered value changes (the folder box, a folder listed or the list cleared, an
// option's control), on the settings thread (SettingsWriter.h), and a last time
// when asked (Quit, a signal, the desktop's session ending, the display gone).
#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <vector>

#include "window/settings/SettingsSave.h"

class QTimer;
class QWidget;

namespace tavrin {

class SettingsWriter;

class SettingsKeeper : public QObject {
    Q_OBJECT
  public:
    // How long the save waits after a change for the next one (typing, clicking
    // through the options).
    static constexpr std::chrono::milliseconds kQuietTime{1000};

    // Restores the settings of `window` (RestoreWindowSettings) and from then on
    // keeps them. A child of `window`.
    explicit SettingsKeeper(QWidget& window);
    // A save handed over and not begun is dropped; call finish() first.
    ~SettingsKeeper() override;

    // Saves kQuietTime after the last of the calls made in a row.
    void saveSoon();
    // Hands what the window remembers now to the settings thread (nothing when it is
    // what was handed over last). Never waits.
    void saveNow();
    // The last save: what the window remembers now, waited for up to `deadline`
    // together with every save before it; later changes are not saved. False when
    // the time ran out (a file system that does not answer); the thread is then left
    // to end on its own. Again: nothing more, true.
    bool finish(std::chrono::milliseconds deadline);

  private:
    void watchControls();

    QWidget& window_;
    QTimer* quiet_ = nullptr;
    std::unique_ptr<SettingsWriter> writer_;
    RecentChanges changes_;    // since the last snapshot handed over
    SettingsSnapshot handed_;  // the last snapshot handed over (its changes left out)
    bool finished_ = false;
};

}  // namespace tavrin
