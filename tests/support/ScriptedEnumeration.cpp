#include "tests/support/ScriptedEnumeration.h"

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/ScriptedEntryDetails.h"

namespace tavrin::test {
namespace {

// The identity of the folder "elsewhere" that parentsLeadElsewhere leads to.
constexpr std::uint64_t kElsewhere = 999999;

}  // namespace

ScriptedEnumeration::ScriptedEnumeration(std::shared_ptr<Shared> shared, bool worker)
    : shared_(std::move(shared)), worker_(worker) {}

ScriptedEnumeration::ScriptedEnumeration(std::string_view description)
    : shared_(std::make_shared<Shared>()) {
    std::vector<Folder>& folders = shared_->folders;
    folders.push_back({"", -1, {}});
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
        if (parent < 0) throw std::invalid_argument("no folder for: " + line);
        if (kind == "d") {
            const int index = addFolder(path);
            folders[index].parent = parent;
            folders[parent].items.push_back({name, true, index, 4096});
        } else if (kind == "f") {
            std::int64_t size = 0;
            words >> size;
            folders[parent].items.push_back({name, false, -1, size});
        } else if (kind == "l") {
            std::string target;
            words >> target;
            if (target == ".") target.clear();
            folders[parent].items.push_back({name, true, -1, 4096, true});
            links.emplace_back(path, target);
        } else {
            throw std::invalid_argument("unknown line: " + line);
        }
    }
    for (const auto& [path, target] : links) {
        const auto [parentPath, name] = SplitParent(path);
        const int index = folderAt(target);
        if (index < 0) throw std::invalid_argument("link to no folder: " + path);
        for (Item& item : folders[folderAt(parentPath)].items) {
            if (item.name == name) item.target = index;
        }
    }
}

void ScriptedEnumeration::failOpen(std::string_view folder, int error) {
    std::lock_guard lock(shared_->mutex);
    shared_->openErrors[std::string(folder)] = error;
}
void ScriptedEnumeration::failStart(std::string_view folder, int error) {
    std::lock_guard lock(shared_->mutex);
    shared_->startErrors[std::string(folder)] = error;
}
void ScriptedEnumeration::failNextAfter(std::string_view folder, std::size_t entries, int error) {
    std::lock_guard lock(shared_->mutex);
    shared_->nextErrors[std::string(folder)] = {entries, error};
}
void ScriptedEnumeration::slowDown(std::chrono::microseconds delay) {
    std::lock_guard lock(shared_->mutex);
    shared_->delay = delay;
}
int ScriptedEnumeration::peakInFlight() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->peakInFlight;
}

void ScriptedEnumeration::holdOpens() {
    std::lock_guard lock(shared_->mutex);
    shared_->holding = true;
}

void ScriptedEnumeration::holdOpensOf(std::string_view folder) {
    std::lock_guard lock(shared_->mutex);
    shared_->heldFolders.emplace_back(folder);
}

void ScriptedEnumeration::releaseHeld() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->holding = false;
        shared_->heldFolders.clear();
    }
    shared_->holdChanged.notify_all();
}

int ScriptedEnumeration::heldCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->held;
}

void ScriptedEnumeration::waitWhileHeld(int parent, const std::string& name) {
    std::unique_lock lock(shared_->mutex);
    const auto heldHere = [&] {
        if (shared_->holding) return true;
        if (shared_->heldFolders.empty()) return false;
        // The folder opened, by the text of its path below the root.
        std::string path;
        if (parent == kCurrentFolder) {
            if (name.compare(0, kRoot.size(), kRoot) != 0) return false;
            // Runs of "/" as one, none first or last.
            for (const char c : std::string_view(name).substr(kRoot.size())) {
                if (c != '/' || (!path.empty() && path.back() != '/')) path += c;
            }
            if (!path.empty() && path.back() == '/') path.pop_back();
        } else if (const auto it = shared_->handles.find(parent); it != shared_->handles.end()) {
            const std::string& above = shared_->folders[it->second].path;
            path = above.empty() ? name : above + "/" + name;
        }
        const auto& held = shared_->heldFolders;
        return std::find(held.begin(), held.end(), path) != held.end();
    };
    if (!heldHere()) return;
    ++shared_->held;
    shared_->holdChanged.wait(lock, [&] { return !heldHere(); });
    --shared_->held;
}

void ScriptedEnumeration::wait() {
    std::chrono::microseconds delay;
    {
        std::lock_guard lock(shared_->mutex);
        delay = shared_->delay;
        if (delay.count() == 0) return;
        shared_->peakInFlight = std::max(shared_->peakInFlight, ++shared_->inFlight);
    }
    std::this_thread::sleep_for(delay);
    std::lock_guard lock(shared_->mutex);
    --shared_->inFlight;
}

void ScriptedEnumeration::parkWorkerIn(std::string_view folder, std::size_t entries,
                                       std::string_view resumeOn) {
    std::unique_lock lock(shared_->mutex);
    // A worker resumed from an earlier park has to leave it first.
    shared_->parkChanged.wait(lock, [this] { return !shared_->park.inside; });
    shared_->park = {std::string(folder), entries, std::string(resumeOn), true, false, false};
}

bool ScriptedEnumeration::waitUntilParked() {
    std::unique_lock lock(shared_->mutex);
    return shared_->parkChanged.wait_for(lock, std::chrono::seconds(10),
                                         [this] { return shared_->park.parked; });
}

void ScriptedEnumeration::resumeParked() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->park.resumed = true;
    }
    shared_->parkChanged.notify_all();
}

std::vector<std::string> ScriptedEnumeration::ownOpens() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->ownOpens;
}

void ScriptedEnumeration::vanishBeforeExamined(std::string_view path) {
    std::lock_guard lock(shared_->mutex);
    shared_->vanishing.emplace_back(path);
}
void ScriptedEnumeration::failExamine(std::string_view path, int error) {
    std::lock_guard lock(shared_->mutex);
    shared_->examineErrors[std::string(path)] = error;
}
void ScriptedEnumeration::failOpenParent() {
    std::lock_guard lock(shared_->mutex);
    shared_->openParentFails = true;
}
void ScriptedEnumeration::parentsLeadElsewhere() {
    std::lock_guard lock(shared_->mutex);
    shared_->parentsElsewhere = true;
}
void ScriptedEnumeration::limitHandles(int handles) {
    std::lock_guard lock(shared_->mutex);
    shared_->handleLimit = handles;
}
void ScriptedEnumeration::refuseWorkers() {
    std::lock_guard lock(shared_->mutex);
    shared_->refuseWorkers = true;
}

int ScriptedEnumeration::openHandles() const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<int>(shared_->handles.size());
}
int ScriptedEnumeration::peakHandles() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->peak;
}
std::vector<std::string> ScriptedEnumeration::misuses() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->misuses;
}
bool ScriptedEnumeration::reading() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->readingCopies > 0;
}
std::vector<std::string> ScriptedEnumeration::reads() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->reads;
}
int ScriptedEnumeration::examined() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->examined;
}
int ScriptedEnumeration::workers() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->workers;
}

std::unique_ptr<EntryEnumeration> ScriptedEnumeration::forWorker() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->refuseWorkers) return nullptr;
    ++shared_->workers;
    return std::unique_ptr<EntryEnumeration>(new ScriptedEnumeration(shared_, true));
}

int ScriptedEnumeration::folderAt(std::string_view path) const {
    for (std::size_t i = 0; i < shared_->folders.size(); ++i) {
        if (shared_->folders[i].path == path) return static_cast<int>(i);
    }
    return -1;
}

int ScriptedEnumeration::addFolder(std::string_view path) {
    shared_->folders.push_back({std::string(path), -1, {}});
    return static_cast<int>(shared_->folders.size() - 1);
}

int ScriptedEnumeration::openIndex(int index, FolderIdentity& identity) {
    if (const auto it = shared_->openErrors.find(shared_->folders[index].path);
        it != shared_->openErrors.end()) {
        return -it->second;
    }
    if (static_cast<int>(shared_->handles.size()) >= shared_->handleLimit) return -EMFILE;
    // What may throw (out of memory) comes before the handle counts as open.
    if (!worker_) {
        const std::string& path = shared_->folders[index].path;
        shared_->ownOpens.push_back(path);
        if (shared_->park.parked && !shared_->park.resumeOn.empty() &&
            path == shared_->park.resumeOn) {
            shared_->park.resumed = true;
            shared_->parkChanged.notify_all();
        }
    }
    const int handle = shared_->nextHandle++;
    shared_->handles[handle] = index;
    shared_->peak = std::max(shared_->peak, static_cast<int>(shared_->handles.size()));
    identity = {7, static_cast<std::uint64_t>(index) + 1};
    return handle;
}

// The folder `name` in `folder` leads to: an index, or -errno.
int ScriptedEnumeration::itemTarget(int folder, std::string_view name) {
    for (const Item& item : shared_->folders[folder].items) {
        if (item.name != name) continue;
        return item.folder ? item.target : -ENOTDIR;
    }
    return -ENOENT;
}

int ScriptedEnumeration::openFolder(int parent, const std::string& name, FolderIdentity& identity) {
    waitWhileHeld(parent, name);
    wait();
    std::lock_guard lock(shared_->mutex);
    if (parent == kCurrentFolder) {
        if (name.compare(0, kRoot.size(), kRoot) != 0 ||
            (name.size() > kRoot.size() && name[kRoot.size()] != '/')) {
            return -ENOENT;
        }
        int index = 0;
        std::string_view rest = std::string_view(name).substr(kRoot.size());
        while (!rest.empty()) {
            // A folder that cannot be opened cannot be gone through either.
            if (const auto e = shared_->openErrors.find(shared_->folders[index].path);
                e != shared_->openErrors.end()) {
                return -e->second;
            }
            rest.remove_prefix(1);
            // "a/" and "a//b" name the folder a and its b, as on a real file system.
            if (rest.empty() || rest.front() == '/') continue;
            const std::size_t slash = rest.find('/');
            index = itemTarget(index, rest.substr(0, slash));
            if (index < 0) return index;
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        }
        return openIndex(index, identity);
    }
    const auto it = shared_->handles.find(parent);
    if (it == shared_->handles.end()) {
        shared_->misuses.push_back("openFolder on a handle that is not open: " + name);
        return -EBADF;
    }
    const int index = itemTarget(it->second, name);
    return index < 0 ? index : openIndex(index, identity);
}

int ScriptedEnumeration::openParent(int child, FolderIdentity& identity) {
    std::lock_guard lock(shared_->mutex);
    const auto it = shared_->handles.find(child);
    if (it == shared_->handles.end()) {
        shared_->misuses.emplace_back("openParent on a handle that is not open");
        return -EBADF;
    }
    if (shared_->openParentFails) return -EACCES;
    const int parent = shared_->folders[it->second].parent;
    if (parent < 0) return -EACCES;  // above the fake root
    const int handle = openIndex(parent, identity);
    if (handle >= 0 && shared_->parentsElsewhere) identity = {7, kElsewhere};
    return handle;
}

void ScriptedEnumeration::closeFolder(int handle) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->handles.erase(handle) == 0) {
        shared_->misuses.push_back("closeFolder of a handle that is not open: " +
                                   std::to_string(handle));
    }
}

int ScriptedEnumeration::start(int handle, EntryDetails details, bool) {
    wait();
    std::lock_guard lock(shared_->mutex);
    if (reading_) shared_->misuses.emplace_back("start while another read runs");
    const auto it = shared_->handles.find(handle);
    // What may throw (out of memory) comes before the read counts as started.
    if (it != shared_->handles.end()) shared_->reads.push_back(shared_->folders[it->second].path);
    reading_ = true;
    ++shared_->readingCopies;
    readPosition_ = 0;
    readFailed_ = false;
    readDetails_ = details;
    if (it == shared_->handles.end()) {
        shared_->misuses.emplace_back("start on a handle that is not open");
        readFolder_ = -1;
        return EBADF;
    }
    readFolder_ = it->second;
    if (const auto e = shared_->startErrors.find(shared_->folders[readFolder_].path);
        e != shared_->startErrors.end()) {
        readFolder_ = -1;
        return e->second;
    }
    return 0;
}

bool ScriptedEnumeration::next(FolderEntry& entry, int& error) {
    std::unique_lock lock(shared_->mutex);
    Shared::Park& park = shared_->park;
    if (worker_ && park.armed && readFolder_ >= 0 &&
        shared_->folders[readFolder_].path == park.folder && readPosition_ == park.entries) {
        park.armed = false;
        park.parked = true;
        park.inside = true;
        shared_->parkChanged.notify_all();
        // A walk that never resumes it would hang: go on, and fail the test.
        if (!shared_->parkChanged.wait_for(lock, std::chrono::seconds(10),
                                           [&park] { return park.resumed; })) {
            shared_->misuses.emplace_back("a parked worker was not resumed within 10 s");
        }
        park.inside = false;
        shared_->parkChanged.notify_all();
    }
    error = 0;
    if (!reading_) {
        shared_->misuses.emplace_back("next without start");
        return false;
    }
    if (readFolder_ < 0 || readFailed_) return false;
    const Folder& folder = shared_->folders[readFolder_];
    if (const auto e = shared_->nextErrors.find(folder.path);
        e != shared_->nextErrors.end() && readPosition_ >= e->second.after) {
        readFailed_ = true;
        error = e->second.error;
        return false;
    }
    if (readPosition_ >= folder.items.size()) return false;
    const Item& item = folder.items[readPosition_++];
    entry.name = item.name;
    entry.attributes = item.folder ? kFolderAttribute : 0;
    entry.link = item.link;
    entry.target = item.link ? "target-of-" + item.name : std::string();
    SetDetails(entry, item.size, item.folder, readDetails_);
    entry.examined = false;
    if (readDetails_ == EntryDetails::kNamesOnly) return true;
    if (readDetails_ != EntryDetails::kKindOnly || item.link) {
        const std::string path = folder.path.empty() ? item.name : folder.path + "/" + item.name;
        if (const auto e = shared_->examineErrors.find(path); e != shared_->examineErrors.end()) {
            if (item.link) {
                entry.attributes = 0;
                entry.mode = 0120777;  // the link itself: what it leads to is not known
            }
            MissDetails(entry, readDetails_ == EntryDetails::kKindOnly
                                   ? kExaminedDetails | EntryDetails::kTarget
                                   : readDetails_);
            entry.examined = readDetails_ == EntryDetails::kKindOnly;
            error = e->second;
        }
    }
    return true;
}

void ScriptedEnumeration::holdExamineOf(std::string_view path) {
    std::lock_guard lock(shared_->mutex);
    shared_->examineHold = {std::string(path), false, false};
}

bool ScriptedEnumeration::waitUntilExamineHeld() {
    std::unique_lock lock(shared_->mutex);
    return shared_->examineHoldChanged.wait_for(lock, std::chrono::seconds(10),
                                                [this] { return shared_->examineHold.waiting; });
}

void ScriptedEnumeration::releaseExamine() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->examineHold.released = true;
    }
    shared_->examineHoldChanged.notify_all();
}

int ScriptedEnumeration::examine(int handle, FolderEntry& entry, EntryDetails details) {
    wait();
    std::unique_lock lock(shared_->mutex);
    const auto it = shared_->handles.find(handle);
    if (it != shared_->handles.end() && !shared_->examineHold.path.empty()) {
        const std::string& folder = shared_->folders[it->second].path;
        auto& hold = shared_->examineHold;
        if ((folder.empty() ? entry.name : folder + "/" + entry.name) == hold.path &&
            !hold.released) {
            hold.waiting = true;
            shared_->examineHoldChanged.notify_all();
            if (!shared_->examineHoldChanged.wait_for(lock, std::chrono::seconds(10),
                                                      [&hold] { return hold.released; })) {
                shared_->misuses.emplace_back("a held examination was not released within 10 s");
                hold.released = true;
            }
            hold.waiting = false;
        }
    }
    if (it == shared_->handles.end()) {
        shared_->misuses.push_back("examine on a handle that is not open: " + entry.name);
        return EBADF;
    }
    ++shared_->examined;
    const std::string& folder = shared_->folders[it->second].path;
    const std::string path = folder.empty() ? entry.name : folder + "/" + entry.name;
    const auto& vanishing = shared_->vanishing;
    if (std::find(vanishing.begin(), vanishing.end(), path) != vanishing.end()) return kEntryGone;
    if (const auto e = shared_->examineErrors.find(path); e != shared_->examineErrors.end()) {
        MissDetails(entry, details);
        return e->second;
    }
    for (const Item& item : shared_->folders[it->second].items) {
        if (item.name != entry.name) continue;
        SetDetails(entry, item.size, item.folder, details);
        return 0;
    }
    return kEntryGone;
}

void ScriptedEnumeration::close() {
    std::lock_guard lock(shared_->mutex);
    if (!reading_) {
        shared_->misuses.emplace_back("close without start");
        return;
    }
    reading_ = false;
    --shared_->readingCopies;
    readFolder_ = -1;
}

}  // namespace tavrin::test
