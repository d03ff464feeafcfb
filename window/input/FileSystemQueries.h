// Questions to the file system asked on a thread of their own, so that a folder
// that never answers (a hung share) holds that thread, never the window. Answers
// come back on the GUI thread through the event loop.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin {

class FileSystemQueries : public QObject {
    Q_OBJECT
  public:
    // Run on the GUI thread once its question is answered.
    using Answer = std::function<void()>;
    // Run on the query thread: reads the file system, touches no widget, and
    // returns what the GUI thread does with the result (or nothing).
    using Question = std::function<Answer()>;

    explicit FileSystemQueries(QObject* parent = nullptr);
    // Answers still to come are dropped; a question still running is left to end on
    // its own thread (never waited for).
    ~FileSystemQueries() override;

    // One question runs at a time; one asked meanwhile waits, and a newer one
    // replaces it. A question that never returns holds back those after it: the
    // window goes on without their answers. When no thread can be started the
    // question is dropped.
    void ask(Question question);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// The names of the sub-folders (links to folders too) of `folder`, a path as the
// file system takes it, not sorted; none when it cannot be read. Hidden names only
// when `hidden`. At most `limit` names.
std::vector<QByteArray> ReadSubFolderNames(const QByteArray& folder, bool hidden,
                                           std::size_t limit);

// The path the toolkit's folder browser means by `decoded` (its text, where each
// byte that is not UTF-8 became U+FFFD): each name holding U+FFFD is looked up in
// its folder among the names that decode to it. `ambiguous` is set (and `bytes`
// holds the path up to and with the first such name as shown) when two names there
// decode alike; a name not found stays as decoded.
struct DecodedPath {
    QByteArray bytes;
    bool ambiguous = false;
};
DecodedPath FindDecodedPath(const QString& decoded);

}  // namespace tavrin
