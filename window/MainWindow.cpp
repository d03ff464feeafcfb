#include "window/MainWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <utility>

#include "lister/ListFolder.h"
#include "lister/Paths.h"
#include "tavrin/version.h"
#include "window/FolderBrowser.h"
#include "window/FreeTextComboBox.h"
#include "window/HintButton.h"
#include "window/MessageBoxes.h"
#include "window/OutputView.h"
#include "window/ProportionalRowLayout.h"

namespace {

QString aboutText() {
    return QStringList{
        TtavForm1::tr("Tavrin Utility 2"),
        TtavForm1::tr("    A utility to list the contents of a folder."),
        TtavForm1::tr("Please see the \"Read Me\" for more information."),
        QString(),
        TtavForm1::tr("Version %1").arg(QString::fromLatin1(tavrin::kVersion)),
        QString(),
        TtavForm1::tr("Made by the Tavrin Utility developers."),
    }
        .join(QStringLiteral("\r\n"));
}

}  // namespace

TtavForm1::TtavForm1(std::string timeSeparator, QWidget* parent)
    : QMainWindow(parent), timeSeparator_(std::move(timeSeparator)) {
    // Minimise and close only: no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Tavrin Utility 2"));
    createControls();
    connectHandlers();
    setKeyboardOrder();
    createShortcuts();
    arrangeForFont();
}

TtavForm1::~TtavForm1() = default;

void TtavForm1::connectHandlers() {
    connect(tavDirectoryEdit1Button, &QToolButton::clicked, this, &TtavForm1::browseForFolder);

    connect(tavList, &HintButton::clicked, this, &TtavForm1::tavListClick);
    connect(tavCopy, &HintButton::clicked, this, &TtavForm1::tavCopyClick);
    connect(tavAbout, &HintButton::clicked, this, &TtavForm1::tavAboutClick);
    connect(tavQuit, &HintButton::clicked, this, &TtavForm1::tavQuitClick);

    connect(tavList, &HintButton::entered, this, &TtavForm1::tavListMouseEnter);
    connect(tavCopy, &HintButton::entered, this, &TtavForm1::tavCopyMouseEnter);
    connect(tavAbout, &HintButton::entered, this, &TtavForm1::tavAboutMouseEnter);
    connect(tavQuit, &HintButton::entered, this, &TtavForm1::tavQuitMouseEnter);
    for (HintButton* button : {tavList, tavCopy, tavAbout, tavQuit})
        connect(button, &HintButton::left, this, &TtavForm1::tavMouseLeave);
}

bool TtavForm1::event(QEvent* event) {
    // Status tips of menus and widgets would overwrite the status bar; only the
    // button hints may write it.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void TtavForm1::browseForFolder() {
    const QString chosen =
        tavrin::ChooseFolder(this, tr("Select Folder To List"), tavDirectoryEdit1->text());
    if (!chosen.isEmpty()) tavDirectoryEdit1->setText(chosen);
}

tavrin::ListingRequest TtavForm1::listingRequest() const {
    tavrin::ListingRequest request;
    // The file system's own bytes for the typed text, unchanged: not trimmed, not expanded.
    request.folder = QFile::encodeName(tavDirectoryEdit1->text()).toStdString();
    request.show = tavComboBox1->currentIndex();
    request.scanSubFolders = tavCheckBox1->isChecked();
    request.columns.fullPath = tavCheckGroup2Items[0]->isChecked();
    request.columns.size = tavCheckGroup2Items[1]->isChecked();
    request.columns.date = tavCheckGroup2Items[2]->isChecked();
    request.timeSeparator = timeSeparator_;
    return request;
}

void TtavForm1::tavListMouseEnter() { tavStatusBar->showMessage(tavList->hint()); }

void TtavForm1::tavCopyMouseEnter() { tavStatusBar->showMessage(tavCopy->hint()); }

void TtavForm1::tavAboutMouseEnter() { tavStatusBar->showMessage(tavAbout->hint()); }

void TtavForm1::tavQuitMouseEnter() { tavStatusBar->showMessage(tavQuit->hint()); }

void TtavForm1::tavMouseLeave() {
    tavStatusBar->showMessage(tr(DefaultStatusText.toUtf8().constData()));
}

void TtavForm1::tavListClick() {
    if (tavDirectoryEdit1->text().isEmpty()) {
        tavrin::ShowMessage(this, QStringLiteral("Choose A Folder"),
                            QStringLiteral("Please choose a folder first."));
        return;
    }
    const tavrin::ListingRequest request = listingRequest();
    if (!tavrin::FolderExists(request.folder)) {
        tavrin::ShowMessage(
            this, QStringLiteral("Unknown Folder"),
            QStringLiteral("Unable to locate the selected directory!\r\n\r\nPlease choose again."));
        return;
    }
    tavMemo1->clear();
    OutputViewSink sink(*tavMemo1);
    tavrin::ListFolder(request, sink);
    tavrin::ShowMessage(this, QStringLiteral("Listing Complete"),
                        QStringLiteral("Listing of the selected folder is now complete."));
}

void TtavForm1::tavCopyClick() {
    if (tavMemo1->lineCount() > 0) {
        // Every line with CR LF after it, the last one too; bytes that are not UTF-8
        // become U+FFFD, as the output area shows them. Kept as UTF-8 bytes: a
        // QString of a million-line listing would take twice the memory.
        SetClipboardUtf8(tavMemo1->utf8Text("\r\n"));
    }
    tavMemo1->setSelectionLength(0);
    tavrin::ShowMessage(
        this, QStringLiteral("Copy Complete"),
        QStringLiteral("All of the list details have now been copied to the clipboard."));
}

void TtavForm1::tavAboutClick() {
    tavrin::ShowMessage(this, tr("About Tavrin Utility 2"), aboutText());
}

void TtavForm1::tavQuitClick() {
    tavMemo1->clear();
    close();
}
