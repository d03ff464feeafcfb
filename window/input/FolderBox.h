// The folder box: a one-line editor whose text is a folder path shown as the
// listing shows names (bytes that are not UTF-8 as U+FFFD, control and direction
// characters as marks) while the path's own bytes are kept: what the user does not
// edit keeps its bytes. It offers the folders listed last (Down or Alt+Down, or its
// arrow; with none yet, Alt+Down asks for the folder browser) and completes folder
// names while typing, reading folders on a thread of its own.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <functional>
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
    // `folder` was listed: it goes first.
    void noteListed(const QByteArray& folder);
    // Opens the list of recent folders under the box (nothing when there is none);
    // choosing one puts it in the box.
    void showRecentFolders();

    // Reads the names of a folder's sub-folders for the completion; called on the
    // query thread. Replaceable for tests; an empty reader brings the real one back.
    using SubFolderReader = std::function<std::vector<QByteArray>(const QByteArray& folder)>;
    static void SetSubFolderReader(SubFolderReader reader);

  signals:
    // Alt+Down while no folder was listed yet: the browser is wanted.
    void browseRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void followText(const QString& text);
    void askForCompletions();
    void takeCompletions(const QByteArray& typedParent, const std::vector<QByteArray>& names);
    void updateRecentAction();
    void hideNeedlessCompletions();

    tavrin::ShownBytes shown_;
    std::vector<QByteArray> recent_;
    QAction* recentAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QCompleter* completer_ = nullptr;
    QStandardItemModel* completions_ = nullptr;
    tavrin::FileSystemQueries* queries_ = nullptr;
    QByteArray askedParent_;  // the folder whose sub-folders were asked for last
    bool hasAsked_ = false;
};

// `path` with a leading "~" or "~/" made the home folder; anything else unchanged.
QByteArray ExpandHome(const QByteArray& path);
