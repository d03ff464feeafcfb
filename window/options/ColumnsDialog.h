// The Columns dialog: which columns follow the name and in what order (a list of
// checkable items with Move Up and Move Down), how times and how sizes are
// written. Its controls are the rows of the options table whose home is the dialog,
// made once and kept with the window (hidden between uses), so that the request,
// the remembered settings and the locking while a listing runs treat them as every
// other option. The form's "Show Full Path", "Show File Size" and "Show
// Modification Date" are three of its items too: the dialog opens with them as the
// boxes are, and OK sets the boxes; Cancel leaves every control as it was. Opened
// through the dialogs seam (RunDialog) by its action, which it adds to the listing
// (its context menu) with the window's shortcut Ctrl+Shift+C.
#pragma once

#include <QDialog>
#include <utility>
#include <vector>

#include "window/options/WindowOptions.h"

class QAction;
class QListWidget;

namespace tavrin {

class ColumnsDialog : public QDialog {
    Q_OBJECT
  public:
    // The dialog of `window` (its parent), its action added to `listing`.
    ColumnsDialog(QWidget& window, QWidget& listing);

    // Shows the dialog; true when it was left with OK.
    bool choose();
    QAction* action() const { return action_; }

  private:
    // Moves the list's current item `by` places up (-1) or down (1).
    void moveCurrent(int by);
    void updateMoves();
    // The list's items of the boxes' columns as the boxes are, or the boxes as the
    // list's items are.
    void takeBoxes();
    void setBoxes();

    QWidget& window_;
    QListWidget* list_ = nullptr;
    QWidget* up_ = nullptr;
    QWidget* down_ = nullptr;
    QAction* action_ = nullptr;
};

}  // namespace tavrin
