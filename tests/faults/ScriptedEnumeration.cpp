/*
 * Plays a folder tree from memory, built once from a text description, and records each breach of
 * the calling rules it checks instead of stopping. Folders live in one vector and refer to each
 * other by index; handles map to those indexes, so several handles can lead to one folder. Opening
 * returns a handle or a negative errno, while starting a read returns 0 or a positive errno. One
 * read state is shared by the whole object, so each start needs its close before the next start.
 */
#include "tests/faults/ScriptedEnumeration.h"

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <stdexcept>

namespace tavrin::faults {
namespace {

std::pair<std::string, std::string> SplitParent(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {"", std::string(path)};
    return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

}  // namespace

ScriptedEnumeration::ScriptedEnumeration(std::string_view description) {
    // The root is always index 0 with an empty path and no parent, which lets entries without a
    // slash find their parent.
    folders_.push_back({"", -1, {}});
    std::vector<std::pair<std::string, std::string>> links;  // entry path, target path
    std::istringstream in{std::string(description)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, path;
        if (!(words >> kind) || kind[0] == '#') continue;
        words >> path;
        const auto [parentPath, name] = SplitParent(path);
        const int parent = folderAt(parentPath);
        // A folder must be described before anything inside it.
        if (parent < 0) throw std::invalid_argument("no folder for: " + line);
        if (kind == "d") {
            const int index = addFolder(path);
            // Indexes are used rather than references because addFolder may move the vector's
            // elements.
            folders_[index].parent = parent;
            folders_[parent].items.push_back({name, true, index, 4096});
        } else if (kind == "f") {
            std::int64_t size = 0;
            words >> size;
            folders_[parent].items.push_back({name, false, -1, size});
        } else if (kind == "l") {
            std::string target;
            words >> target;
            if (target == ".") target.clear();
            folders_[parent].items.push_back({name, true, -1, 4096});
            // Targets are looked up after the last line, so a link may point to a folder described
            // further down.
            links.emplace_back(path, target);
        } else {
            throw std::invalid_argument("unknown line: " + line);
        }
    }
    for (const auto& [path, target] : links) {
        const auto [parentPath, name] = SplitParent(path);
        const int index = folderAt(target);
        if (index < 0) throw std::invalid_argument("link to no folder: " + path);
        for (Item& item : folders_[folderAt(parentPath)].items) {
            if (item.name == name) item.target = index;
        }
    }
}

int ScriptedEnumeration::folderAt(std::string_view path) const {
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        if (folders_[i].path == path) return static_cast<int>(i);
    }
    return -1;
}

int ScriptedEnumeration::addFolder(std::string_view path) {
    folders_.push_back({std::string(path), -1, {}});
    return static_cast<int>(folders_.size() - 1);
}

int ScriptedEnumeration::openIndex(int index, FolderIdentity& identity) {
    // A scripted error comes before the handle limit and uses up no handle.
    if (const auto it = openErrors_.find(folders_[index].path); it != openErrors_.end()) {
        return -it->second;
    }
    if (static_cast<int>(handles_.size()) >= handleLimit_) return -EMFILE;
    // Numbers are not reused after a close, so a stale handle is noticed instead of reaching
    // another folder.
    const int handle = nextHandle_++;
    handles_[handle] = index;
    peak_ = std::max(peak_, static_cast<int>(handles_.size()));
    // The identity depends on the index alone: a folder reached directly and through a link gets
    // the same one, which is what makes a loop recognizable.
    identity = {7, static_cast<std::uint64_t>(index) + 1};
    return handle;
}

int ScriptedEnumeration::openFolder(int parent, const std::string& name, FolderIdentity& identity) {
    if (parent == kCurrentFolder) {
        if (name != kRoot) return -ENOENT;
        return openIndex(0, identity);
    }
    const auto it = handles_.find(parent);
    if (it == handles_.end()) {
        misuses_.push_back("openFolder on a handle that is not open: " + name);
        return -EBADF;
    }
    for (const Item& item : folders_[it->second].items) {
        if (item.name != name) continue;
        if (!item.folder) return -ENOTDIR;
        // A link opens its target's own index. With a link a/l to b, openParent on the result
        // therefore gives the root, not a.
        return openIndex(item.target, identity);
    }
    return -ENOENT;
}

int ScriptedEnumeration::openParent(int child, FolderIdentity& identity) {
    const auto it = handles_.find(child);
    if (it == handles_.end()) {
        misuses_.push_back("openParent on a handle that is not open");
        return -EBADF;
    }
    if (openParentFails_) return -EACCES;
    const int parent = folders_[it->second].parent;
    if (parent < 0) return -EACCES;  // above the fake root
    return openIndex(parent, identity);
}

void ScriptedEnumeration::closeFolder(int handle) {
    if (handles_.erase(handle) == 0) {
        misuses_.push_back("closeFolder of a handle that is not open: " + std::to_string(handle));
    }
}

int ScriptedEnumeration::start(int handle, EntryDetails, bool) {
    if (reading_) misuses_.push_back("start while another read runs");
    // Set even when the start then fails, so a failed start needs its close too. With readFolder_
    // at -1, next gives no entries meanwhile.
    reading_ = true;
    readPosition_ = 0;
    readFailed_ = false;
    const auto it = handles_.find(handle);
    if (it == handles_.end()) {
        misuses_.push_back("start on a handle that is not open");
        readFolder_ = -1;
        return EBADF;
    }
    readFolder_ = it->second;
    if (const auto e = startErrors_.find(folders_[readFolder_].path); e != startErrors_.end()) {
        readFolder_ = -1;
        return e->second;
    }
    return 0;
}

// False with error 0 means that there is nothing more to give; false with another value is a
// scripted failure.
bool ScriptedEnumeration::next(FolderEntry& entry, int& error) {
    error = 0;
    if (!reading_) {
        misuses_.push_back("next without start");
        return false;
    }
    if (readFolder_ < 0 || readFailed_) return false;
    const Folder& folder = folders_[readFolder_];
    if (const auto e = nextErrors_.find(folder.path);
        e != nextErrors_.end() && readPosition_ >= e->second.after) {
        // The error is given once; later calls return false with error 0.
        readFailed_ = true;
        error = e->second.error;
        return false;
    }
    if (readPosition_ >= folder.items.size()) return false;
    const Item& item = folder.items[readPosition_++];
    entry.name = item.name;
    entry.attributes = item.folder ? kFolderAttribute : 0;
    entry.size = item.size;
    // A fixed time keeps the results the same from run to run.
    entry.lastWrite = LocalTime{2012, 5, 4, 9, 7};
    return true;
}

void ScriptedEnumeration::close() {
    if (!reading_) misuses_.push_back("close without start");
    reading_ = false;
    // The position is left alone here because start resets it.
    readFolder_ = -1;
}

}  // namespace tavrin::faults
