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

#include "lister/fs/EntryEnumeration.h"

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
    // question is dropped and false returned.
    bool ask(Question question);

    // The enumeration a question reads folders with, made on the query thread: the
    // real file system's, or the one of the factory set. Any thread.
    static std::unique_ptr<EntryEnumeration> MakeEnumeration();
    // Makes later MakeEnumeration calls use `factory` (an empty one: the real file
    // system again). For tests.
    using EnumerationFactory = std::function<std::unique_ptr<EntryEnumeration>()>;
    static void SetEnumerationFactory(EnumerationFactory factory);
    // How many query threads of every FileSystemQueries run now, those left to a
    // file system that does not answer included.
    static int RunningThreads();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// The names of the sub-folders (links to folders too) of `folder`, a path as the
// file system takes it ("" the current folder), read through `enumeration`, in its
// order; none when it cannot be read. Hidden names only when `hidden`. At most
// `limit` names.
std::vector<QByteArray> ReadSubFolderNames(EntryEnumeration& enumeration, const QByteArray& folder,
                                           bool hidden, std::size_t limit);

// The folder a dropped path stands for, examined through `enumeration`: the path
// itself for a folder (or a link to one); for a file, or anything else that is
// there but is no folder, the folder holding it. A path that cannot be examined
// stays as it is, so that List names it rather than listing its parent.
QByteArray FolderOfPath(EntryEnumeration& enumeration, const QByteArray& path);

// The path the toolkit's folder browser means by `decoded` (its text, where each
// byte that is not UTF-8 became U+FFFD): each name holding U+FFFD is looked up in
// its folder among the names that decode to it. `ambiguous` is set (and `bytes`
// holds the path up to and with the first such name as shown) when two names there
// decode alike; a name not found stays as decoded.
struct DecodedPath {
    QByteArray bytes;
    bool ambiguous = false;
};
DecodedPath FindDecodedPath(EntryEnumeration& enumeration, const QString& decoded);

}  // namespace tavrin
