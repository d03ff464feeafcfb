#include "window/form/FormKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "window/form/HintButton.h"
#include "window/input/FolderBox.h"
#include "window/input/FreeTextComboBox.h"
#include "window/view/OutputView.h"

namespace tavrin {

namespace {

// The places in the keyboard order of the form's own controls, among those of the
// options (WindowOptions.cpp): the folder box, the four buttons, the listing (not a
// tab stop: a click or F6 takes the focus there), the "Additional Options", "Show:"
// and "Scan Sub-folders".
constexpr int kListPlace = 1;
constexpr int kCopyPlace = 2;
constexpr int kAboutPlace = 3;
constexpr int kQuitPlace = 4;
constexpr int kListingPlace = 5;

}  // namespace

FormKeys::FormKeys(const FormKeyControls& controls,
                   const std::vector<std::pair<int, QWidget*>>& optionPlaces)
    : QObject(controls.window), controls_(controls) {
    // Part of the folder box: the box is the keyboard stop, the button is for the
    // mouse; the keyboard reaches the browser with Ctrl+O or F4.
    controls_.browseButton->setFocusPolicy(Qt::NoFocus);
    setKeyboardOrder(optionPlaces);
    createShortcuts();

    stopAction_ = new QAction(controls_.window);
    stopAction_->setShortcut(QKeySequence(Qt::Key_Escape));
    stopAction_->setEnabled(false);
    controls_.window->addAction(stopAction_);
    connect(stopAction_, &QAction::triggered, this, &FormKeys::stopRequested);
}

void FormKeys::setStopEnabled(bool enabled) { stopAction_->setEnabled(enabled); }

void FormKeys::setKeyboardOrder(const std::vector<std::pair<int, QWidget*>>& optionPlaces) {
    std::vector<std::pair<int, QWidget*>> order{{kListPlace, controls_.list},
                                                {kCopyPlace, controls_.copy},
                                                {kAboutPlace, controls_.about},
                                                {kQuitPlace, controls_.quit},
                                                {kListingPlace, controls_.listing}};
    order.insert(order.end(), optionPlaces.begin(), optionPlaces.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1].second, order[i].second);
}

void FormKeys::createShortcuts() {
    FolderBox* folderBox = controls_.folderBox;
    // Enter in the folder box, and in "Show:" (its own list closed), does what the
    // List button does.
    connect(folderBox, &QLineEdit::returnPressed, controls_.list, &HintButton::click);
    connect(controls_.showBox->lineEdit(), &QLineEdit::returnPressed, controls_.list,
            &HintButton::click);

    auto* browse = new QShortcut(QKeySequence::Open, controls_.window);
    connect(browse, &QShortcut::activated, folderBox, &FolderBox::browse);
    // F4 opens the browser from the folder box; Down and Alt+Down open its list of
    // folders listed last (the box's own keys), Alt+Down the browser while there is
    // none.
    auto* browseKey =
        new QShortcut(QKeySequence(Qt::Key_F4), folderBox, nullptr, nullptr, Qt::WidgetShortcut);
    connect(browseKey, &QShortcut::activated, folderBox, &FolderBox::browse);

    // The listing is not a tab stop (the keyboard order passes it by), so F6 moves
    // into it to scroll, select and copy, and back out again.
    auto* listing = new QShortcut(QKeySequence(Qt::Key_F6), controls_.window);
    connect(listing, &QShortcut::activated, this, &FormKeys::toggleListingFocus);
}

void FormKeys::toggleListingFocus() {
    if (controls_.listing->hasFocus()) {
        QWidget* back = focusBeforeListing_ ? focusBeforeListing_.data()
                                            : static_cast<QWidget*>(controls_.folderBox);
        back->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    focusBeforeListing_ = QApplication::focusWidget();
    controls_.listing->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace tavrin
