// Fakes of a folder for the window's listings: one folder whose entries are made up
// as they are read, and a gate that holds a call as a file system that stopped
// answering does.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "lister/fs/EntryEnumeration.h"

namespace tavrin::test {

// A call that waits, as one on a file system that stopped answering does, until the
// test opens the gate (or for ever). Counts the calls waiting in it.
class Gate {
  public:
    void pass();
    void release();
    int waiters();

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int waiting_ = 0;
};

// One folder whose entries are made up as they are read: `count` of them (-1: no
// end), each name `namePrefix` + a running number + ".txt"; next() throws
// std::runtime_error("the disk is on fire") once `throwAt` entries were given (-1:
// never). With a gate, opening the folder (blockAt -1) or the next() after
// `blockAt` entries waits at it. Any folder path opens it.
class GeneratedFolderEnumeration final : public EntryEnumeration {
  public:
    GeneratedFolderEnumeration(long long count, long long throwAt, std::string namePrefix = "file",
                               std::shared_ptr<Gate> gate = nullptr, long long blockAt = -1);

    int openFolder(int parent, const std::string& name, FolderIdentity& identity) override;
    int openParent(int child, FolderIdentity& identity) override;
    void closeFolder(int handle) override;
    int start(int handle, EntryDetails details, bool hidden) override;
    bool next(FolderEntry& entry, int& error) override;
    void close() override;

  private:
    long long count_;
    long long throwAt_;
    std::string prefix_;
    std::shared_ptr<Gate> gate_;
    long long blockAt_;
    long long given_ = 0;
};

}  // namespace tavrin::test
