#include "window/commands/ListingCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <cstring>

#include "window/clipboard/ListingClipboard.h"
#include "window/commands/SaveListing.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/view/OutputView.h"

namespace tavrin {
namespace {

// The texts keep the translation contexts of the widgets that first showed them,
// so that existing translations still apply.
QString saveText(const char* text) { return QCoreApplication::translate("OutputView", text); }
QString windowText(const char* text) { return QCoreApplication::translate("TtavForm1", text); }

}  // namespace

ListingCommands::ListingCommands(OutputView* view) : QObject(view), view_(view) {
    saveAction_ =
        new QAction(saveText(QT_TRANSLATE_NOOP("OutputView", "&Save Listing As\u2026")), view);
    saveAction_->setObjectName(QStringLiteral("saveListingAction"));
    saveAction_->setShortcut(QKeySequence::Save);
    saveAction_->setShortcutContext(Qt::WindowShortcut);
    connect(saveAction_, &QAction::triggered, this, &ListingCommands::saveListingAs);
    view->addAction(saveAction_);
    connect(view, &OutputView::lineCountChanged, this, &ListingCommands::updateSaveAction);
    updateSaveAction();
}

bool ListingCommands::copyListing() {
    QWidget* owner = view_->window();
    if (view_->lineCount() == 0) {
        ShowMessage(owner, windowText(QT_TRANSLATE_NOOP("TtavForm1", "Nothing to Copy")),
                    windowText(QT_TRANSLATE_NOOP("TtavForm1", "There is nothing to copy.")));
        return false;
    }
    view_->selectAll();
    SetClipboardData(
        new ListingMimeData(view_->snapshot(), {}, view_->lines().endPosition(), "\r\n", true));
    view_->setSelectionLength(0);
    const QString caption = windowText(QT_TRANSLATE_NOOP("TtavForm1", "Copy Complete"));
    const QString text = windowText(QT_TRANSLATE_NOOP(
        "TtavForm1", "All of the list details have now been copied to the clipboard."));
    if (copyNotice_) {
        copyNotice_(caption, text);
    } else {
        ShowMessage(owner, caption, text);
    }
    return true;
}

void ListingCommands::saveListingAs() {
    if (!saveEnabled_ || view_->lineCount() == 0) return;
    SaveListingAs(view_->window(), view_->lines(), savePlaces_);
}

void ListingCommands::setSaveEnabled(bool enabled) {
    saveEnabled_ = enabled;
    updateSaveAction();
}

void ListingCommands::updateSaveAction() {
    saveAction_->setEnabled(saveEnabled_ && view_->lineCount() > 0);
}

}  // namespace tavrin
