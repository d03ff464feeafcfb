// The program's one window: the folder box, the listing options, the four command
// buttons, the output area and the status bar with its hints.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <string>

#include "lister/Listing.h"

class FreeTextComboBox;
class HintButton;
class OutputView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolButton;

// The status bar's resting text, shown at start and whenever the mouse leaves a button.
inline const QString DefaultStatusText = QStringLiteral("Please choose a directory to list");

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
    // folder: a message box, nothing else changes), then replaces the output area's
    // lines with the listing and reports completion. Copy: puts every line followed
    // by CR LF on the clipboard (an empty area leaves the clipboard alone), clears
    // the selection and reports. About: the program's description box. Quit:
    // empties the output area, then closes the window.
    void tavListClick();
    void tavCopyClick();
    void tavAboutClick();
    void tavQuitClick();

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void createControls();
    void connectHandlers();
    void setKeyboardOrder();
    // Places the labels, the folder box, the drop-down and "Scan Sub-folders" for
    // the current font: natural label and check box sizes, designed positions as far
    // as the neighbours leave room.
    void arrangeForFont();
    void browseForFolder();
    tavrin::ListingRequest listingRequest() const;

    std::string timeSeparator_;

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
    // The check group's items in column order: full path, file size, modification date.
    std::array<QCheckBox*, 3> tavCheckGroup2Items{};
    QLabel* tavLabel2 = nullptr;
    FreeTextComboBox* tavComboBox1 = nullptr;
    QCheckBox* tavCheckBox1 = nullptr;
};
