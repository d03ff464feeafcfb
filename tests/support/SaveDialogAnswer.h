// Answers the window's save dialogs through the dialog seam as a user would: the
// file's path typed into the name box, Save pressed, and the dialog's own
// examination (and its questions, through the message seam) waited for. Every
// dialog seen is recorded: its title, folder, suggested name and types.
#pragma once

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <functional>
#include <vector>

#include "window/commands/SaveDialog.h"
#include "window/dialogs/MessageBoxes.h"

namespace tavrin::test {

struct SeenSaveDialog {
    QString title;
    QString folder;  // the folder box's text
    QString name;    // the name suggested
    QStringList types;
    QString type;  // the type chosen at first
};

class SaveDialogAnswer {
  public:
    // Installs the handler; the previous one comes back with the object's end.
    SaveDialogAnswer() {
        previous_ = SetDialogHandler([this](QDialog& dialog) { return answer(dialog); });
    }
    ~SaveDialogAnswer() { SetDialogHandler(previous_); }
    SaveDialogAnswer(const SaveDialogAnswer&) = delete;
    SaveDialogAnswer& operator=(const SaveDialogAnswer&) = delete;

    // The path typed into the name box (an absolute one), or empty for Cancel.
    QString path;
    // Called with the shown dialog before it is answered; may change its controls.
    std::function<void(SaveDialog&)> before;
    std::vector<SeenSaveDialog> seen;
    // Whether the last dialog stayed open after Save (a box refused the name, or
    // the replace question was answered No); it was then cancelled.
    bool stayedOpen = false;

  private:
    int answer(QDialog& dialog) {
        auto* save = qobject_cast<SaveDialog*>(&dialog);
        if (!save) return QDialog::Rejected;
        dialog.show();
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("saveTypeBox"));
        SeenSaveDialog seenNow{
            dialog.windowTitle(),
            dialog.findChild<QLineEdit*>(QStringLiteral("saveFolderEdit"))->text(),
            dialog.findChild<QLineEdit*>(QStringLiteral("saveNameEdit"))->text(),
            {},
            types->currentText()};
        for (int i = 0; i < types->count(); ++i) seenNow.types << types->itemText(i);
        seen.push_back(seenNow);
        stayedOpen = false;
        if (before) before(*save);
        if (path.isEmpty()) {
            dialog.reject();
            return dialog.result();
        }
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("saveNameEdit"));
        name->selectAll();
        QTest::keyClicks(name, path);
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("saveButtons"))
            ->button(QDialogButtonBox::Save)
            ->click();
        (void)QTest::qWaitFor([&] { return !save->isWaiting() || !dialog.isVisible(); }, 20000);
        if (dialog.isVisible()) {
            stayedOpen = true;
            dialog.reject();
        }
        return dialog.result();
    }

    DialogHandler previous_;
};

}  // namespace tavrin::test
