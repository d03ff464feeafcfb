#include <clocale>
#include <csignal>
#include <new>
#include <string>

#include "cli/ListCommand.h"
#include "lister/TimeSeparator.h"

int main(int argc, char** argv) {
    // Die quietly on a closed pipe, like other listing tools, even when started
    // with SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
    std::setlocale(LC_ALL, "");
    std::string separator = ":";
    try {
        // In the locale's own character set, like the names the terminal shows.
        separator = tavrin::ReadLocaleTimeSeparator();
    } catch (const std::bad_alloc&) {
        // ":" then; the command itself reports memory running out.
    }
    return tavrin::RunListCommand(argc, argv, 1, 2, separator.c_str());
}
