// Every message box of the program goes through here, so that one place decides
// their form and tests can answer them without a modal loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tavrin {

enum class MessageBoxButtons {
    Ok,        // one OK button: a notice
    OkCancel,  // OK (the default) and Cancel: a question about going on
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
// answers Ok. On an OK/Cancel box, Esc and the title bar's
// close answer Cancel. Boxes carry no icon; a Cancel-able one shows the error icon.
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

// The text as the box displays it: every CR LF, and any lone CR, becomes one LF,
// since the toolkit would otherwise draw the CR as a glyph of its own.
QString MessageDisplayText(const QString& text);

}  // namespace tavrin
