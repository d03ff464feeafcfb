#include "lister/ListFolder.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "lister/Paths.h"

namespace tavrin {
namespace {

// The (device, inode) of every folder walked so far. Trees of a million entries hold
// around a hundred thousand folders, all but a few on one device: so one
// open-addressing table of bare inode numbers per device, 8 bytes a folder (0 marks
// a free slot; inode 0 gets a flag of its own).
class WalkedFolders {
public:
    // True when `id` was not there before.
    bool insert(const FolderIdentity& id) {
        if (last_ >= devices_.size() || devices_[last_].device != id.device) {
            last_ = 0;
            while (last_ < devices_.size() && devices_[last_].device != id.device) ++last_;
            if (last_ == devices_.size()) devices_.push_back(Inodes{id.device, {}, 0, false});
        }
        return devices_[last_].insert(id.inode);
    }

private:
    struct Inodes {
        std::uint64_t device;
        std::vector<std::uint64_t> slots;
        std::size_t count;
        bool hasZero;

        bool insert(std::uint64_t inode) {
            if (inode == 0) return !std::exchange(hasZero, true);
            if ((count + 1) * 4 > slots.size() * 3) grow();
            if (!place(slots, inode)) return false;
            ++count;
            return true;
        }

        static bool place(std::vector<std::uint64_t>& table, std::uint64_t inode) {
            const std::size_t mask = table.size() - 1;
            std::uint64_t h = inode * 0x9E3779B97F4A7C15ull;
            h ^= h >> 32;
            for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
                if (table[i] == 0) {
                    table[i] = inode;
                    return true;
                }
                if (table[i] == inode) return false;
            }
        }

        void grow() {
            std::vector<std::uint64_t> bigger(slots.empty() ? 256 : slots.size() * 2);
            for (const std::uint64_t inode : slots) {
                if (inode != 0) place(bigger, inode);
            }
            slots.swap(bigger);
        }
    };

    std::vector<Inodes> devices_;
    std::size_t last_ = 0;  // the device of the previous insert, usually the next one's too
};

// One folder on the way down: its handle (or -1 once given up), what identifies
// it, and the sub-folders still to walk, in the order they were met.
struct Frame {
    int handle = -1;
    FolderIdentity identity;
    std::string name;             // within its parent; rebuilds the way back
    std::size_t pathLength = 0;   // its full path is path_.substr(0, pathLength)
    std::vector<std::string> pending;
    std::size_t next = 0;
};

class Walker {
public:
    Walker(const ListingRequest& request, LineSink& sink, EntryEnumeration& enumeration,
           WalkObserver* observer, WalkLimits limits, std::stop_token stop)
        : request_(request),
          stop_(std::move(stop)),
          sink_(sink),
          enumeration_(enumeration),
          observer_(observer),
          maxOpen_(std::max(2, limits.maxOpenFolders)),
          details_(request.columns.size || request.columns.date ? EntryDetails::kSizeAndTime
                                                                : EntryDetails::kKindOnly),
          style_(request.nulSeparated ? LineStyle::kNulSeparated : LineStyle::kText) {}

    ~Walker() {
        // Also reached when the sink throws: no handle and no read outlives the walk.
        if (reading_) enumeration_.close();
        for (Frame& f : frames_) {
            if (f.handle >= 0) enumeration_.closeFolder(f.handle);
        }
    }

    // True once a stop request has cut the walk short (a request that comes after
    // the last entry changes nothing: the listing is complete).
    bool stopped() {
        if (!cut_ && stop_.stop_requested()) cut_ = true;
        return cut_;
    }
    bool cut() const { return cut_; }

    void run() {
        const std::string normalized = NormalizeFolderPath(request_.folder);
        const std::string openText = normalized.empty() ? "/" : normalized;
        path_ = FullPathOf(openText);
        if (path_ == "/") path_.clear();  // children are path_ + "/" + name

        FolderIdentity id;
        const int handle = enumeration_.openFolder(EntryEnumeration::kCurrentFolder, openText, id);
        if (handle < 0) {
            report(-handle);
            return;
        }
        walked_.insert(id);
        frames_.push_back(Frame{handle, id, {}, path_.size(), {}, 0});
        ++open_;
        readTop();

        while (!frames_.empty() && !stopped()) {
            const std::size_t top = frames_.size() - 1;
            if (frames_[top].next >= frames_[top].pending.size()) {
                pop();
                continue;
            }
            if (frames_[top].handle < 0 && !rebuild(top)) {
                frames_[top].next = frames_[top].pending.size();
                continue;
            }
            std::string name = std::move(frames_[top].pending[frames_[top].next++]);
            path_.resize(frames_[top].pathLength);
            path_.push_back('/');
            path_.append(name);
            enter(top, std::move(name));
        }
    }

private:
    void enter(std::size_t parent, std::string name) {
        FolderIdentity id;
        int handle = enumeration_.openFolder(frames_[parent].handle, name, id);
        while ((handle == -EMFILE || handle == -ENFILE) && evictOne(parent)) {
            handle = enumeration_.openFolder(frames_[parent].handle, name, id);
        }
        if (handle < 0) {
            report(-handle);
            return;
        }
        if (request_.oneFileSystem && id.device != frames_[0].identity.device) {
            enumeration_.closeFolder(handle);  // listed, not entered
            return;
        }
        if (!walked_.insert(id)) {  // reached again through a link or mount
            enumeration_.closeFolder(handle);
            return;
        }
        frames_.push_back(Frame{handle, id, std::move(name), path_.size(), {}, 0});
        ++open_;
        while (open_ > maxOpen_ && evictOne(frames_.size() - 1)) {
        }
        readTop();
    }

    // Gives up the handle of the shallowest open folder below `keep` (never the root,
    // whose way back is the typed text). False when there is none to give up.
    bool evictOne(std::size_t keep) {
        if (lowestOpen_ >= keep || lowestOpen_ >= frames_.size()) return false;
        enumeration_.closeFolder(frames_[lowestOpen_].handle);
        frames_[lowestOpen_].handle = -1;
        ++lowestOpen_;
        --open_;
        return true;
    }

    void pop() {
        const std::size_t top = frames_.size() - 1;
        Frame& child = frames_[top];
        if (top > 0 && frames_[top - 1].handle < 0 && child.handle >= 0) {
            // The cheap way back up; only trusted when it leads to the same folder.
            FolderIdentity id;
            const int handle = enumeration_.openParent(child.handle, id);
            if (handle >= 0 && id == frames_[top - 1].identity) {
                frames_[top - 1].handle = handle;
                ++open_;
                lowestOpen_ = top - 1;
            } else if (handle >= 0) {
                enumeration_.closeFolder(handle);
            }
        }
        if (child.handle >= 0) {
            enumeration_.closeFolder(child.handle);
            --open_;
        }
        frames_.pop_back();
        if (lowestOpen_ > frames_.size()) lowestOpen_ = frames_.size();
        if (lowestOpen_ == 0) lowestOpen_ = 1;
    }

    // Reopens frames_[target] name by name from the root, checking each folder is
    // still the one walked. False (reported) when the way is gone.
    bool rebuild(std::size_t target) {
        int handle = frames_[0].handle;
        for (std::size_t i = 1; i <= target; ++i) {
            FolderIdentity id;
            const int next = enumeration_.openFolder(handle, frames_[i].name, id);
            if (handle != frames_[0].handle) enumeration_.closeFolder(handle);
            if (next >= 0 && !(id == frames_[i].identity)) {
                enumeration_.closeFolder(next);
                handle = -ESTALE;
            } else {
                handle = next;
            }
            if (handle < 0) {
                path_.resize(frames_[target].pathLength);
                report(-handle);
                return false;
            }
        }
        frames_[target].handle = handle;
        ++open_;
        lowestOpen_ = target;
        while (open_ > maxOpen_ && evictOne(target)) {
        }
        return true;
    }

    void readTop() {
        Frame& frame = frames_.back();
        int error = enumeration_.start(frame.handle, details_, request_.showHidden);
        const bool scan = request_.scanSubFolders &&
                          (request_.maxDepth <= 0 ||
                           frames_.size() < static_cast<std::size_t>(request_.maxDepth));
        reading_ = true;
        if (error == 0) {
            const std::string_view folderPath(path_.data(), frame.pathLength);
            while (enumeration_.next(entry_, error)) {
                if (stopped()) break;
                if (scan && entry_.isFolder()) frame.pending.push_back(entry_.name);
                if (!IsShown(request_.show, entry_)) continue;
                line_.clear();
                AppendListingLine(line_, entry_, folderPath, request_.columns, request_.timeSeparator,
                                  style_);
                sink_.append(line_);
            }
        }
        reading_ = false;
        enumeration_.close();
        if (error != 0) report(error);
    }

    void report(int error) {
        if (observer_ != nullptr) observer_->cannotRead(path_.empty() ? "/" : path_, error);
    }

    const ListingRequest& request_;
    const std::stop_token stop_;
    LineSink& sink_;
    EntryEnumeration& enumeration_;
    WalkObserver* observer_;
    const int maxOpen_;
    const EntryDetails details_;
    const LineStyle style_;

    std::vector<Frame> frames_;
    WalkedFolders walked_;
    std::string path_;  // full path of the folder being entered or read
    FolderEntry entry_;
    std::string line_;
    int open_ = 0;
    std::size_t lowestOpen_ = 1;  // frames_[lowestOpen_..] hold handles; [1, lowestOpen_) not
    bool reading_ = false;
    bool cut_ = false;
};

}  // namespace

WalkEnd ListFolder(const ListingRequest& request, LineSink& sink, EntryEnumeration& enumeration,
                   WalkObserver* observer, WalkLimits limits, std::stop_token stop) {
    Walker walker(request, sink, enumeration, observer, limits, std::move(stop));
    walker.run();
    return walker.cut() ? WalkEnd::kStopped : WalkEnd::kComplete;
}

WalkEnd ListFolder(const ListingRequest& request, LineSink& sink, WalkObserver* observer,
                   std::stop_token stop, WalkLimits limits) {
    PosixEnumeration enumeration;
    return ListFolder(request, sink, enumeration, observer, limits, std::move(stop));
}

}  // namespace tavrin
