// The window's options in one table, a row a control: its object name, caption
// (with the "&" before its mnemonic), the kind of value it holds, where it lives,
// its place in the keyboard order, its key in the settings file, whether it waits
// while a listing runs, and what it sets in the listing request. The form makes
// its option controls from the rows; the request, the locking while listing, the
// keyboard order and the remembered settings are all read from them, each control
// found by its object name under the window. Adding an option is one row here and
// its field in ListingRequest (docs/ARCHITECTURE-window.md has the checklist).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

#include "lister/request/ListingRequest.h"

class QWidget;

namespace tavrin {

// What a control holds. The order is that of OptionValue's alternatives.
enum class OptionKind {
    kFolder,  // a folder path, its bytes kept as typed or dropped (FolderBox)
    kCheck,   // on or off (QCheckBox)
    kChoice,  // one of the row's items, or text typed instead (FreeTextComboBox)
    kText,    // one line of text (QLineEdit)
    kNumber,  // a whole number from the row's minimum to its maximum (QSpinBox)
    kList,    // some of the row's items, in an order of the user's (QListWidget)
};

// Where a control lives. The form's three places are laid out by the form; an
// option in a dialog gets a home of its own here, and the dialog, which lives as
// long as the window (hidden between uses), makes the controls of its home's rows.
enum class OptionHome {
    kFolderRow,     // the form's first row, after "Directory:"
    kShowRow,       // the form's second row: after "Show:", and beside it
    kOptionsGroup,  // the form's "Additional Options" group, in a row of columns
    // A choice the end-of-command boxes offer ("Don't show this again"): a check
    // box of the form that is never shown; the status bar's context menu turns it
    // on and off.
    kBoxChoices,
    // The Columns dialog (ColumnsDialog): the columns after the name, their order,
    // how times and sizes are written.
    kColumnsDialog,
    // The Filter dialog (FilterDialog): Ctrl+Shift+F, and "Filter…" in the listing's menu.
    kFilterDialog,
};

// A choice: the item chosen, or -1 and the text typed.
struct ChoiceValue {
    int item = -1;
    QString text;
    friend bool operator==(const ChoiceValue&, const ChoiceValue&) = default;
};

// A control's value, the alternative of its row's kind: a folder's bytes, a check,
// a choice, a text, a number, or a list's chosen items (their source texts) in order.
using OptionValue = std::variant<QByteArray, bool, ChoiceValue, QString, int, QStringList>;

struct WindowOption;
// Puts a control's value into the request. False when the value asks for nothing
// that can be listed; the row's problem box then says why.
using SetRequest = bool (*)(const WindowOption& option, const OptionValue& value,
                            ListingRequest& request);

struct WindowOption {
    const char* objectName;  // how the control is found under the window
    // The source text of its caption (context "WindowOptions"), "&" before the
    // mnemonic: translations place it in their own words. Null for a control that a
    // label of the form names ("Directory:", "Show:").
    const char* caption;
    OptionKind kind;
    OptionHome home;
    // Its place in the keyboard order of the window (the form's buttons and the
    // listing have places of their own among them, see MainWindow.cpp), or of its
    // dialog.
    int tabPlace;
    const char* settingsKey;  // its key in the settings file; null: not remembered
    bool lockedWhileListing;  // disabled while a listing runs
    SetRequest setRequest;    // the request's fields it sets
    // kChoice and kList: the items' source texts (context "WindowOptions").
    std::vector<const char*> items = {};
    // kNumber: the range, and what the minimum reads as instead of its number
    // (null: the number).
    int minimum = 0;
    int maximum = 0;
    const char* minimumText = nullptr;
    // The status bar's hint while the mouse is over it, and its tooltip (a control of
    // a dialog: the tooltip only); null: none.
    const char* hint = nullptr;
    // kChoice and kText: the grey text the box shows while it is empty; null: none.
    const char* placeholder = nullptr;
    // The box shown when setRequest finds nothing to list: caption and text.
    const char* problemCaption = nullptr;
    const char* problemText = nullptr;
};

// Every option of the window, in the order their requests are read (the first row
// whose value asks for nothing to list gives the box).
const std::vector<WindowOption>& WindowOptions();
// The row of `objectName`; null when there is none.
const WindowOption* FindWindowOption(const char* objectName);

// A source text of the table in the user's language.
QString OptionText(const char* source);
// A row's items in the user's language.
QStringList OptionItems(const WindowOption& option);

// The control of `option` under `window`; null when there is none.
QWidget* OptionControl(const QWidget& window, const WindowOption& option);

// Fills the request's fields from every option's control under `window`. Returns
// null, or the first row whose value asks for nothing to list (its problem box
// says why; the request is then not to be listed). A row without its control
// leaves its fields as they were.
const WindowOption* FillListingRequest(const QWidget& window, ListingRequest& request);

}  // namespace tavrin
