#include "window/input/FileSystemQueries.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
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

// Shared by the GUI side and the query threads; a thread may outlive the object.
struct FileSystemQueries::State {
    // A lane with a question running (lanes running nothing are not kept).
    struct Lane {
        std::stop_source stop;  // the running question's
        std::optional<Question> waiting;
    };
    struct Queued {
        QByteArray lane;
        Question question;
    };

    std::mutex mutex;
    FileSystemQueries* owner = nullptr;  // null once the object is gone
    int mostThreads = 1;
    int threads = 0;
    std::map<QByteArray, Lane> lanes;
    std::optional<Queued> queued;  // of a lane running nothing, waiting for a thread

    // Runs questions on the calling (query) thread: `question` of `lane`, then what
    // waits in its lane, then the queued one, until none is left.
    static void Run(const std::shared_ptr<State>& state, QByteArray lane, Question question,
                    std::stop_token stop);
};

void FileSystemQueries::State::Run(const std::shared_ptr<State>& state, QByteArray lane,
                                   Question question, std::stop_token stop) {
    for (;;) {
        Answer answer;
        try {
            answer = question(stop);
        } catch (...) {
            answer = nullptr;  // no answer; the window goes on
        }
        question = nullptr;  // what it holds goes here, not under the lock
        const std::lock_guard lock(state->mutex);
        // Posted while the owner is known to live (its destructor takes the lock);
        // the event loop drops it if the owner goes before it runs.
        if (state->owner && answer)
            QMetaObject::invokeMethod(state->owner, std::move(answer), Qt::QueuedConnection);
        const auto here = state->lanes.find(lane);
        if (here != state->lanes.end() && here->second.waiting) {
            question = std::move(*here->second.waiting);
            here->second.waiting.reset();
            here->second.stop = std::stop_source();
            stop = here->second.stop.get_token();
            continue;
        }
        if (here != state->lanes.end()) state->lanes.erase(here);
        if (state->queued) {
            // Its lane runs nothing: a question of a running lane waits in the lane.
            lane = std::move(state->queued->lane);
            question = std::move(state->queued->question);
            state->queued.reset();
            stop = state->lanes[lane].stop.get_token();
            continue;
        }
        --state->threads;
        --runningThreads;
        return;
    }
}

FileSystemQueries::FileSystemQueries(QObject* parent, int threads)
    : QObject(parent), state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->mostThreads = std::max(1, threads);
}

FileSystemQueries::~FileSystemQueries() {
    const std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
    state_->queued.reset();
    for (auto& [lane, running] : state_->lanes) {
        running.waiting.reset();
        running.stop.request_stop();
    }
}

bool FileSystemQueries::ask(Question question, const QByteArray& lane) {
    const std::lock_guard lock(state_->mutex);
    if (const auto running = state_->lanes.find(lane); running != state_->lanes.end()) {
        running->second.waiting = std::move(question);
        running->second.stop.request_stop();
        return true;
    }
    if (state_->threads >= state_->mostThreads) {
        state_->queued = State::Queued{lane, std::move(question)};
        return true;
    }
    // Started under the lock: the thread takes it only once its question is done.
    const auto [added, inserted] = state_->lanes.try_emplace(lane);
    try {
        std::thread(&State::Run, state_, lane, std::move(question), added->second.stop.get_token())
            .detach();
    } catch (const std::system_error&) {
        state_->lanes.erase(added);
        return false;
    }
    ++state_->threads;
    ++runningThreads;
    return true;
}

SubFolderNames MatchSubFolderNames(EntryEnumeration& enumeration, const QByteArray& folder,
                                   const SubFolderMatch& match) {
    constexpr unsigned kEntriesBetweenLooks = 64;  // at the clock
    SubFolderNames found;
    const auto pastDeadline = [&] { return std::chrono::steady_clock::now() > match.deadline; };
    const auto givenUp = [&] { return match.stop.stop_requested() || pastDeadline(); };
    FolderIdentity identity;
    const HandleGuard handle(
        enumeration, enumeration.openFolder(
                         EntryEnumeration::kCurrentFolder,
                         folder.isEmpty() ? std::string(".") : folder.toStdString(), identity));
    if (givenUp()) {
        found.end = SubFolderNames::End::kGivenUp;
        return found;
    }
    if (handle.get() < 0) return found;
    if (enumeration.start(handle.get(), EntryDetails::kKindOnly, match.hidden) == 0) {
        const std::string_view prefix(match.prefix.constData(), std::size_t(match.prefix.size()));
        FolderEntry entry;
        int error = 0;
        unsigned entries = 0;
        for (;;) {
            if (found.names.size() >= match.limit) break;
            if (match.stop.stop_requested() ||
                (++entries % kEntriesBetweenLooks == 0 && pastDeadline())) {
                found.end = SubFolderNames::End::kGivenUp;
                break;
            }
            if (!enumeration.next(entry, error)) {
                if (error == 0) found.end = SubFolderNames::End::kWhole;
                break;
            }
            if (!entry.name.starts_with(prefix)) continue;
            if (!match.hidden && entry.name.starts_with('.')) continue;
            if (entry.isFolder()) found.names.push_back(QByteArray::fromStdString(entry.name));
        }
    }
    enumeration.close();
    if (found.end != SubFolderNames::End::kGivenUp && givenUp())
        found.end = SubFolderNames::End::kGivenUp;
    return found;
}

std::vector<QByteArray> ReadSubFolderNames(EntryEnumeration& enumeration, const QByteArray& folder,
                                           bool hidden, std::size_t limit) {
    SubFolderMatch all;
    all.hidden = hidden;
    all.limit = limit;
    return MatchSubFolderNames(enumeration, folder, all).names;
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
