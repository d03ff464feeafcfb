// An option's control, by its row's kind: made for its home, and its value read
// and set, so that the form, a dialog, the request and the settings all treat every
// option alike.
#pragma once

#include <QtGlobal>
#include <optional>

#include "window/options/WindowOptions.h"

class QWidget;

namespace tavrin {

// The data role of a kList item holding its identity: its source text, the same in
// every language.
inline constexpr int kOptionItemSource = Qt::UserRole;

// The control of `option`, a child of `parent`, named, captioned and set as a first
// start shows it: a check off, a choice at its first item, a number at its minimum,
// a list with every item in the row's order and none chosen.
//  - kFolder: a FolderBox of unlimited length;
//  - kCheck: a QCheckBox;
//  - kChoice: a FreeTextComboBox of the row's items, as wide as the longest, which
//    takes no drops (a dropped folder belongs in the folder box);
//  - kText: a QLineEdit; kNumber: a QSpinBox over the row's range;
//  - kList: a QListWidget of checkable items that the user can reorder by dragging.
QWidget* MakeOptionControl(const WindowOption& option, QWidget* parent);

// The value `control` holds, of the row's kind; none when the control is not of
// the kind the row names.
std::optional<OptionValue> ReadOptionValue(const WindowOption& option, const QWidget& control);

// Puts `value` into `control`. False, and the control as it was, when the value is
// not of the row's kind or not one the control can hold (an item out of range,
// typed text in a box that takes none, a number outside the range, a list naming
// an item the row does not have).
bool WriteOptionValue(const WindowOption& option, QWidget& control, const OptionValue& value);

}  // namespace tavrin
