// The command's messages on standard error, all in one form: "tavrin-list: TEXT",
// and for a usage error the lines after it and "Try 'tavrin-list --help' for more
// information." Texts come translated (cli/Translate.h); names inside them are
// quoted and have their control bytes escaped as in the listing, so that a name
// holding a newline cannot forge a second message.
#pragma once

#include <string>
#include <string_view>

#include "lister/walk/ListFolder.h"

namespace tavrin {

inline constexpr char kProgram[] = "tavrin-list";

// Writes "tavrin-list: TEXT\n" to `errFd`, ignoring failures. Allocates nothing, so
// it also serves when memory ran out.
void Say(int errFd, std::string_view text) noexcept;

// `format` (a printf format, as translated) filled in with the arguments.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// `name` with its control bytes escaped as in the listing, for a message.
std::string Escaped(std::string_view name);

// A command line the command cannot take. Thrown by the option parser.
struct UsageError {
    std::string text;    // what is wrong, one line without the program's name
    std::string detail;  // what would be accepted (a line of its own); may be empty
};

// Writes the usage error: its text as Say does, the detail line as it is, then the
// pointer to --help.
void SayUsage(int errFd, const UsageError& error);

// Says that standard output could not be written ("write error: ..."), unless the
// reader went away (EPIPE), and gives the exit status for it.
int SayWriteFailure(int errFd, int error);

// "cannot access 'TYPED': why", the message of every start folder that cannot be
// used; `error` is an errno or kCurrentFolderUnknown.
void SayCannotAccess(int errFd, std::string_view typed, int error);

// "cannot access 'START…': File name too long", for a name too long to be taken
// whole, of which `start` is the beginning (cut before a character it would split,
// in the locale's character set).
void SayNameTooLong(int errFd, std::string_view start);

// Says each folder of the walk that cannot be read and each entry that cannot be
// examined, and counts them.
class ReportUnreadable final : public WalkObserver {
  public:
    explicit ReportUnreadable(int errFd) : errFd_(errFd) {}

    void cannotRead(std::string_view folder, int error) override;
    // Named as a start folder that cannot be used is: the entry itself, not the
    // folder that was read.
    void cannotExamine(std::string_view entry, int error) override;

    // How many were said so far (a list of folders may be endless).
    unsigned long long count() const { return count_; }

  private:
    int errFd_;
    unsigned long long count_ = 0;
};

}  // namespace tavrin
