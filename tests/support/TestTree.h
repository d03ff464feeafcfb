// Test trees built in a fresh temporary folder from a short description.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::test {

// A temporary folder that removes itself (whatever its modes) when destroyed.
//
// Description lines (blank lines and lines starting with '#' are ignored):
//   d PATH [MTIME]          folder
//   f PATH SIZE [MTIME]     file of SIZE bytes (sparse: no data is written)
//   l PATH TARGET           symbolic link to TARGET (as written)
//   p PATH                  FIFO
// MTIME is seconds since the epoch. PATHs are relative to root(), with "/".
// Folders get their times after everything inside them was made.
class TestTree {
  public:
    TestTree();
    explicit TestTree(std::string_view description);
    ~TestTree();
    TestTree(const TestTree&) = delete;
    TestTree& operator=(const TestTree&) = delete;

    void build(std::string_view description);

    void folder(std::string_view path);
    void file(std::string_view path, std::int64_t size = 0);
    void link(std::string_view path, std::string_view target);
    void fifo(std::string_view path);
    void setTime(std::string_view path, std::int64_t mtime);  // follows nothing (lutimes)

    const std::string& root() const { return root_; }
    std::string path(std::string_view relative) const;

    // Names of a folder in plain readdir order, hidden ones left out: the order the
    // lister must keep.
    std::vector<std::string> readdirOrder(std::string_view relative) const;

  private:
    std::string root_;
};

// Makes a chain of `depth` folders named `name` under `parent` (by descriptor, so
// the depth is not limited by PATH_MAX); puts an empty file `leaf` in the deepest
// one when `leaf` is not empty.
void MakeChain(const std::string& parent, int depth, std::string_view name,
               std::string_view leaf = {});

// Removes `path` and everything below it without following links, by descriptor and
// without recursion: works for trees of any depth, with bounded descriptors;
// folders of any mode are made writable first. Throws std::system_error when
// something cannot be removed.
void RemoveTree(const std::string& path);

// Sets LC_ALL for the life of the object, restoring the old locale after; `ok`
// tells whether the locale exists (is generated) here.
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool ok() const { return ok_; }

  private:
    std::string old_;
    bool ok_;
};

// Sets TZ (and tzset) for the life of the object, restoring the old value after.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();

  private:
    std::string old_;
    bool hadOld_;
};

// Runs `body` in a child process that first drops to uid/gid 65534 (nobody) when
// running as root; returns the child's exit status (or 128 + signal). When not root
// the body runs unprivileged already.
int RunUnprivileged(const std::function<int()>& body);

}  // namespace tavrin::test
