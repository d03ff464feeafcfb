/*
 * A save combines three sources: the keys already in the file, the window's snapshot, which wins
 * where both have a key, and the folder list merged from both sides. The helpers turn that list
 * into numbered keys and back, and the result is written only when its bytes differ from a file
 * that was read whole. An outcome with saved unset tells the caller to keep its folder changes for
 * the next attempt.
 */
#include "window/settings/SettingsSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "window/settings/SettingsFile.h"

namespace tavrin {
namespace {

// The closing slash keeps a key that merely starts with the same word from being erased with the
// array.
constexpr char kRecentPrefix[] = "recentFolders/";

// Another process saving the same file is waited for this long.
constexpr std::chrono::seconds kLockPatience{2};

bool contains(const std::vector<QByteArray>& list, const QByteArray& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void addOnce(std::vector<QByteArray>& list, const QByteArray& item) {
    if (!item.isEmpty() && !contains(list, item)) list.push_back(item);
}

QString recentKey(std::size_t index) { return QStringLiteral("recentFolders/%1/path").arg(index); }

}  // namespace

// A later clear replaces what came before it. Otherwise an earlier clear stays in force: cleared
// with A, followed by B, gives cleared with A and B.
void RecentChanges::add(const RecentChanges& later) {
    if (later.cleared) {
        *this = later;
        return;
    }
    for (const QByteArray& folder : later.listed) listed.push_back(folder);
}

std::optional<QByteArray> ReadFolderValue(const QByteArray& written) {
    const QVariant value = DecodeSettingsValue(written);
    QByteArray bytes;
    if (value.typeId() == QMetaType::QByteArray) {
        bytes = value.toByteArray();
    } else if (value.typeId() == QMetaType::QString) {
        bytes = value.toString().toUtf8();
    } else {
        // Text with a comma outside quotes decodes to a string list and so ends here too.
        return std::nullopt;
    }
    if (bytes.size() > kMostFolderBytes || bytes.contains('\0')) return std::nullopt;
    return bytes;
}

std::vector<QByteArray> ReadRecentFolders(const SettingsText& values, std::size_t most) {
    std::vector<QByteArray> folders;
    const auto size = values.find(QStringLiteral("recentFolders/size"));
    if (size == values.end()) return folders;
    bool ok = false;
    const int count = DecodeSettingsValue(size->second).toString().toInt(&ok);
    // Ruling out negative counts here matters for the cast below, which would turn -1 into a huge
    // index.
    if (!ok || count <= 0) return folders;
    // The indices the list can hold, whatever number the file claims.
    const std::size_t last = std::min(std::size_t(count), most);
    for (std::size_t i = 1; i <= last; ++i) {
        const auto entry = values.find(recentKey(i));
        // A gap does not end the list: with size 3 and no entry 2, folders 1 and 3 are still read.
        if (entry == values.end()) continue;
        if (const std::optional<QByteArray> folder = ReadFolderValue(entry->second))
            addOnce(folders, *folder);
    }
    return folders;
}

void WriteRecentFolders(const std::vector<QByteArray>& folders, SettingsText& values) {
    const QString prefix = QString::fromLatin1(kRecentPrefix);
    // The map is sorted, so the keys with this prefix lie side by side. They are erased first
    // because a shorter new list would otherwise leave the old higher indices behind.
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.startsWith(prefix);)
        it = values.erase(it);
    for (std::size_t i = 0; i < folders.size(); ++i)
        values[recentKey(i + 1)] = EncodeSettingsValue(folders[i]);
    values[QStringLiteral("recentFolders/size")] = EncodeSettingsValue(int(folders.size()));
}

std::vector<QByteArray> MergeRecentFolders(const std::vector<QByteArray>& ours,
                                           const std::vector<QByteArray>& file,
                                           const RecentChanges& changes, std::size_t most) {
    std::vector<QByteArray> merged;
    for (const QByteArray& folder : ours) {
        // With ours A, B and file B, C, the result is B, C if A was not listed since, as its
        // absence from the file means it was removed there. If A was listed since, the result is
        // A, B, C.
        if (changes.cleared || contains(file, folder) || contains(changes.listed, folder))
            addOnce(merged, folder);
    }
    if (!changes.cleared) {
        for (const QByteArray& folder : file) addOnce(merged, folder);
    }
    // Cut from the end, so folders known only from the file go before this window's own.
    if (merged.size() > most) merged.resize(most);
    return merged;
}

// The folder changes come from `changes`, not from snapshot.changes, which lacks those of earlier
// saves that failed.
SaveOutcome SaveSettings(const QString& path, const SettingsSnapshot& snapshot,
                         const RecentChanges& changes, std::size_t mostRecent) {
    SaveOutcome outcome;
    const QByteArray local = QFile::encodeName(path);
    // Made before the lock is taken, because the lock file lies in the same folder.
    QDir().mkpath(QFileInfo(path).path());
    const SettingsLock lock(local + ".lock", kLockPatience);
    const QString notSaved = QStringLiteral("; the settings are not saved");

    std::optional<SettingsTarget> target = FindSettingsTarget(local, outcome.problem);
    if (!target) {
        outcome.problem += notSaved;
        return outcome;
    }
    // Read again under the lock: what other windows saved meanwhile is kept.
    SettingsText kept;
    std::vector<QByteArray> theirs;
    QByteArray before;
    QString notWhole;
    if (target->exists) {
        const SettingsFileRead read = ReadSettingsFile(target->path());
        if (read.outcome == SettingsFileRead::Outcome::kFailed) {
            outcome.problem = QStringLiteral("cannot read %1 (%2)")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(read.error))) +
                              notSaved;
            return outcome;
        }
        const ParsedSettings parsed = ParseSettingsText(read.bytes);
        if (read.tooLarge)
            notWhole = QStringLiteral("it is larger than %1 KiB").arg(kMostSettingsBytes >> 10);
        else if (parsed.hasNul)
            notWhole = QStringLiteral("it is not text");
        else if (parsed.badLine > 0)
            notWhole = QStringLiteral("line %1 is not a setting").arg(parsed.badLine);
        // Of a file not read whole nothing is kept but in its copy.
        if (notWhole.isEmpty()) {
            kept = parsed.values;
            theirs = ReadRecentFolders(kept, mostRecent);
            before = read.bytes;
        }
    }
    for (const auto& [key, value] : snapshot.values) kept[key] = value;
    std::vector<QByteArray> recent =
        MergeRecentFolders(snapshot.recent, theirs, changes, mostRecent);
    // Runs after the merge has used the file's list, since it replaces those keys in `kept`.
    WriteRecentFolders(recent, kept);
    QByteArray bytes = SettingsTextBytes(kept);
    // Never more than is read back: other keys go first, then the oldest folders.
    if (std::size_t(bytes.size()) > kMostSettingsBytes) {
        kept = snapshot.values;
        // The first round drops the other keys but no folder; each further round writes one folder
        // less. The size test judges the bytes just made, not the list already shortened for the
        // next round. With no folder left the loop ends whatever the size, as pop_back on an empty
        // vector is undefined.
        do {
            WriteRecentFolders(recent, kept);
            bytes = SettingsTextBytes(kept);
            if (recent.empty()) break;
            recent.pop_back();
        } while (std::size_t(bytes.size()) > kMostSettingsBytes);
    }
    // Equal bytes count as saved without a write, so the caller can let go of its folder changes.
    if (target->exists && notWhole.isEmpty() && bytes == before) {
        outcome.saved = true;
        return outcome;
    }
    const bool keepOld = target->exists && !notWhole.isEmpty();
    if (!ReplaceSettingsFile(*target, bytes, keepOld, outcome.problem)) return outcome;
    outcome.saved = true;
    // Here a problem is reported although saved is set, so a caller has to look at the two
    // separately.
    if (keepOld) {
        const QString file = QFile::decodeName(target->path());
        outcome.problem = QStringLiteral(
                              "%1 could not be read whole (%2); it is kept as %3.bak and the "
                              "settings are saved anew")
                              .arg(file, notWhole, file);
    }
    return outcome;
}

}  // namespace tavrin
