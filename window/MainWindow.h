// The program's one window: the folder box, the listing options, the four command
// buttons, the output area and the status bar with its hints.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lister/fs/EntryEnumeration.h"
#include "lister/fs/Paths.h"
#include "lister/request/ListingRequest.h"

namespace tavrin {
class BackgroundListing;
class FileSystemQueries;
class ListingCommands;
}  // namespace tavrin

class FindBar;
class FolderBox;
class FreeTextComboBox;
class HintButton;
class OutputView;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QStatusBar;
class QAction;
class QCloseEvent;
class QTimer;
class QToolButton;

// The status bar's resting text, shown at start and whenever the mouse leaves a
// button. The English source text; the window shows its translation.
inline const QString DefaultStatusText =
    QStringLiteral(QT_TRANSLATE_NOOP("TtavForm1", "Please choose a directory to list"));

class TtavForm1 : public QMainWindow {
    Q_OBJECT
  public:
    // `timeSeparator` is the one read from the locale at start-up; every listing's
    // date column uses it.
    explicit TtavForm1(std::string timeSeparator = ":", QWidget* parent = nullptr);
    ~TtavForm1() override;

    // Status-bar hints of the four buttons.
    void tavListMouseEnter();
    void tavCopyMouseEnter();
    void tavAboutMouseEnter();
    void tavQuitMouseEnter();
    void tavMouseLeave();

    // The four commands. List: an empty folder text gets a message box; otherwise
    // the folder is tested and walked on a thread of its own ("Opening…" in the
    // status bar until it is found). Not an existing folder: a message box, nothing
    // else changes; else the output area is cleared, the lines appear as they come,
    // the status bar counts them, and a box reports the end ("Listing Complete", or
    // "Listing Stopped"). No thread to walk on: a box says so, nothing else changes.
    // While it runs, List is Stop (Esc too; the box comes at once, whatever the
    // walk waits for), the controls that make a request and Copy are disabled. Copy: puts every
    // line followed by CR LF on the clipboard (an empty area leaves the clipboard alone), leaves
    // the caret at the start of the text and reports. About: the program's description box. Quit:
    // lets go of a running walk, empties the output area, then closes the window.
    void tavListClick();
    void tavCopyClick();
    void tavAboutClick();
    void tavQuitClick();

    // A folder from outside (the command line): puts `folder` (its bytes, as the file
    // system takes them) in the folder box, unchanged, and runs the List command on
    // it, with its boxes for an empty or unknown folder.
    void listFolderFromOutside(const QByteArray& folder);
    // The installed README's path, which the About box names under its pointer to
    // the "Read Me"; empty (the default): not named.
    void setReadMe(const QString& path) { readMe_ = path; }
    // Moves the window onto its screen, and makes it smaller, only as far as needed
    // for the whole window, its frame included, to be seen; a window that is on its
    // screen stays as it is. Before the window is shown the frame is estimated.
    void keepOnScreen();
    // Whether a listing is running.
    bool isListing() const { return listing_ != nullptr; }
    // Makes later listings read folders through enumerations made by `factory`
    // (called on the walking thread, once a listing) instead of the real file
    // system; an empty factory brings the real one back. For tests.
    using EnumerationFactory = std::function<std::unique_ptr<tavrin::EntryEnumeration>()>;
    void setEnumerationFactory(EnumerationFactory factory);
    // Makes later listings test and resolve the typed folder with `resolver` (called
    // on the walking thread) instead of on the real file system; an empty resolver
    // brings the real one back. For tests.
    using FolderResolver = std::function<tavrin::StartFolder(const std::string& typed)>;
    void setFolderResolver(FolderResolver resolver);

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A dropped folder's path (a dropped file: its folder's) goes into the folder
    // box once examined, off the GUI thread; nothing is listed until List.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A close while a listing runs lets go of the walk and closes at once.
    void closeEvent(QCloseEvent* event) override;

  private:
    void createControls();
    void connectHandlers();
    void setKeyboardOrder();
    // Keyboard ways to the folder browser, the listing and List.
    void createShortcuts();
    // Places every control but the listing for the current font: the designed
    // geometry where the text fits it, otherwise rows and columns grown to the
    // controls' size hints. Sets the window's minimum size to keep them whole.
    void arrangeForFont();
    // The listing fills the client area below the options, down to the status bar.
    void placeListing();
    // The folder box takes the width the window has beyond its arranged width; the
    // browse button and the four buttons move right by as much.
    void followWidth();
    // Moves the keyboard focus into the listing, or back to where it came from.
    void toggleListingFocus();
    // Takes a drag or drop of a local file or folder onto the folder box (true when
    // taken); other drops (text) are the box's own.
    bool folderBoxDropEvent(QEvent* event);
    void browseForFolder();
    // The browser's answer, its bytes found off the GUI thread, into the folder box.
    void takeChosenFolder(const QString& chosen, const QByteArray& bytes, bool ambiguous);
    tavrin::ListingRequest listingRequest() const;
    // What "Show:" asks for, into `request`: the chosen item; typed text that names an
    // item (in any case) as that item; other typed text as ";"-separated name
    // patterns of the files to list (letters in either case). False for typed text
    // that is blank or holds no pattern.
    bool readShowChoice(tavrin::ListingRequest& request) const;
    // The status-bar hint of "Show:" while the mouse is over it.
    void showBoxEntered();
    // DefaultStatusText in the user's language.
    static QString restingText() { return tr(DefaultStatusText.toUtf8().constData()); }
    // What the status bar shows when no hint is up: how the last listing ended, until
    // the next one starts; before any listing, the resting text.
    QString idleText() const { return outcomeText_.isEmpty() ? restingText() : outcomeText_; }

    // The listing's life on the GUI thread: start, take lines on each tick, stop, end.
    void startListing(const tavrin::ListingRequest& request);
    void takeListedLines();
    // Stop: the lines so far stay, the box comes at once; the walk is left to end
    // by itself.
    void stopListing();
    // Lets go of the running walk without waiting for it, and unlocks the controls.
    void abandonListing();
    void finishListing();
    void enterListingState();
    void leaveListingState();
    void showProgress();
    // Ends a failed listing: its error goes to the application's error box.
    void reportListingError(std::exception_ptr error);

    std::string timeSeparator_;
    QString readMe_;
    int listingTop_ = 0;
    int arrangedWidth_ = 0;                             // the client width arranged for
    std::vector<std::pair<QWidget*, QRect>> arranged_;  // the folder row's widgets then
    QPointer<QWidget> focusBeforeListing_;

    tavrin::ListingCommands* commands_ = nullptr;  // Copy and Save of the listing
    FindBar* findBar_ = nullptr;                   // below the listing while open
    std::unique_ptr<tavrin::BackgroundListing> listing_;
    EnumerationFactory enumerationFactory_;
    FolderResolver folderResolver_;
    bool opened_ = false;             // the running listing's folder was found and the area cleared
    QByteArray listedFolder_;         // the running listing's folder, as typed
    QTimer* listingTimer_ = nullptr;  // takes lines and refreshes the progress while listing
    QAction* stopAction_ = nullptr;   // Esc while listing
    QString listCaption_;             // List's caption, kept while it reads "Stop"
    QString listHint_;                // and its hint
    std::vector<std::pair<QWidget*, bool>> lockedControls_;  // and whether each was enabled
    QWidget* hoveredButton_ = nullptr;  // the button (or "Show:") whose hint shows, if any
    std::exception_ptr viewError_;      // an append to the view that failed during a listing
    QString outcomeText_;               // how the last listing ended, kept in the status bar
    unsigned ticks_ = 0;                // of the listing timer
    unsigned drops_ = 0;                // folders dropped; only the last one's answer counts

    QStatusBar* tavStatusBar = nullptr;
    OutputView* tavMemo1 = nullptr;
    FolderBox* tavDirectoryEdit1 = nullptr;
    tavrin::FileSystemQueries* browserQueries_ = nullptr;  // finds the browser's folder
    QToolButton* tavDirectoryEdit1Button = nullptr;
    QLabel* tavLabel1 = nullptr;
    HintButton* tavList = nullptr;
    HintButton* tavCopy = nullptr;
    HintButton* tavAbout = nullptr;
    HintButton* tavQuit = nullptr;
    QGroupBox* tavCheckGroup2 = nullptr;
    // The check group's items in column order: full path, file size, modification date,
    // then sort by name.
    std::array<QCheckBox*, 4> tavCheckGroup2Items{};
    QLabel* tavLabel2 = nullptr;
    FreeTextComboBox* tavComboBox1 = nullptr;
    QCheckBox* tavCheckBox1 = nullptr;
};
