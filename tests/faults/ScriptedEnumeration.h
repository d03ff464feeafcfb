// An in-memory folder tree behind the EntryEnumeration interface, with scripted
// failures, that also checks how the walker uses it (handles closed once, one
// read at a time, close after every start).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lister/EntryEnumeration.h"

namespace tavrin::faults {

class ScriptedEnumeration final : public EntryEnumeration {
  public:
    // The root folder's text, as given to ListFolder.
    static constexpr std::string_view kRoot = "/fake";

    // Description lines, entries in the order given (the "file system order"):
    //   d PATH            folder
    //   f PATH [SIZE]     file
    //   l PATH TARGET     link to the folder TARGET (a path from the root, "" or "."
    //                     for the root itself); reported as a folder
    // PATHs are relative to the root, with "/".
    explicit ScriptedEnumeration(std::string_view description);

    // Scripted failures, by the folder's own path ("" for the root).
    void failOpen(std::string_view folder, int error) { openErrors_[std::string(folder)] = error; }
    void failStart(std::string_view folder, int error) {
        startErrors_[std::string(folder)] = error;
    }
    // next() gives `entries` entries of the folder, then fails with `error`.
    void failNextAfter(std::string_view folder, std::size_t entries, int error) {
        nextErrors_[std::string(folder)] = {entries, error};
    }
    // openParent always fails (as across a link whose ".." is elsewhere).
    void failOpenParent() { openParentFails_ = true; }
    // Opening more than `handles` folders at once fails with EMFILE, like a process
    // near its descriptor limit.
    void limitHandles(int handles) { handleLimit_ = handles; }

    // Handles still open; the most open at once; misuses seen (empty when none).
    int openHandles() const { return static_cast<int>(handles_.size()); }
    int peakHandles() const { return peak_; }
    const std::vector<std::string>& misuses() const { return misuses_; }
    bool reading() const { return reading_; }

    int openFolder(int parent, const std::string& name, FolderIdentity& identity) override;
    int openParent(int child, FolderIdentity& identity) override;
    void closeFolder(int handle) override;
    int start(int handle, EntryDetails details, bool hidden) override;
    bool next(FolderEntry& entry, int& error) override;
    void close() override;

  private:
    struct Item {
        std::string name;
        bool folder = false;
        int target = -1;  // the folder an entry that is a folder (or a link to one) leads to
        std::int64_t size = 0;
    };
    struct Folder {
        std::string path;
        int parent = -1;
        std::vector<Item> items;
    };
    struct NextError {
        std::size_t after = 0;
        int error = 0;
    };

    int folderAt(std::string_view path) const;
    int addFolder(std::string_view path);
    int openIndex(int index, FolderIdentity& identity);

    std::vector<Folder> folders_;
    std::map<std::string, int> openErrors_;
    std::map<std::string, int> startErrors_;
    std::map<std::string, NextError> nextErrors_;
    bool openParentFails_ = false;
    int handleLimit_ = 1 << 20;

    std::map<int, int> handles_;  // handle -> folder index
    int nextHandle_ = 3;
    int peak_ = 0;
    bool reading_ = false;
    int readFolder_ = -1;
    std::size_t readPosition_ = 0;
    bool readFailed_ = false;
    std::vector<std::string> misuses_;
};

}  // namespace tavrin::faults
