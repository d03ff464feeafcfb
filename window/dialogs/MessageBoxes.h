// Every message box and dialog of the program goes through here, so that one place
// decides their form and tests can answer them without a modal loop.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace tavrin {

enum class MessageBoxButtons {
    Ok,        // one OK button: a notice
    OkCancel,  // OK (the default) and Cancel: a question about going on
    YesNo,     // Yes (answers Ok) and No (answers Cancel; the default, and Esc): a
               // question whose Yes cannot be undone, such as replacing a file
};

enum class MessageBoxAnswer { Ok, Cancel };

struct MessageBoxRequest {
    QWidget* owner = nullptr;  // the window the box belongs to; may be null
    QString caption;
    QString text;  // line breaks as CR LF (or LF)
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    // Non-null: the box offers "Don't show this again", not ticked, and tells here
    // whether it was ticked when the box closed.
    bool* dontShowAgain = nullptr;
};

// Shows the box modally for the whole application and returns the button chosen;
// the box is wide enough for its caption (TitleFitWidth). A one-button box always
// answers Ok. On an OK/Cancel or Yes/No box, Esc and the title bar's close answer
// Cancel. Notices carry no icon; an OK/Cancel box shows the error icon, a Yes/No
// box the warning icon.
MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request);

// A notice: caption, text, one OK button.
void ShowMessage(QWidget* owner, const QString& caption, const QString& text);

// The application title: the error box's caption and the name the desktop shows.
inline constexpr char kApplicationTitle[] = "Tavrin Utility";

// The error box, for an error that ended a command: a modal box titled
// kApplicationTitle with `text` and a line saying what the buttons do, OK (go on
// with the windows as they are) and Cancel (end the process at once with exit code
// 0, without returning). Owned by the active modal widget or window.
void ShowErrorBox(const QString& text);

// Replaces the real box by `handler` (for tests); an empty handler brings the real
// box back. Returns the handler that was installed before.
using MessageBoxHandler = std::function<MessageBoxAnswer(const MessageBoxRequest&)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The width a box needs so that a window manager's title bar shows `caption`
// whole: the caption in bold in the box's font, and room for the title bar's icon
// and buttons. Every real box is at least this wide.
int TitleFitWidth(const QString& caption, const QWidget& box);

// Runs `dialog` (made, filled and owned by the caller) modally for the whole
// application and returns its result (QDialog::Accepted or Rejected), or, while a
// handler is installed, hands the dialog to the handler instead (which may fill its
// controls, press its buttons, wait for it to finish, and returns the result).
int RunDialog(QDialog& dialog);

// Replaces the real modal run by `handler` (for tests); an empty handler brings the
// real one back. Returns the handler that was installed before.
using DialogHandler = std::function<int(QDialog& dialog)>;
DialogHandler SetDialogHandler(DialogHandler handler);

// The text as the box displays it: every CR LF, and any lone CR, becomes one LF,
// since the toolkit would otherwise draw the CR as a glyph of its own.
QString MessageDisplayText(const QString& text);

}  // namespace tavrin
