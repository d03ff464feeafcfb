#include "window/dialogs/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tavrin {
namespace {

MessageBoxHandler& installedHandler() {
    static MessageBoxHandler handler;
    return handler;
}

DialogHandler& installedDialogHandler() {
    static DialogHandler handler;
    return handler;
}

MessageBoxAnswer runRealBox(const MessageBoxRequest& request) {
    QMessageBox box(request.owner);
    box.setWindowTitle(request.caption);
    // Plain text: paths and error texts may hold characters that look like markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageDisplayText(request.text));
    box.setWindowModality(Qt::ApplicationModal);
    QMessageBox::StandardButton yes = QMessageBox::Ok;
    if (request.buttons == MessageBoxButtons::OkCancel) {
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (request.buttons == MessageBoxButtons::YesNo) {
        // What Yes does cannot be undone: Enter alone must not do it.
        yes = QMessageBox::Yes;
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    // A place for the answer is what asks for the tick box (not the answer it holds).
    const bool offersDontShowAgain = request.dontShowAgain != nullptr;
    if (offersDontShowAgain) {
        box.setCheckBox(new QCheckBox(
            QCoreApplication::translate("MessageBoxes", "Don't show this &again"), &box));
    }
    // Some styles put an icon on standard buttons; our boxes carry none.
    for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
    // Wide enough for its title: the box sizes itself to its text, and window
    // managers cut a longer title short ("Nothi… Copy"). Added last: the box makes
    // its layout anew whenever its parts change.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(TitleFitWidth(request.caption, box), 0), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    box.exec();
    if (offersDontShowAgain) *request.dontShowAgain = box.checkBox()->isChecked();
    if (request.buttons == MessageBoxButtons::Ok) return MessageBoxAnswer::Ok;
    return box.clickedButton() == box.button(yes) ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

}  // namespace

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
    if (const MessageBoxHandler& handler = installedHandler()) {
        const MessageBoxAnswer answer = handler(request);
        return request.buttons == MessageBoxButtons::Ok ? MessageBoxAnswer::Ok : answer;
    }
    return runRealBox(request);
}

void ShowMessage(QWidget* owner, const QString& caption, const QString& text) {
    ShowMessageBox({owner, caption, text, MessageBoxButtons::Ok});
}

void ShowErrorBox(const QString& text) {
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    // The box's own words say what its two buttons do.
    const QString shown =
        text + QStringLiteral("\r\n\r\n") +
        QCoreApplication::translate("TavrinApplication",
                                    "Choose OK to go on, or Cancel to end the program.");
    const MessageBoxAnswer answer = ShowMessageBox(
        {owner, QString::fromLatin1(kApplicationTitle), shown, MessageBoxButtons::OkCancel});
    if (answer == MessageBoxAnswer::Cancel) {
        std::fflush(nullptr);
        // At once: no event loop, window or static object gets to run again.
        std::_Exit(0);
    }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(installedHandler(), std::move(handler));
}

int TitleFitWidth(const QString& caption, const QWidget& box) {
    // Title bars draw their text bold, beside the window's icon and three buttons,
    // each about a title bar's height wide, and a margin at both ends.
    QFont bold = box.font();
    bold.setBold(true);
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    return QFontMetrics(bold).horizontalAdvance(caption) + 5 * bar;
}

int RunDialog(QDialog& dialog) {
    if (const DialogHandler& handler = installedDialogHandler()) return handler(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

DialogHandler SetDialogHandler(DialogHandler handler) {
    return std::exchange(installedDialogHandler(), std::move(handler));
}

QString MessageDisplayText(const QString& text) {
    QString display = text;
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    display.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return display;
}

}  // namespace tavrin
