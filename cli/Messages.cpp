#include "cli/Messages.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "cli/ListCommand.h"
#include "cli/OutputSink.h"
#include "cli/Translate.h"
#include "lister/format/Escape.h"
#include "lister/fs/Paths.h"

namespace tavrin {

void Say(int errFd, std::string_view text) noexcept {
    char line[512];
    const std::size_t prefix = sizeof kProgram - 1 + 2;
    int ignored = 0;
    // One write where it fits, so that messages of two processes do not interleave.
    if (prefix + text.size() + 1 <= sizeof line) {
        std::memcpy(line, kProgram, sizeof kProgram - 1);
        // The line is written by its length and ended by '\n', not a C string.
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
        std::memcpy(line + sizeof kProgram - 1, ": ", 2);
        std::memcpy(line + prefix, text.data(), text.size());
        line[prefix + text.size()] = '\n';
        WriteAll(errFd, line, prefix + text.size() + 1, ignored);
        return;
    }
    WriteAll(errFd, kProgram, sizeof kProgram - 1, ignored);
    WriteAll(errFd, ": ", 2, ignored);
    WriteAll(errFd, text.data(), text.size(), ignored);
    WriteAll(errFd, "\n", 1, ignored);
}

std::string Format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int size = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(size));
    }
    va_end(again);
    return text;
}

std::string Escaped(std::string_view name) {
    std::string text;
    AppendEscaped(text, name);
    return text;
}

void SayUsage(int errFd, const UsageError& error) {
    Say(errFd, error.text);
    std::string rest;
    if (!error.detail.empty()) rest = error.detail + "\n";
    rest += Format(_("Try '%s --help' for more information."), kProgram);
    rest += '\n';
    int ignored = 0;
    WriteAll(errFd, rest.data(), rest.size(), ignored);
}

int SayWriteFailure(int errFd, int error) {
    // A reader that went away (| head) is not an error to report, as with find.
    if (error == EPIPE) return 128 + SIGPIPE;
    // The text made without allocating: memory may have run out.
    char text[256];
    std::snprintf(text, sizeof text, _("write error: %s"), std::strerror(error));
    Say(errFd, text);
    return kExitFailure;
}

void SayCannotAccess(int errFd, std::string_view typed, int error) {
    const char* why = error == kCurrentFolderUnknown ? _("the current folder cannot be found")
                                                     : std::strerror(error);
    Say(errFd, Format(_("cannot access '%s': %s"), Escaped(typed).c_str(), why));
}

void SayNameTooLong(int errFd, std::string_view start) {
    std::mbstate_t state{};
    std::size_t whole = 0;
    while (whole < start.size()) {
        std::size_t size =
            std::mbrtowc(nullptr, start.data() + whole, start.size() - whole, &state);
        if (size == static_cast<std::size_t>(-2)) break;  // the character the cut split
        if (size == static_cast<std::size_t>(-1) || size == 0) {
            state = {};  // a byte that is no character stays, as in the listing
            size = 1;
        }
        whole += size;
    }
    // TRANSLATORS: the beginning of a folder's name that is too long, then the
    // system's "File name too long".
    Say(errFd, Format(_("cannot access '%s…': %s"), Escaped(start.substr(0, whole)).c_str(),
                      std::strerror(ENAMETOOLONG)));
}

void ReportUnreadable::cannotRead(std::string_view folder, int error) {
    ++count_;
    Say(errFd_,
        Format(_("cannot read folder '%s': %s"), Escaped(folder).c_str(), std::strerror(error)));
}

void ReportUnreadable::cannotExamine(std::string_view entry, int error) {
    ++count_;
    SayCannotAccess(errFd_, entry, error);
}

}  // namespace tavrin
