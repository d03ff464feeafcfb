// A program copied where every user may run it, for the runs of a test as nobody
// (ProgramRun::unprivileged): the build folder may lie below a home folder that
// nobody may enter, as root's is on a fresh machine.
#pragma once

#include <string>

#include "tests/support/TestTree.h"

namespace tavrin::test {

class RunnableCopy {
  public:
    // Copies `program` into a fresh temporary folder (removed with the object),
    // named `name` (empty: the program's own name), with mode 0755. Throws
    // std::filesystem::filesystem_error or std::system_error when the copy cannot
    // be made.
    explicit RunnableCopy(const std::string& program, const std::string& name = {});

    // The copy's full path.
    const std::string& path() const { return path_; }

  private:
    TestTree folder_;
    std::string path_;
};

}  // namespace tavrin::test
