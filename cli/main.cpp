#include <malloc.h>

#include <clocale>
#include <csignal>
#include <new>
#include <string>

#include "cli/ListCommand.h"
#include "lister/time/TimeSeparator.h"

int main(int argc, char** argv) {
    // Die quietly on a closed pipe, like other listing tools, even when started
    // with SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
    std::setlocale(LC_ALL, "");
#ifdef M_ARENA_MAX
    // The walk's threads hand their lines to the writer, which frees them: an arena
    // per thread would only hold on to freed memory (a third of the peak at 3M
    // entries), and one shared arena costs nothing measurable here.
    mallopt(M_ARENA_MAX, 1);
#endif
    std::string separator = ":";
    try {
        // In the locale's own character set, like the names the terminal shows.
        separator = tavrin::ReadLocaleTimeSeparator();
    } catch (const std::bad_alloc&) {
        // ":" then; the command itself reports memory running out.
    }
    tavrin::StopOnSignals();
    return tavrin::RunListCommand(argc, argv, 1, 2, separator.c_str());
}
