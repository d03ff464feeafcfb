// The program's one window: the folder box, the listing options, the four command
// buttons, the output area and the status bar with its hints.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "window/form/FormGeometry.h"
#include "window/session/ListingSession.h"

namespace tavrin {
class BoxChoices;
class FilterDialog;
class FolderDrops;
class FormKeys;
class LineFilter;
class ListingCommands;
}  // namespace tavrin

class FindBar;
class FolderBox;
class FreeTextComboBox;
class HintButton;
class OutputView;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QStatusBar;
class QToolButton;

// The status bar's resting text, shown at start and whenever the mouse leaves a
// button. The English source text; the window shows its translation.
inline const QString DefaultStatusText =
    QStringLiteral(QT_TRANSLATE_NOOP("TtavForm1", "Please choose a directory to list"));

class TtavForm1 : public QMainWindow, private tavrin::ListingReceiver {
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

    // The four commands. List: the options make the request (WindowOptions.h); one
    // that asks for nothing to list (no folder, nothing usable under "Show:") gets
    // its box; otherwise the folder is tested and walked on a thread of its own
    // (ListingSession: "Opening…" in the status bar until it is found). Not an
    // existing folder: a box, nothing else changes; else the output area is
    // cleared, the lines appear as they come, the status bar counts them, and a box
    // reports the end ("Listing Complete", or "Listing Stopped"); a listing stopped
    // or failed before its folder was found leaves the output area empty. No thread
    // to walk on: a box says so, nothing else changes. While it runs, List is Stop
    // (Esc too; the box comes at once, whatever the walk waits for), the options and
    // Copy are disabled. Copy: puts every line followed by CR LF on the clipboard (an
    // empty area leaves the clipboard alone), leaves the caret at the start of the
    // text and reports. A "Listing Complete" box that says only the count, and the
    // "Copy Complete" box, offer "Don't show this again" (BoxChoices); once chosen,
    // the status bar alone tells. About: the program's description box. Quit: lets
    // go of a running walk, empties the output area, then closes the window.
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
    bool isListing() const { return session_->isRunning(); }
    // Makes later listings read folders through enumerations made by `factory`
    // (called on the walking thread, once a listing), or test and resolve the typed
    // folder with `resolver` (on the walking thread), instead of on the real file
    // system; an empty one brings the real one back. For tests.
    using EnumerationFactory = tavrin::ListingSession::EnumerationFactory;
    void setEnumerationFactory(EnumerationFactory factory) {
        session_->setEnumerationFactory(std::move(factory));
    }
    using FolderResolver = tavrin::ListingSession::FolderResolver;
    void setFolderResolver(FolderResolver resolver) {
        session_->setFolderResolver(std::move(resolver));
    }

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A close while a listing runs lets go of the walk and closes at once.
    void closeEvent(QCloseEvent* event) override;

  private:
    // The listing's lines into the output area (ListingReceiver).
    void listingOpened(const QByteArray& typed, const std::string& folder) override;
    void listingCleared() override;
    void takeLines(tavrin::LineStore&& lines) override;
    qsizetype lineCount() const override;

    void createControls();
    // The option controls of the form's rows (WindowOptions.h), into their places.
    void createOptions(QWidget* client);
    void connectHandlers();
    // Arranges the controls for the current font (ArrangeForm) and sets the
    // window's minimum size to keep them whole.
    void arrangeForFont();
    // Places every control for the client area's width and height (FollowWidth,
    // PlaceListing).
    void placeControls();
    // Shows the hint of `control` (a button, or "Show:") while the mouse is over it.
    void showHint(QWidget* control, const QString& hint);
    // DefaultStatusText in the user's language.
    static QString restingText() { return tr(DefaultStatusText.toUtf8().constData()); }
    // What the status bar shows when no hint is up: how the last listing ended, until
    // the next one starts; before any listing, the resting text.
    QString idleText() const;

    // The listing's states as the window shows them.
    void enterListingState();
    void leaveListingState();
    void showProgress();
    void listingEnded(const tavrin::ListingEnding& ending);
    // Copy's caption, hint and state for the line filter's.
    void showFilterState();
    // Lets go of a running walk (Quit, Close).
    void abandonListing();

    std::string timeSeparator_;
    QString readMe_;
    tavrin::ListingRequest listingRequest_;  // of the listing started last
    tavrin::FormGeometry arranged_;          // for the current font, at the arranged width

    tavrin::ListingSession* session_ = nullptr;
    tavrin::ListingCommands* commands_ = nullptr;  // Copy and Save of the listing
    // "Don't show this again" of the boxes after a listing and after Copy.
    tavrin::BoxChoices* boxChoices_ = nullptr;
    // What a copy without its box left in the status bar, until the next listing.
    QString copiedText_;
    // A dropped folder's path (a dropped file: its folder's) goes into the folder
    // box once examined, off the GUI thread; nothing is listed until List.
    tavrin::FolderDrops* drops_ = nullptr;
    FindBar* findBar_ = nullptr;  // below the listing while open
    // The find bar's, in front of the listing: the lines go in through it.
    tavrin::LineFilter* filter_ = nullptr;
    // The keyboard order and the window's keys (Esc stops while listing).
    tavrin::FormKeys* keys_ = nullptr;
    // The option controls of the form at their places in the keyboard order, until
    // the keys are made.
    std::vector<std::pair<int, QWidget*>> optionPlaces_;
    QString listCaption_;  // List's caption, kept while it reads "Stop"
    QString listHint_;     // and its hint
    std::vector<std::pair<QWidget*, bool>> lockedControls_;  // and whether each was enabled
    QWidget* hoveredButton_ = nullptr;  // the button (or "Show:") whose hint shows, if any

    QStatusBar* tavStatusBar = nullptr;
    OutputView* tavMemo1 = nullptr;
    FolderBox* tavDirectoryEdit1 = nullptr;  // the folder row's option
    QToolButton* tavDirectoryEdit1Button = nullptr;
    QLabel* tavLabel1 = nullptr;
    HintButton* tavList = nullptr;
    HintButton* tavCopy = nullptr;
    HintButton* tavAbout = nullptr;
    HintButton* tavQuit = nullptr;
    QGroupBox* tavCheckGroup2 = nullptr;  // the options group
    // The options beyond the group's: Ctrl+Shift+F, and "Filter…" in the listing's menu.
    tavrin::FilterDialog* filterDialog_ = nullptr;
    QLabel* tavLabel2 = nullptr;
    FreeTextComboBox* tavComboBox1 = nullptr;  // the show row's choice
    QCheckBox* tavCheckBox1 = nullptr;         // and its check box
};
