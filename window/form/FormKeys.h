// The main window's keyboard: the order Tab takes through its controls (the
// browse button is none of them), and the keys it adds to theirs. Enter in the folder box or in
// "Show:" clicks List; Ctrl+O, and F4 in the folder box, open the folder browser; F6 moves the
// focus into the listing (not a tab stop) and back to where it came from; Esc stops a running
// listing.
#pragma once

#include <QObject>
#include <QPointer>
#include <utility>
#include <vector>

class FolderBox;
class FreeTextComboBox;
class HintButton;
class OutputView;
class QAction;
class QToolButton;
class QWidget;

namespace tavrin {

// The window's controls the keys act on; none may be null, all in `window`.
struct FormKeyControls {
    QWidget* window = nullptr;
    FolderBox* folderBox = nullptr;
    QToolButton* browseButton = nullptr;  // the folder box's, for the mouse alone
    FreeTextComboBox* showBox = nullptr;  // "Show:"
    HintButton* list = nullptr;
    HintButton* copy = nullptr;
    HintButton* about = nullptr;
    HintButton* quit = nullptr;
    OutputView* listing = nullptr;
};

class FormKeys : public QObject {
    Q_OBJECT
  public:
    // Sets the keyboard order: the option controls of the form, each at its place
    // in `optionPlaces` (in the order of the options' table), with the folder box,
    // the four buttons and the listing at theirs; and makes the keys, Esc disabled.
    // Lives as long as `controls.window`, its parent.
    FormKeys(const FormKeyControls& controls,
             const std::vector<std::pair<int, QWidget*>>& optionPlaces);

    // Esc stops only while a listing runs.
    void setStopEnabled(bool enabled);

  signals:
    // Esc was pressed while it stops.
    void stopRequested();

  private:
    void setKeyboardOrder(const std::vector<std::pair<int, QWidget*>>& optionPlaces);
    void createShortcuts();
    // Moves the keyboard focus into the listing, or back to where it came from.
    void toggleListingFocus();

    FormKeyControls controls_;
    QPointer<QWidget> focusBeforeListing_;
    QAction* stopAction_ = nullptr;
};

}  // namespace tavrin
