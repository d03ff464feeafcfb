#include <clocale>
#include <csignal>
#include <string>

#include "cli/ListCommand.h"
#include "lister/TimeSeparator.h"

int main(int argc, char** argv) {
    // Die quietly on a closed pipe, like other listing tools, even when started
    // with SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
    std::setlocale(LC_ALL, "");
    const std::string separator = tavrin::ReadLocaleTimeSeparator();
    return tavrin::RunListCommand(argc, argv, 1, 2, separator.c_str());
}
