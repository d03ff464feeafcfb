// The save dialog of the window's own: a folder, its entries, a file name and a
// type. Everything it asks of the file system (a folder's entries, what is at the
// chosen name) is asked on a query thread (FileSystemQueries), so that a share that
// is slow or has stopped answering never holds the window: the dialog says it is
// reading or checking and stays with the user. The toolkit's dialog is not used:
// its completer, its model and its accept() examine files on the GUI thread.
//
// Save examines the chosen name as the writer will (SaveTarget.h): a folder is
// entered; an existing file is replaced only after a Yes to a question that names
// the file replaced (the one a link leads to, when it is one); a link another user
// made in a shared folder, or a pipe or device, gets a box and the dialog stays.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "window/commands/SaveFormats.h"
#include "window/commands/SaveTarget.h"
#include "window/model/ShownBytes.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace tavrin {

class FileSystemQueries;

struct SaveDialogSetup {
    QString title;                          // the window title ("Save Listing As")
    QByteArray folder;                      // where it starts (an absolute path's bytes)
    QString name;                           // the file name it suggests
    std::vector<SaveFormat> formats;        // the types offered, in order (at least one)
    SaveFormat format = SaveFormat::kText;  // the type chosen at first
};

// What the user chose, once the dialog is accepted.
struct SaveChoice {
    QByteArray path;  // the file to save to (the name in its folder), as typed
    SaveFormat format = SaveFormat::kText;
    std::string target;  // the file the name leads to, as examined (links followed)
    // CSV only: the UTF-8 byte order mark first (Excel reads UTF-8 by it), and a
    // "'" before a cell that a spreadsheet would take for a formula.
    bool byteOrderMark = false;
    bool csvSafe = false;
};

class SaveDialog final : public QDialog {
    Q_OBJECT
  public:
    // Object names: saveListingDialog (the dialog), saveFolderEdit, saveUpButton,
    // saveEntryList, saveFolderState (reading, errors), saveNameEdit, saveTypeBox,
    // saveBomBox and saveCsvSafeBox (shown while CSV is the type), saveButtons
    // (Save and Cancel).
    SaveDialog(const SaveDialogSetup& setup, QWidget* owner);
    ~SaveDialog() override;

    const SaveChoice& choice() const { return choice_; }
    // The folder shown (its bytes), and moving to another one (read at once).
    QByteArray folder() const { return folder_.bytes(); }
    void setFolder(const QByteArray& folder);
    // Whether a question to the file system is awaited (reading or checking).
    bool isWaiting() const { return waiting_ != Waiting::kNothing; }

    // Save: the name is examined off the GUI thread, and the dialog ends (or not)
    // when the answer comes.
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Waiting { kNothing, kFolder, kTarget };
    struct Entry {
        QByteArray name;
        bool folder = false;
    };

    void createControls(const SaveDialogSetup& setup);
    void showEntries(const QByteArray& folder, const std::vector<Entry>& entries, int error,
                     qsizetype more);
    void entryChosen(QListWidgetItem* item);
    void goUp();
    void nameEdited(const QString& text);
    void typeChosen(int index);
    // The CSV choices shown while CSV is the type.
    void showTypeChoices();
    void updateButtons();
    // The chosen file's path: the name (with the type's extension when it has none)
    // in the folder, or the name itself when it is an absolute path.
    QByteArray chosenPath() const;
    void targetExamined(const QByteArray& path, const SaveTarget& target);
    void refuse(const QByteArray& path, const QString& reason);
    SaveFormat currentFormat() const;

    std::vector<SaveFormat> formats_;
    ShownBytes folder_;
    QByteArray askedFolder_;  // the folder whose entries are being read, or were last
    ShownBytes name_;
    Waiting waiting_ = Waiting::kNothing;
    bool activating_ = false;  // an entry is being activated, not clicked
    SaveChoice choice_;
    // One for each kind of question, made anew for each question: one held by a
    // share that does not answer is let go of, and holds back no later one.
    FileSystemQueries* folderQuery_ = nullptr;
    FileSystemQueries* targetQuery_ = nullptr;

    QLineEdit* folderEdit_ = nullptr;
    QToolButton* upButton_ = nullptr;
    QListWidget* entryList_ = nullptr;
    QLabel* folderState_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QCheckBox* bomBox_ = nullptr;
    QCheckBox* csvSafeBox_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tavrin
