#include "window/input/FileSystemQueries.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tavrin {
namespace {

std::atomic<int> runningThreads{0};

// Set on the GUI thread, read on query threads (a test's hung question may still
// run while the next test sets its own).
struct Factory {
    std::mutex mutex;
    FileSystemQueries::EnumerationFactory make;
};

Factory& factory() {
    // Never destroyed: a query thread held by the kernel may outlive the statics.
    static Factory* const installed = new Factory;
    return *installed;
}

}  // namespace

std::unique_ptr<EntryEnumeration> FileSystemQueries::MakeEnumeration() {
    FileSystemQueries::EnumerationFactory make;
    {
        const std::lock_guard lock(factory().mutex);
        make = factory().make;
    }
    if (make) return make();
    return std::make_unique<PosixEnumeration>();
}

void FileSystemQueries::SetEnumerationFactory(EnumerationFactory factory) {
    const std::lock_guard lock(tavrin::factory().mutex);
    tavrin::factory().make = std::move(factory);
}

int FileSystemQueries::RunningThreads() { return runningThreads.load(); }

// Shared by the GUI side and the query thread; the thread may outlive the object.
struct FileSystemQueries::State {
    std::mutex mutex;
    FileSystemQueries* owner = nullptr;  // null once the object is gone
    bool running = false;
    std::optional<Question> waiting;
};

FileSystemQueries::FileSystemQueries(QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
    state_->owner = this;
}

FileSystemQueries::~FileSystemQueries() {
    const std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
    state_->waiting.reset();
}

bool FileSystemQueries::ask(Question question) {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->running) {
            state_->waiting = std::move(question);
            return true;
        }
        state_->running = true;
    }
    try {
        ++runningThreads;
        std::thread([state = state_, question = std::move(question)]() mutable {
            for (;;) {
                Answer answer;
                try {
                    answer = question();
                } catch (...) {
                    answer = nullptr;  // no answer; the window goes on
                }
                const std::lock_guard lock(state->mutex);
                // Posted while the owner is known to live (its destructor takes the
                // lock); the event loop drops it if the owner goes before it runs.
                if (state->owner && answer)
                    QMetaObject::invokeMethod(state->owner, std::move(answer),
                                              Qt::QueuedConnection);
                if (!state->waiting) {
                    state->running = false;
                    --runningThreads;
                    return;
                }
                question = std::move(*state->waiting);
                state->waiting.reset();
            }
        }).detach();
    } catch (const std::system_error&) {
        --runningThreads;
        const std::lock_guard lock(state_->mutex);
        state_->running = false;
        return false;
    }
    return true;
}

std::vector<QByteArray> ReadSubFolderNames(EntryEnumeration& enumeration, const QByteArray& folder,
                                           bool hidden, std::size_t limit) {
    std::vector<QByteArray> names;
    FolderIdentity identity;
    const HandleGuard handle(
        enumeration, enumeration.openFolder(
                         EntryEnumeration::kCurrentFolder,
                         folder.isEmpty() ? std::string(".") : folder.toStdString(), identity));
    if (handle.get() < 0) return names;
    if (enumeration.start(handle.get(), EntryDetails::kKindOnly, hidden) == 0) {
        FolderEntry entry;
        int error = 0;
        while (names.size() < limit && enumeration.next(entry, error)) {
            if (entry.isFolder()) names.push_back(QByteArray::fromStdString(entry.name));
        }
    }
    enumeration.close();
    return names;
}

QByteArray FolderOfPath(EntryEnumeration& enumeration, const QByteArray& path) {
    FolderIdentity identity;
    const HandleGuard handle(enumeration, enumeration.openFolder(EntryEnumeration::kCurrentFolder,
                                                                 path.toStdString(), identity));
    if (handle.get() != -ENOTDIR) return path;
    const qsizetype slash = path.lastIndexOf('/', path.endsWith('/') ? -2 : -1);
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

DecodedPath FindDecodedPath(EntryEnumeration& enumeration, const QString& decoded) {
    DecodedPath found;
    if (!decoded.contains(QChar::ReplacementCharacter)) {
        found.bytes = decoded.toUtf8();
        return found;
    }
    const QStringList names = decoded.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) found.bytes += '/';
        const QString& name = names[i];
        if (!name.contains(QChar::ReplacementCharacter)) {
            found.bytes += name.toUtf8();
            continue;
        }
        const QByteArray folder = found.bytes.isEmpty() ? QByteArray(".") : found.bytes;
        std::vector<QByteArray> matches;
        for (const QByteArray& entry :
             ReadSubFolderNames(enumeration, folder, true, std::size_t(-1))) {
            if (QString::fromUtf8(entry) == name) matches.push_back(entry);
        }
        if (matches.size() > 1) {
            found.bytes += name.toUtf8();
            found.ambiguous = true;
            return found;
        }
        found.bytes += matches.empty() ? name.toUtf8() : matches.front();
    }
    return found;
}

}  // namespace tavrin
