#include "tests/support/ReferenceWalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "lister/names/NameOrder.h"

namespace tavrin::test {
namespace {

class Reference {
  public:
    explicit Reference(const ListingRequest& request) : request_(request) {
        if (request.sort.sorts()) order_.emplace();
    }

    std::vector<std::string> of(const std::string& folder) {
        walk(folder, 1);
        return std::move(lines_);
    }

  private:
    void walk(const std::string& folder, int depth) {
        struct stat self {};
        if (stat(folder.c_str(), &self) != 0) return;
        if (!walked_.insert({self.st_dev, self.st_ino}).second) return;
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) return;
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            if (!request_.showHidden && name[0] == '.') continue;
            names.push_back(name);
        }
        closedir(dir);
        std::vector<Entry> entries;
        for (std::string& name : names) {
            Entry entry;
            entry.name = std::move(name);
            const std::string full = folder + "/" + entry.name;
            // A broken link is a file with the link's own size and time.
            entry.examined =
                stat(full.c_str(), &entry.st) == 0 || lstat(full.c_str(), &entry.st) == 0;
            entry.folder = entry.examined && S_ISDIR(entry.st.st_mode);
            entries.push_back(std::move(entry));
        }
        if (order_) {
            std::stable_sort(entries.begin(), entries.end(),
                             [this](const Entry& a, const Entry& b) { return before(a, b); });
        }
        std::vector<std::string> subFolders;
        for (const Entry& entry : entries) {
            const std::string& name = entry.name;
            const std::string full = folder + "/" + name;
            const bool isFolder = entry.folder;
            if (isFolder) subFolders.push_back(full);
            const ShowMode show = request_.show;
            if (show == kShowFilesAndFolders || (show == kShowFiles && !isFolder) ||
                (show == kShowFolders && isFolder)) {
                lines_.push_back(name + (isFolder ? "/" : "") + "\t" + full);
            }
        }
        if (!request_.scanSubFolders) return;
        if (request_.maxDepth > 0 && depth >= request_.maxDepth) return;
        for (const std::string& sub : subFolders) walk(sub, depth + 1);
    }

    struct Entry {
        std::string name;
        struct stat st {};
        bool examined = false;
        bool folder = false;
    };

    static std::string extensionOf(const Entry& e) {
        const std::size_t dot = e.name.rfind('.');
        return e.folder || dot == std::string::npos || dot == 0 ? "" : e.name.substr(dot + 1);
    }

    // Whether `a` comes before `b` in request_.sort's order, compared the plain
    // way: groups first, then the key, then the name, the last two turned around
    // by reverse.
    bool before(const Entry& a, const Entry& b) const {
        const SortOrder& sort = request_.sort;
        const auto last = [&](const Entry& e) {
            return (sort.key == SortKey::kSize && (e.folder || !e.examined)) ||
                   (sort.key == SortKey::kTime && !e.examined);
        };
        if (sort.foldersFirst && a.folder != b.folder) return a.folder;
        if (last(a) != last(b)) return last(b);
        if (sort.key == SortKey::kNone) return false;  // stable: as read
        const Entry& x = sort.reverse ? b : a;
        const Entry& y = sort.reverse ? a : b;
        if (!last(x)) {
            if (sort.key == SortKey::kSize && x.st.st_size != y.st.st_size)
                return x.st.st_size > y.st.st_size;
            if (sort.key == SortKey::kTime) {
                const timespec& tx = x.st.st_mtim;
                const timespec& ty = y.st.st_mtim;
                if (tx.tv_sec != ty.tv_sec) return tx.tv_sec > ty.tv_sec;
                if (tx.tv_nsec != ty.tv_nsec) return tx.tv_nsec > ty.tv_nsec;
            }
        }
        if (sort.key == SortKey::kExtension) {
            const std::string ex = extensionOf(x), ey = extensionOf(y);
            if (ex != ey) return order_->less(ex, ey);
        }
        return order_->less(x.name, y.name);
    }

    const ListingRequest& request_;
    std::optional<NameOrder> order_;
    std::set<std::pair<dev_t, ino_t>> walked_;
    std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> ReferenceWalk(const ListingRequest& request) {
    if (!HasColumn(request.columns, Column::kPath) || HasColumn(request.columns, Column::kSize) ||
        HasColumn(request.columns, Column::kModified) || !request.namePatterns.empty() ||
        !request.excludePatterns.empty() || !request.followLinks || request.oneFileSystem ||
        request.nulSeparated) {
        throw std::invalid_argument("ReferenceWalk covers the name and full-path columns only");
    }
    return Reference(request).of(request.folder);
}

}  // namespace tavrin::test
