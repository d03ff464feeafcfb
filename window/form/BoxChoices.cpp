#include "window/form/BoxChoices.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStatusBar>

#include "window/dialogs/MessageBoxes.h"
#include "window/options/OptionControls.h"
#include "window/options/WindowOptions.h"

namespace tavrin {

BoxChoices::BoxChoices(QWidget& window, QStatusBar& statusBar)
    : QObject(&window), window_(window), statusBar_(statusBar) {
    for (const WindowOption& option : WindowOptions()) {
        if (option.home != OptionHome::kBoxChoices) continue;
        QWidget* control = MakeOptionControl(option, &window);
        control->setVisible(false);
        // Never shown: its caption is the menu item's, and its mnemonic must not
        // take a key of the window.
        if (auto* box = qobject_cast<QCheckBox*>(control)) box->setText({});
    }
    statusBar.installEventFilter(this);
}

bool BoxChoices::showUnlessChosen(const char* objectName, const QString& caption,
                                  const QString& text) {
    const WindowOption* option = FindWindowOption(objectName);
    auto* chosen = option ? qobject_cast<QCheckBox*>(OptionControl(window_, *option)) : nullptr;
    if (chosen && chosen->isChecked()) return false;
    bool dontShowAgain = false;
    ShowMessageBox(
        {&window_, caption, text, MessageBoxButtons::Ok, chosen ? &dontShowAgain : nullptr});
    if (chosen && dontShowAgain) chosen->setChecked(true);
    return true;
}

bool BoxChoices::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &statusBar_ && event->type() == QEvent::ContextMenu) {
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void BoxChoices::showMenu(const QPoint& globalPos) {
    // Made anew each time from the controls: they alone hold the choices.
    auto* menu = new QMenu(&statusBar_);
    menu->setObjectName(QStringLiteral("boxChoicesMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const WindowOption& option : WindowOptions()) {
        auto* chosen = option.home == OptionHome::kBoxChoices
                           ? qobject_cast<QCheckBox*>(OptionControl(window_, option))
                           : nullptr;
        if (!chosen) continue;
        QAction* action = menu->addAction(OptionText(option.caption));
        action->setObjectName(QString::fromLatin1(option.objectName) + QStringLiteral("Action"));
        action->setCheckable(true);
        action->setChecked(chosen->isChecked());
        connect(action, &QAction::toggled, chosen, &QCheckBox::setChecked);
    }
    menu->popup(globalPos);
}

}  // namespace tavrin
