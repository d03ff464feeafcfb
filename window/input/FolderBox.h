// The folder box: a one-line editor whose text is a folder path shown as the
// listing shows names (bytes that are not UTF-8 as U+FFFD, control and direction
// characters as marks) while the path's own bytes are kept: what the user does not
// edit keeps its bytes. It offers the folders listed last (Down or Alt+Down, or its
// arrow; with none yet, Alt+Down opens the folder browser), the list ending in
// "Clear Recent Folders"; it offers the sub-folders of the typed folder whose names
// start as typed, from the "/" on (Tab or Enter takes the one highlighted, Tab else
// the first; Enter without one highlighted lists), and opens the folder browser
// (browse). Folders are read on threads of their own (FileSystemQueries) through
// the lister's enumeration, one a folder: a folder that does not answer holds back
// no other.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <chrono>
#include <optional>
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
    // How many sub-folders are offered at most (more would not help).
    static constexpr std::size_t kMostCompletions = 2000;
    // How many folders are read for completion at once; one that does not answer
    // holds one of them.
    static constexpr int kCompletionThreads = 4;
    // How long a folder is read for completion; then the read gives up, and what
    // it found is not offered.
    static constexpr std::chrono::seconds kCompletionTime{30};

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
    // choosing one puts it in the box, and its last entry, "Clear Recent Folders",
    // empties it.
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
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The sub-folders asked for: of `folder` (as typed, up to and with its last
    // "/"), those whose names start with `prefix`.
    struct Completion {
        QByteArray folder;
        QByteArray prefix;
        bool operator==(const Completion&) const = default;
    };
    // An answer: its names sorted, and whether they are all that match.
    struct Known {
        Completion asked;
        std::vector<QByteArray> names;
        bool whole = false;
    };

    void followText();
    void askForCompletions();
    void followTyping();
    void takeCompletions(const Completion& asked, std::vector<QByteArray> names, bool whole);
    void offer(const Completion& wanted);
    // Puts the offered folder highlighted (or, with `orFirst`, the first offered)
    // in the box; false when none is offered.
    bool takeOffered(bool orFirst);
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
    std::optional<Completion> wanted_;                     // what the typing asks for now
    std::optional<Completion> asked_;                      // the newest question on its way
    std::optional<Known> known_;                           // the last answer for the folder typed
};
