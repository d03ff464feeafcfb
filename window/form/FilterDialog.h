// The "Filter" dialog: the options of the table whose home is the dialog
// (OptionHome::kFilterDialog: hidden entries, the sub-folder depth, names left out,
// one file system, links not followed; the kinds, extensions, sizes and times
// listed), each made by MakeOptionControl and placed
// in the table's keyboard order, a check box on a row of its own, any other control
// after its caption. It is a child of the window and lives as long as it, hidden
// between uses, so that the request, the locking while listing and the settings
// find its controls by their object names as they find the form's. Its action,
// "Filter…" (Ctrl+Shift+F anywhere in the window, and in the listing's context menu;
// object name filterAction), opens it: the form keeps its first-start look.
#pragma once

#include <QDialog>
#include <utility>
#include <vector>

#include "window/options/WindowOptions.h"

class QAction;

namespace tavrin {

class FilterDialog final : public QDialog {
    Q_OBJECT
  public:
    // The dialog of `window`, its controls at a first start's values; its action is
    // added to `listing` (its context menu) and works anywhere in the window.
    FilterDialog(QWidget* window, QWidget* listing);

    // Shows it through the dialog seam (RunDialog). OK keeps the values chosen;
    // Cancel (or Esc, or closing it) puts back those it had when it opened.
    void choose();
    QAction* action() const { return action_; }

  private:
    QAction* action_;
    std::vector<std::pair<const WindowOption*, QWidget*>> controls_;
};

}  // namespace tavrin
