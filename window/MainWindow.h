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

#include "lister/EntryEnumeration.h"
#include "lister/Listing.h"

namespace tavrin {
class BackgroundListing;
}

class FreeTextComboBox;
class HintButton;
class OutputView;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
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

    // The four commands. List: checks the folder text (empty, or not an existing
    // folder: a message box, nothing else changes), then clears the output area and
    // walks the folder on a thread of its own; the lines appear as they come, the
    // status bar counts them, and a box reports the end ("Listing Complete", or
    // "Listing Stopped"). While it runs, List is Stop (Esc too), the controls that
    // make a request and Copy are disabled. Copy: puts every line followed by CR LF
    // on the clipboard (an empty area leaves the clipboard alone), leaves the caret
    // at the start of the text and reports. About: the program's description box.
    // Quit: stops a running walk, empties the output area, then closes the window.
    void tavListClick();
    void tavCopyClick();
    void tavAboutClick();
    void tavQuitClick();

    // A folder from outside (the command line): puts `folder` in the folder box,
    // unchanged, and runs the List command on it, with its boxes for an empty or
    // unknown folder.
    void listFolderFromOutside(const QString& folder);
    // Whether a listing is running.
    bool isListing() const { return listing_ != nullptr; }
    // Makes later listings read folders through enumerations made by `factory`
    // (called on the walking thread, once a listing) instead of the real file
    // system; an empty factory brings the real one back. For tests.
    using EnumerationFactory = std::function<std::unique_ptr<tavrin::EntryEnumeration>()>;
    void setEnumerationFactory(EnumerationFactory factory);

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A dropped folder's path (a dropped file: its folder's) goes into the folder
    // box; nothing is listed until List.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A close while a listing runs stops the walk first and closes once it has ended.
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
    // Moves the keyboard focus into the listing, or back to where it came from.
    void toggleListingFocus();
    // Takes a drag or drop of a local file or folder onto the folder box (true when
    // taken); other drops (text) are the box's own.
    bool folderBoxDropEvent(QEvent* event);
    void browseForFolder();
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

    // The listing's life on the GUI thread: start, take lines on each tick, stop, end.
    void startListing(const tavrin::ListingRequest& request);
    void takeListedLines();
    void stopListing();
    void finishListing();
    void enterListingState();
    void leaveListingState();
    void showProgress();
    // Ends a failed listing: its error goes on to the application's error box.
    [[noreturn]] void reportListingError(std::exception_ptr error);

    std::string timeSeparator_;
    int listingTop_ = 0;
    QPointer<QWidget> focusBeforeListing_;

    std::unique_ptr<tavrin::BackgroundListing> listing_;
    EnumerationFactory enumerationFactory_;
    QTimer* listingTimer_ = nullptr;  // takes lines and refreshes the progress while listing
    QAction* stopAction_ = nullptr;   // Esc while listing
    QString listCaption_;             // List's caption, kept while it reads "Stop"
    QString listHint_;                // and its hint
    std::vector<std::pair<QWidget*, bool>> lockedControls_;  // and whether each was enabled
    QWidget* hoveredButton_ = nullptr;  // the button (or "Show:") whose hint shows, if any
    std::exception_ptr viewError_;      // an append to the view that failed during a listing
    bool closeWhenListed_ = false;      // a close came during the listing
    bool clearWhenListed_ = false;      // ... by Quit, which empties the area first
    unsigned ticks_ = 0;                // of the listing timer

    QStatusBar* tavStatusBar = nullptr;
    OutputView* tavMemo1 = nullptr;
    QLineEdit* tavDirectoryEdit1 = nullptr;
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
