#include "tests/support/ProgramRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>

extern char** environ;

namespace tavrin::test {
namespace {

// The test's environment with `given` replacing variables of the same name (the
// first of two would win).
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& given) {
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(given.begin(), given.end(), [&](const std::string& v) {
            return nameOf(v) == nameOf(entry);
        });
        if (!replaced) merged.emplace_back(entry);
    }
    merged.insert(merged.end(), given.begin(), given.end());
    return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string Contents(int fd) {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

bool SetLimit(int resource, const std::optional<rlim_t>& value) {
    if (!value) return true;
    const rlimit limit{*value, *value};
    return setrlimit(resource, &limit) == 0;
}

// The soft limit only, never above the hard one: the C library sizes each thread's
// default stack from it when the program starts.
bool SetStackLimit(const std::optional<rlim_t>& bytes) {
    rlimit limit{};
    if (!bytes) return true;
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return false;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? *bytes : std::min(*bytes, limit.rlim_max);
    return setrlimit(RLIMIT_STACK, &limit) == 0;
}

// The first `count` processors of those the process may run on.
bool KeepProcessors(const std::optional<int>& count) {
    cpu_set_t all;
    cpu_set_t kept;
    if (!count) return true;
    if (sched_getaffinity(0, sizeof all, &all) != 0) return false;
    CPU_ZERO(&kept);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < *count; ++cpu) {
        if (!CPU_ISSET(cpu, &all)) continue;
        CPU_SET(cpu, &kept);
        ++taken;
    }
    return sched_setaffinity(0, sizeof kept, &kept) == 0;
}

// Standard output or error as asked: `captured` is the memory file for kCaptured.
bool SetStream(int target, int wanted, int captured) {
    if (wanted == kClosed) return ::close(target) == 0 || errno == EBADF;
    return dup2(wanted == kCaptured ? captured : wanted, target) == target;
}

// In the new process: everything the run asks for, then the program; never returns.
[[noreturn]] void Become(const ProgramRun& run, uid_t user, char* const* argv, char* const* envp,
                         int out, int err) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // not the forking thread's mask
    std::signal(SIGPIPE, run.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    if (run.stdinFd) {
        if (dup2(*run.stdinFd, 0) != 0) _exit(125);
    } else {
        const int in = open(run.stdinPath.empty() ? "/dev/null" : run.stdinPath.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, 0) != 0) _exit(125);
        if (in != 0) ::close(in);
    }
    if (!run.stdoutPath.empty()) {
        const int file = open(run.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || dup2(file, 1) != 1) _exit(125);
        if (file != 1) ::close(file);
    } else if (!SetStream(1, run.stdoutFd, out)) {
        _exit(125);
    }
    if (!SetStream(2, run.stderrFd, err)) _exit(125);
    if (run.standardStreamsOnly && close_range(3, ~0U, 0) != 0) _exit(125);
    if (!KeepProcessors(run.processors)) _exit(125);
    if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(125);
    if (run.beforeStart && !run.beforeStart()) _exit(125);
    if (run.unprivileged && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(user) != 0) _exit(125);
    }
    // After the change of user: RLIMIT_NPROC counts the processes of the user it binds.
    if (!SetLimit(RLIMIT_NOFILE, run.openFiles) || !SetLimit(RLIMIT_AS, run.addressSpace) ||
        !SetLimit(RLIMIT_NPROC, run.processes) || !SetStackLimit(run.stackBytes))
        _exit(125);
    alarm(run.watchdogSeconds);  // a pending alarm survives exec
    execve(argv[0], argv, envp);
    _exit(127);
}

// The real, effective, saved and file-system user ids of each process.
std::vector<uid_t> UidsWithProcesses() {
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) throw std::system_error(errno, std::generic_category(), "/proc");
    std::vector<uid_t> uids;
    while (const dirent* entry = readdir(proc.get())) {
        const std::string_view name(entry->d_name);
        if (name.find_first_not_of("0123456789") != std::string_view::npos) continue;
        std::ifstream status("/proc/" + std::string(name) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Uid:", 0) != 0) continue;
            std::istringstream ids(line.substr(4));
            for (uid_t id = 0; ids >> id;) uids.push_back(id);
            break;
        }
    }
    return uids;
}

uid_t UserOf(const ProgramRun& run) {
    if (run.user) return *run.user;
    if (run.unprivileged && run.processes && geteuid() == 0) return UidWithoutProcesses();
    return kNobody;
}

}  // namespace

uid_t UidWithoutProcesses() {
    constexpr uid_t kFirst = 65520;
    constexpr uid_t kCount = 14;
    const std::vector<uid_t> taken = UidsWithProcesses();
    // Test programs that run at once mostly start from different ones.
    const auto start = static_cast<uid_t>(getpid()) % kCount;
    for (uid_t i = 0; i < kCount; ++i) {
        const uid_t uid = kFirst + (start + i) % kCount;
        if (std::find(taken.begin(), taken.end(), uid) == taken.end()) return uid;
    }
    throw std::system_error(EAGAIN, std::generic_category(), "every spare user has processes");
}

StartedProgram::StartedProgram(const ProgramRun& run) {
    std::vector<std::string> words{run.program};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> environment = MergedEnvironment(run.env);
    const std::vector<char*> argv = Pointers(words);
    const std::vector<char*> envp = Pointers(environment);
    // Chosen here: the new process of a test with threads may only make system calls.
    const uid_t user = UserOf(run);
    out_ = memfd_create("out", MFD_CLOEXEC);
    err_ = memfd_create("err", MFD_CLOEXEC);
    if (out_ < 0 || err_ < 0) throw std::system_error(errno, std::generic_category(), "memfd");
    pid_ = fork();
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid_ == 0) Become(run, user, argv.data(), envp.data(), out_, err_);
}

StartedProgram::~StartedProgram() {
    if (pid_ > 0 && !result_) finish();
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
}

std::optional<ProgramResult> StartedProgram::poll() {
    if (result_) return result_;
    int status = 0;
    rusage usage{};
    const pid_t ended = wait4(pid_, &status, WNOHANG, &usage);
    if (ended != pid_) return std::nullopt;
    return collect(status, usage);
}

ProgramResult StartedProgram::finish() {
    if (result_) return *result_;
    int status = 0;
    rusage usage{};
    while (wait4(pid_, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "wait4");
    }
    return collect(status, usage);
}

ProgramResult StartedProgram::collect(int waitStatus, const rusage& usage) {
    ProgramResult result;
    result.waitStatus = waitStatus;
    result.peakRssKiB = usage.ru_maxrss;
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    result.out = Contents(out_);
    result.err = Contents(err_);
    result_ = result;
    return result;
}

ProgramResult RunProgram(const ProgramRun& run) { return StartedProgram(run).finish(); }

}  // namespace tavrin::test
