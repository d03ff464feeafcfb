#include "lister/request/ListingRequest.h"

namespace tavrin {

bool IsShown(ShowMode mode, const FolderEntry& entry) {
    if (entry.name == "." || entry.name == "..") return false;
    switch (mode) {
        case kShowFiles:
            return !entry.isFolder();
        case kShowFolders:
            return entry.isFolder();
        case kShowFilesAndFolders:
            return true;
        default:
            return false;
    }
}

}  // namespace tavrin
