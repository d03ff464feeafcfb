// Times how soon a command shows its first line on a terminal:
//
//   bench_first_line [--timeout SECONDS] [--containing TEXT] COMMAND [ARGUMENT...]
//
// Runs COMMAND with its standard output on a new pseudo-terminal (standard input
// and error on /dev/null), so that it writes as it would to a person watching, and
// prints the seconds from its start until the first complete line arrived (with
// --containing, the first line holding TEXT), then ends it (SIGTERM, SIGKILL two
// seconds later). Prints "-" and exits 1 when no such line came before the command
// ended or the timeout (default 120 s) passed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ends the child: politely first, as a person pressing Ctrl+C would.
void End(pid_t child) {
    kill(child, SIGTERM);
    const auto start = Clock::now();
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (SecondsSince(start) > 2.0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        usleep(10000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = 120;
    std::string wanted;
    int first = 1;
    for (; first + 1 < argc; first += 2) {
        if (std::strcmp(argv[first], "--timeout") == 0) {
            timeout = std::atof(argv[first + 1]);
        } else if (std::strcmp(argv[first], "--containing") == 0) {
            wanted = argv[first + 1];
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr,
                     "usage: bench_first_line [--timeout SECONDS] [--containing TEXT] COMMAND "
                     "[ARGUMENT...]\n");
        return 2;
    }
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::perror("bench_first_line: openpty");
        return 2;
    }
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("bench_first_line: fork");
        return 2;
    }
    if (child == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(slave, 1);
        dup2(null, 2);
        close(master);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    close(slave);

    std::string seen;
    char buffer[4096];
    bool gotLine = false;
    double took = 0;
    while (!gotLine) {
        const double left = timeout - SecondsSince(start);
        if (left <= 0) break;
        struct pollfd readable {
            master, POLLIN, 0
        };
        const int ready = poll(&readable, 1, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the command ended (EIO once the terminal's last user left)
        seen.append(buffer, static_cast<std::size_t>(n));
        // Whole lines only; the last piece may be the start of the next one.
        for (std::size_t end; !gotLine && (end = seen.find('\n')) != std::string::npos;) {
            gotLine = seen.substr(0, end).find(wanted) != std::string::npos;
            seen.erase(0, end + 1);
        }
        if (gotLine) took = SecondsSince(start);
    }
    End(child);
    close(master);
    if (!gotLine) {
        std::printf("-\n");
        return 1;
    }
    std::printf("%.3f\n", took);
    return 0;
}
