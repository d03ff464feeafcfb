// The message boxes: what the seam passes on, and the real box's form, answered
// from inside its own modal loop.
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>

#include "window/dialogs/MessageBoxes.h"

namespace {

enum class Action { ClickOk, ClickCancel, ClickYes, PressEnter, PressEscape, Close };

struct SeenBox {
    bool found = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool okIsDefault = false;
    bool noIsDefault = false;
    QWidget* parent = nullptr;
    bool modal = false;
    Qt::TextFormat format = Qt::AutoText;
    int width = 0;
    int titleWidth = 0;  // the caption in bold, as title bars draw it
    int titleBarHeight = 0;
};

QMessageBox* openBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    }
    return nullptr;
}

// Runs `show` while a zero timer inspects the box it opens and then answers it.
SeenBox answerBox(Action action, const std::function<void()>& show) {
    SeenBox seen;
    QTimer::singleShot(0, [&seen, action] {
        QMessageBox* box = openBox();
        if (!box) return;
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
        seen.noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        seen.parent = box->parentWidget();
        seen.modal = QApplication::activeModalWidget() == box;
        seen.format = box->textFormat();
        seen.width = box->width();
        QFont bold = box->font();
        bold.setBold(true);
        seen.titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        seen.titleBarHeight = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        switch (action) {
            case Action::ClickOk:
                box->button(QMessageBox::Ok)->click();
                break;
            case Action::ClickCancel:
                box->button(QMessageBox::Cancel)->click();
                break;
            case Action::ClickYes:
                box->button(QMessageBox::Yes)->click();
                break;
            case Action::PressEnter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Action::PressEscape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Action::Close:
                box->close();
                break;
        }
    });
    show();
    return seen;
}

}  // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(tavrin::MessageBoxButtons)
Q_DECLARE_METATYPE(tavrin::MessageBoxAnswer)

class MessageBoxesTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        tavrin::SetMessageBoxHandler({});
        tavrin::SetDialogHandler({});
    }

    void displayText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << "Please choose a folder first."
                                  << "Please choose a folder first.";
        QTest::newRow("CR LF pairs") << "Unable!\r\n\r\nPlease."
                                     << "Unable!\n\nPlease.";
        QTest::newRow("LF alone") << "a\nb"
                                  << "a\nb";
        QTest::newRow("CR alone") << "a\rb"
                                  << "a\nb";
        QTest::newRow("trailing CR LF") << "a\r\n"
                                        << "a\n";
        QTest::newRow("leading blanks kept") << "    indented\r\nnext"
                                             << "    indented\nnext";
    }

    void displayText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(tavrin::MessageDisplayText(text), shown);
    }

    // The seam sees the text as given; a one-button box answers OK whatever the handler says.
    void seamGetsTheRequest_data() {
        QTest::addColumn<tavrin::MessageBoxButtons>("buttons");
        QTest::addColumn<tavrin::MessageBoxAnswer>("handlerAnswer");
        QTest::addColumn<tavrin::MessageBoxAnswer>("answer");
        using B = tavrin::MessageBoxButtons;
        using A = tavrin::MessageBoxAnswer;
        QTest::newRow("notice") << B::Ok << A::Ok << A::Ok;
        QTest::newRow("notice, handler says cancel") << B::Ok << A::Cancel << A::Ok;
        QTest::newRow("question, ok") << B::OkCancel << A::Ok << A::Ok;
        QTest::newRow("question, cancel") << B::OkCancel << A::Cancel << A::Cancel;
        QTest::newRow("replace, yes") << B::YesNo << A::Ok << A::Ok;
        QTest::newRow("replace, no") << B::YesNo << A::Cancel << A::Cancel;
    }

    void seamGetsTheRequest() {
        QFETCH(tavrin::MessageBoxButtons, buttons);
        QFETCH(tavrin::MessageBoxAnswer, handlerAnswer);
        QFETCH(tavrin::MessageBoxAnswer, answer);
        QWidget owner;
        int calls = 0;
        tavrin::MessageBoxRequest seen;
        tavrin::SetMessageBoxHandler([&](const tavrin::MessageBoxRequest& request) {
            ++calls;
            seen = request;
            return handlerAnswer;
        });
        const auto result = tavrin::ShowMessageBox({&owner, "Caption", "a\r\nb", buttons});
        QCOMPARE(calls, 1);
        QCOMPARE(result, answer);
        QCOMPARE(seen.owner, &owner);
        QCOMPARE(seen.caption, QStringLiteral("Caption"));
        QCOMPARE(seen.text, QStringLiteral("a\r\nb"));
        QCOMPARE(seen.buttons, buttons);
    }

    void handlerIsReplaceable() {
        int first = 0;
        int second = 0;
        tavrin::SetMessageBoxHandler([&](const tavrin::MessageBoxRequest&) {
            ++first;
            return tavrin::MessageBoxAnswer::Ok;
        });
        const auto previous = tavrin::SetMessageBoxHandler([&](const tavrin::MessageBoxRequest&) {
            ++second;
            return tavrin::MessageBoxAnswer::Ok;
        });
        tavrin::ShowMessage(nullptr, "c", "t");
        QVERIFY(previous);
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    // A box with a short text is still wide enough for its title, beside a title
    // bar's icon and its three buttons.
    void titleIsNeverCut_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("Nothing to Copy") << "Nothing to Copy"
                                         << "There is nothing to copy.";
        QTest::newRow("a long title, a short text")
            << "Ordnername nicht eindeutig, bitte erneut wählen"
            << "Kurz.";
        QTest::newRow("a short title") << "OK?"
                                       << "Yes.";
    }

    void titleIsNeverCut() {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const SeenBox seen = answerBox(Action::ClickOk, [&] {
            tavrin::ShowMessageBox({&owner, caption, text, tavrin::MessageBoxButtons::Ok});
        });
        QVERIFY(seen.found);
        QCOMPARE(seen.title, caption);
        QVERIFY2(seen.width >= seen.titleWidth + 4 * seen.titleBarHeight,
                 qPrintable(QStringLiteral("%1 wide for a title of %2 and bars %3 high")
                                .arg(seen.width)
                                .arg(seen.titleWidth)
                                .arg(seen.titleBarHeight)));
    }

    // A box may offer "Don't show this again", not ticked; what it was left at
    // comes back. Other boxes offer nothing.
    void dontShowAgain_data() {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("tick");
        QTest::newRow("not offered") << false << false;
        QTest::newRow("offered, left") << true << false;
        QTest::newRow("offered, ticked") << true << true;
    }

    void dontShowAgain() {
        QFETCH(bool, offered);
        QFETCH(bool, tick);
        bool chosen = !tick;  // overwritten by the box
        bool shown = false;
        bool startedTicked = true;
        QString caption;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = openBox();
            if (!box) return;
            shown = box->checkBox() != nullptr;
            if (box->checkBox()) {
                startedTicked = box->checkBox()->isChecked();
                caption = box->checkBox()->text();
                box->checkBox()->setChecked(tick);
            }
            box->button(QMessageBox::Ok)->click();
        });
        tavrin::ShowMessageBox({nullptr, "Listing Complete",
                                "Listing of the selected folder is now "
                                "complete.",
                                tavrin::MessageBoxButtons::Ok, offered ? &chosen : nullptr});
        QCOMPARE(shown, offered);
        if (!offered) return;
        QVERIFY(!startedTicked);
        QCOMPARE(caption, QStringLiteral("Don't show this &again"));
        QCOMPARE(chosen, tick);
    }

    void realBox_data() {
        QTest::addColumn<tavrin::MessageBoxButtons>("buttons");
        QTest::addColumn<Action>("action");
        QTest::addColumn<tavrin::MessageBoxAnswer>("answer");
        using B = tavrin::MessageBoxButtons;
        using A = tavrin::MessageBoxAnswer;
        QTest::newRow("notice, OK") << B::Ok << Action::ClickOk << A::Ok;
        QTest::newRow("notice, Enter") << B::Ok << Action::PressEnter << A::Ok;
        QTest::newRow("notice, Esc") << B::Ok << Action::PressEscape << A::Ok;
        QTest::newRow("notice, closed") << B::Ok << Action::Close << A::Ok;
        QTest::newRow("error, OK") << B::OkCancel << Action::ClickOk << A::Ok;
        QTest::newRow("error, Enter") << B::OkCancel << Action::PressEnter << A::Ok;
        QTest::newRow("error, Cancel") << B::OkCancel << Action::ClickCancel << A::Cancel;
        QTest::newRow("error, Esc") << B::OkCancel << Action::PressEscape << A::Cancel;
        QTest::newRow("error, closed") << B::OkCancel << Action::Close << A::Cancel;
        QTest::newRow("replace, Yes") << B::YesNo << Action::ClickYes << A::Ok;
        QTest::newRow("replace, Enter is No") << B::YesNo << Action::PressEnter << A::Cancel;
        QTest::newRow("replace, Esc") << B::YesNo << Action::PressEscape << A::Cancel;
        QTest::newRow("replace, closed") << B::YesNo << Action::Close << A::Cancel;
    }

    void realBox() {
        QFETCH(tavrin::MessageBoxButtons, buttons);
        QFETCH(Action, action);
        QFETCH(tavrin::MessageBoxAnswer, answer);
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        tavrin::MessageBoxAnswer result{};
        const SeenBox seen = answerBox(action, [&] {
            result = tavrin::ShowMessageBox(
                {&owner, "Unknown Folder", "Unable <b>to</b> locate!\r\n\r\nPlease.", buttons});
        });
        QVERIFY(seen.found);
        QCOMPARE(result, answer);
        QCOMPARE(seen.title, QStringLiteral("Unknown Folder"));
        QCOMPARE(seen.text, QStringLiteral("Unable <b>to</b> locate!\n\nPlease."));
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.parent, &owner);
        QVERIFY(seen.modal);
        if (buttons == tavrin::MessageBoxButtons::Ok) {
            QVERIFY(seen.okIsDefault);
            QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(seen.icon, QMessageBox::NoIcon);
        } else if (buttons == tavrin::MessageBoxButtons::OkCancel) {
            QVERIFY(seen.okIsDefault);
            QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        } else {
            QVERIFY(seen.noIsDefault);
            QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(seen.icon, QMessageBox::Warning);
        }
        QVERIFY(!openBox());
    }

    // A dialog goes to the handler, not on screen; without one it runs modally.
    void dialogs() {
        QDialog dialog;
        QDialog* given = nullptr;
        tavrin::SetDialogHandler([&](QDialog& shown) {
            given = &shown;
            return int(QDialog::Accepted);
        });
        QCOMPARE(tavrin::RunDialog(dialog), int(QDialog::Accepted));
        QCOMPARE(given, &dialog);
        QVERIFY(!dialog.isVisible());
        tavrin::SetDialogHandler({});
        bool wasModal = false;
        QTimer::singleShot(0, [&] {
            wasModal = QApplication::activeModalWidget() == &dialog;
            dialog.reject();
        });
        QCOMPARE(tavrin::RunDialog(dialog), int(QDialog::Rejected));
        QVERIFY(wasModal);
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "test_message_boxes.moc"
