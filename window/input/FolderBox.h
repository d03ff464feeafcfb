// The folder box: a one-line editor whose text is a folder path shown as the
// listing shows names (bytes that are not UTF-8 as U+FFFD, control and direction
// characters as marks) while the path's own bytes are kept: what the user does not
// edit keeps its bytes. It offers the folders listed last (Down or Alt+Down, or its
// arrow; with none yet, Alt+Down opens the folder browser), completes folder names
// while typing, and opens the folder browser (browse), reading folders on threads
// of their own (FileSystemQueries) through the lister's enumeration.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <vector>

#include "window/model/ShownBytes.h"

class QAction;
class QCompleter;
class QMenu;
class QStandardItemModel;

namespace tavrin {
class FileSystemQueries;
}

class FolderBox : public QLineEdit {
    Q_OBJECT
  public:
    // How many listed folders are offered.
    static constexpr std::size_t kRecentFolders = 10;

    explicit FolderBox(QWidget* parent = nullptr);
    ~FolderBox() override;

    // The path's bytes, as the file system gets them (typed text as UTF-8).
    QByteArray folderBytes() const { return shown_.bytes(); }
    // Shows `bytes` in the box and keeps them.
    void setFolderBytes(const QByteArray& bytes);

    // The folders listed last, newest first.
    const std::vector<QByteArray>& recentFolders() const { return recent_; }
    // Replaces them (empty and repeated paths are left out; at most kRecentFolders).
    void setRecentFolders(const std::vector<QByteArray>& folders);
    // `folder` was listed: it goes first (and folderListed says so).
    void noteListed(const QByteArray& folder);
    // Empties the list (and recentFoldersCleared says so).
    void clearRecentFolders();
    // Opens the list of recent folders under the box (nothing when there is none);
    // choosing one puts it in the box.
    void showRecentFolders();

    // Opens the folder browser (ChooseFolder) at the box's folder; the folder chosen
    // goes into the box. The browser knows paths as text only: a chosen name that
    // holds a byte that is not UTF-8 is looked up among its folder's names off the
    // GUI thread, and when two names there look alike a box says so.
    void browse();

  signals:
    // The list changed by the user's doing, to be remembered (the settings save it):
    // `folder` was listed and went first, or the list was emptied. Not for lists set
    // by setRecentFolders.
    void folderListed(const QByteArray& folder);
    void recentFoldersCleared();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void followText(const QString& text);
    void askForCompletions();
    void takeCompletions(const QByteArray& typedParent, const std::vector<QByteArray>& names);
    void updateRecentAction();
    void hideNeedlessCompletions();
    void takeChosenFolder(const QByteArray& bytes, bool ambiguous);

    tavrin::ShownBytes shown_;
    std::vector<QByteArray> recent_;
    QAction* recentAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QCompleter* completer_ = nullptr;
    QStandardItemModel* completions_ = nullptr;
    tavrin::FileSystemQueries* queries_ = nullptr;         // the completion's
    tavrin::FileSystemQueries* browserQueries_ = nullptr;  // the browser's folder
    QByteArray askedParent_;  // the folder whose sub-folders were asked for last
    bool hasAsked_ = false;
};

// `path` with a leading "~" or "~/" made the home folder; anything else unchanged.
QByteArray ExpandHome(const QByteArray& path);
