#include "window/input/FileSystemQueries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QStringList>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tavrin {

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

void FileSystemQueries::ask(Question question) {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->running) {
            state_->waiting = std::move(question);
            return;
        }
        state_->running = true;
    }
    try {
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
                    return;
                }
                question = std::move(*state->waiting);
                state->waiting.reset();
            }
        }).detach();
    } catch (const std::system_error&) {
        const std::lock_guard lock(state_->mutex);
        state_->running = false;
    }
}

std::vector<QByteArray> ReadSubFolderNames(const QByteArray& folder, bool hidden,
                                           std::size_t limit) {
    std::vector<QByteArray> names;
    const int fd =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (names.size() < limit) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (!hidden && name.startsWith('.')) continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder =
                ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder) names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

DecodedPath FindDecodedPath(const QString& decoded) {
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
        for (const QByteArray& entry : ReadSubFolderNames(folder, true, std::size_t(-1))) {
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
