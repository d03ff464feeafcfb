// Questions to the file system asked on threads of their own, so that a folder
// that never answers (a hung share) holds a thread, never the window nor the
// questions about other folders. Answers come back on the GUI thread through the
// event loop.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "lister/fs/EntryEnumeration.h"

namespace tavrin {

class FileSystemQueries : public QObject {
    Q_OBJECT
  public:
    // Run on the GUI thread once its question is answered.
    using Answer = std::function<void()>;
    // Run on a query thread: reads the file system, touches no widget, and returns
    // what the GUI thread does with the result (or nothing). `stop` is requested
    // once the answer is no longer wanted (a newer question came for its lane, or
    // the object is gone): a long read looks at it between entries and gives up.
    using Question = std::function<Answer(const std::stop_token& stop)>;

    // At most `threads` (at least one) questions run at once.
    explicit FileSystemQueries(QObject* parent = nullptr, int threads = 1);
    // Answers still to come are dropped; questions still running are asked to stop
    // and left to end on their own threads (never waited for).
    ~FileSystemQueries() override;

    // Asks `question` in `lane` (what it is about, such as the folder it reads).
    // Of one lane one question runs at a time: one asked meanwhile waits, replacing
    // an older waiting one, and the running one is asked to stop. A question of
    // another lane starts at once on a thread of its own while fewer than `threads`
    // run; otherwise it waits for the first thread to end, replacing any other
    // question that waits so. A question that never returns holds its thread and
    // its lane, never the other lanes while threads are left. When no thread can be
    // started, the question is dropped and false returned.
    bool ask(Question question, const QByteArray& lane = {});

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

// Which sub-folder names a read gives, and when it gives up.
struct SubFolderMatch {
    QByteArray prefix;      // names that start with it
    bool hidden = false;    // names starting with "." too
    std::size_t limit = 0;  // at most this many names
    std::stop_token stop;   // looked at between entries, as is the deadline
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// What a read of sub-folder names found.
struct SubFolderNames {
    enum class End {
        kWhole,   // every entry was read: these are all the names that match
        kPart,    // the limit was reached, or the folder could not be (wholly) read
        kGivenUp  // stopped, or past the deadline: the names are not to be offered
    };
    std::vector<QByteArray> names;  // in the file system's order
    End end = End::kPart;
};

// The names of the sub-folders (links to folders too) of `folder`, a path as the
// file system takes it ("" the current folder), read through `enumeration`, that
// `match` asks for; the matching is done while reading, so that those typed are
// found however many other entries come first.
SubFolderNames MatchSubFolderNames(EntryEnumeration& enumeration, const QByteArray& folder,
                                   const SubFolderMatch& match);

// The names of the sub-folders of `folder`, in the file system's order; none when it
// cannot be read. Hidden names only when `hidden`. At most `limit` names.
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
