// The two commands that take a whole listing out of the window, side by side: Copy
// puts it on the clipboard (each line followed by CR LF), Save Listing As writes it
// to a file (each line followed by LF, as tavrin-list prints it). Both report to the
// user through the message boxes (MessageBoxes.h).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

#include "window/commands/SaveListing.h"

class OutputView;
class QAction;

namespace tavrin {

class ListingCommands final : public QObject {
    Q_OBJECT
  public:
    // The commands over the lines of `view`, which owns them. The save action
    // (Ctrl+S anywhere in the view's window, and "Save Listing As…" in the view's
    // context menu) is added to the view.
    explicit ListingCommands(OutputView* view);

    // Copy: every line followed by CR LF on the clipboard, the last one too, as a
    // snapshot of the lines (the text is made when a program asks for it; bytes that
    // are not UTF-8 become U+FFFD, as shown); the caret goes to the start of the text
    // with nothing selected, and a box says "Copy Complete" (or the copy notice tells
    // it). With no lines a box says "Nothing to Copy" and the clipboard keeps what it
    // held. Returns whether anything was copied. Throws std::bad_alloc.
    bool copyListing();
    // Tells a copy's end instead of the "Copy Complete" box, given its caption and
    // text; empty (the default): the box.
    using CopyNotice = std::function<void(const QString& caption, const QString& text)>;
    void setCopyNotice(CopyNotice notice) { copyNotice_ = std::move(notice); }

    // Asks for a file and writes every line to it (SaveListingAs: the dialog starts
    // at the last good save, else the listed folder, else home); a failure gets a box
    // naming the file and the reason. Nothing happens while saving is off or there
    // are no lines.
    void saveListingAs();
    // The folder of the listing shown, where the save dialog starts before any save.
    void setListedFolder(const QString& folder) { savePlaces_.listedFolder = folder; }
    // Saving is off while a listing runs, like Copy: only a whole listing is saved.
    void setSaveEnabled(bool enabled);
    QAction* saveAction() const { return saveAction_; }

  private:
    void updateSaveAction();

    OutputView* view_;
    QAction* saveAction_;
    bool saveEnabled_ = true;
    SavePlaces savePlaces_;
    CopyNotice copyNotice_;
};

}  // namespace tavrin
