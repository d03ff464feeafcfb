// Folders dropped from a file manager: the local paths a drop names (its
// text/uri-list, percent-decoded straight to bytes, so that a name that is not UTF-8
// keeps its bytes), and the folder the first of them stands for (a file's: the
// folder holding it), found off the GUI thread through FileSystemQueries: a drop
// from a share that never answers holds that one query thread, never the window,
// and leaves no thread or timer of its own behind.
#pragma once

#include <QByteArray>
#include <QObject>
#include <optional>

class QMimeData;
class QWidget;

namespace tavrin {

class FileSystemQueries;

class FolderDrops final : public QObject {
    Q_OBJECT
  public:
    explicit FolderDrops(QObject* parent = nullptr);

    // The first local file or folder a drag or drop names, as bytes; none when it
    // names nothing local (a URI of another host is not local). Nothing is
    // examined: drag events come many a second.
    static std::optional<QByteArray> DroppedPath(const QMimeData* data);

    // Takes the drags and drops of local files and folders onto `target` (its
    // children's too, where they take no drops of their own); other drops (text)
    // are left to it.
    void watch(QWidget* target);

    // Takes a dropped path: its folder is found on the query thread and
    // folderFound() tells it. Only the last drop's answer is told; while one waits
    // on a file system that does not answer, later drops wait behind it. With no
    // thread to be had, the path as dropped is told at once.
    void take(const QByteArray& path);

  signals:
    void folderFound(const QByteArray& folder);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FileSystemQueries* queries_;
    unsigned drops_ = 0;  // drops taken; only the last one's answer counts
};

}  // namespace tavrin
