/*
 * Shows application-modal message boxes, or passes each request to a replaceable handler instead.
 * ShowMessage() builds an OK-only request and goes through ShowMessageBox(), which asks the
 * installed handler first and opens a real QMessageBox when none is set. The handler is
 * process-wide state, kept in one function-local static.
 */
#include "window/MessageBoxes.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace tavrin {
namespace {

// Built on first use, so SetMessageBoxHandler() works even while other static objects are still
// being set up.
MessageBoxHandler& installedHandler() {
    static MessageBoxHandler handler;
    return handler;
}

MessageBoxAnswer runRealBox(const MessageBoxRequest& request) {
    QMessageBox box(request.owner);
    box.setWindowTitle(request.caption);
    // Plain text: paths and error texts may hold characters that look like markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageDisplayText(request.text));
    box.setWindowModality(Qt::ApplicationModal);
    if (request.buttons == MessageBoxButtons::OkCancel) {
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    // Some styles put an icon on standard buttons; our boxes carry none.
    for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
    box.exec();
    if (request.buttons == MessageBoxButtons::Ok) return MessageBoxAnswer::Ok;
    return box.clickedButton() == box.button(QMessageBox::Ok) ? MessageBoxAnswer::Ok
                                                              : MessageBoxAnswer::Cancel;
}

}  // namespace

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
    if (const MessageBoxHandler& handler = installedHandler()) {
        const MessageBoxAnswer answer = handler(request);
        // An OK-only request answers Ok whatever the handler returned, just as runRealBox() does.
        return request.buttons == MessageBoxButtons::Ok ? MessageBoxAnswer::Ok : answer;
    }
    return runRealBox(request);
}

void ShowMessage(QWidget* owner, const QString& caption, const QString& text) {
    ShowMessageBox({owner, caption, text, MessageBoxButtons::Ok});
}

// Returns the previous handler so the caller can put it back; an empty one brings back real boxes.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(installedHandler(), std::move(handler));
}

QString MessageDisplayText(const QString& text) {
    QString display = text;
    // Pairs go first: replacing lone CRs first would turn one CRLF into two line breaks.
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    display.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return display;
}

}  // namespace tavrin
