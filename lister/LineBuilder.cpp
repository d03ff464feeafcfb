/*
 * Turns folder entries into listing lines, appending to a string the caller owns. The folder's
 * path is prepared once by setFolder and reused by each append until the next call, so setFolder
 * must come before the folder's entries.
 */
#include "lister/LineBuilder.h"

#include <charconv>

namespace tavrin {

LineBuilder::LineBuilder(const ListingColumns& columns, std::string timeSeparator, LineStyle style)
    : columns_(columns), timeSeparator_(std::move(timeSeparator)), style_(style) {}

void LineBuilder::setFolder(std::string_view folderFullPath) {
    if (!columns_.fullPath) return;
    folderPrefix_.clear();
    if (style_ == LineStyle::kText) {
        AppendEscaped(folderPrefix_, folderFullPath);
    } else {
        folderPrefix_.append(folderFullPath);
    }
    // The walker passes the root as an empty path, so this slash alone makes "/etc" from "etc".
    folderPrefix_.push_back('/');
}

void LineBuilder::append(std::string& out, const FolderEntry& entry) const {
    const bool folder = entry.isFolder();
    const bool text = style_ == LineStyle::kText;
    // Enough room for the usual line in one go: name, path, size and date.
    out.reserve(out.size() + 2 * entry.name.size() + folderPrefix_.size() + 48);
    const auto field = [&](std::string_view raw) {
        if (text) {
            AppendEscaped(out, raw);
        } else {
            out.append(raw);
        }
    };
    // With name and size only, text gives "a", tab, "12" and no terminator; the other style puts a
    // NUL after both.
    const auto end = [&](bool last) {
        if (!text) {
            out.push_back('\0');
        } else if (!last) {
            out.push_back('\t');
        }
    };
    field(entry.name);
    if (folder) out.push_back('/');
    end(!columns_.fullPath && !columns_.size && !columns_.date);
    if (columns_.fullPath) {
        // Already escaped by setFolder for text; going through field would escape it twice.
        out.append(folderPrefix_);
        field(entry.name);
        end(!columns_.size && !columns_.date);
    }
    if (columns_.size) {
        if (folder) {
            out.push_back('-');
        } else {
            // A 64-bit size needs at most 20 characters, so the conversion cannot run out of room.
            char digits[24];
            auto [last, ec] = std::to_chars(digits, digits + sizeof digits, entry.size);
            (void)ec;
            out.append(digits, last);
        }
        end(!columns_.date);
    }
    if (columns_.date) {
        AppendDateText(out, entry.lastWrite, timeSeparator_);
        end(true);
    }
}

}  // namespace tavrin
