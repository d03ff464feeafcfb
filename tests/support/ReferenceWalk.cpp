#include "tests/support/ReferenceWalk.h"

#include <dirent.h>
#include <sys/stat.h>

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
        if (request.sortByName) order_.emplace();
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
        if (order_) names = order_->sorted(std::move(names));
        std::vector<std::string> subFolders;
        for (const std::string& name : names) {
            struct stat st {};
            const std::string full = folder + "/" + name;
            const bool isFolder = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
