/*
 * Runs child programs for the robustness tests and reports how they ended. Run merges the
 * environment and builds the argument arrays, forks, gives the child its folder, file-size limit
 * and alarm timer, then execs it. The parent drains stdout and stderr through pipes until both
 * close, and only then reaps the child. The strace helpers build command starts that callers put
 * before a program's own arguments, and StraceUnavailableReason runs its probe through Run itself.
 * ReadFile, WriteFile and TempDir give tests byte-exact files and a private folder.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace nimbrel::robustness {

namespace fs = std::filesystem;

namespace {

// Entries from `extra` are added after the inherited ones, so a name in both takes the extra
// value; for example, PATH=/x in `extra` replaces the inherited PATH. Entries without '=' are
// dropped, and the result comes out sorted by name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::map<std::string, std::string> vars;
    auto add = [&vars](const std::string& entry) {
        const auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    };
    for (char** e = environ; *e != nullptr; ++e) add(*e);
    for (const auto& entry : extra) add(entry);
    std::vector<std::string> merged;
    for (const auto& [name, value] : vars) merged.push_back(name + "=" + value);
    return merged;
}

// The pointers point into `strings`, which must stay alive and unresized until execve; the
// trailing null ends the array as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, const RunOptions& options) {
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(options.extra_env);
    std::vector<char*> arg_pointers = Pointers(args);
    std::vector<char*> env_pointers = Pointers(env);
    const std::string work_dir = options.work_dir.string();

    // Pipes, not files: a file-size limit on the child must not cut off its messages.
    int out_pipe[2];
    int err_pipe[2];
    // O_CLOEXEC closes the original ends at exec, while the dup2 copies on 1 and 2 stay open. The
    // child's stdout and stderr then hold the only write ends, so reads hit end-of-file when it
    // exits.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        // Exit code 126 marks a setup failure before exec, and 127 (below) a failed execve.
        if (!work_dir.empty() && ::chdir(work_dir.c_str()) != 0) ::_exit(126);
        if (options.file_size_limit) {
            const rlimit limit{*options.file_size_limit, *options.file_size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        if (options.time_limit) {
            // A timer lives on through execve; nothing in the child catches SIGALRM.
            const auto ms = options.time_limit->count();
            // A zero interval makes the timer fire once; for example, 1500 ms becomes 1 s plus
            // 500000 µs. A limit of 0 ms gives a zero value, which arms no timer at all.
            const itimerval timer{
                {0, 0},
                {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)}};
            if (::setitimer(ITIMER_REAL, &timer, nullptr) != 0) ::_exit(126);
        }
        ::execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    // Both pipes are drained together, so that a child filling one never blocks.
    RunResult result;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        // With no timeout, poll waits until some pipe has data or is closed.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            // An EINTR read is retried on the next pass. End-of-file or any other error retires
            // that pipe.
            const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }

    int status = 0;
    // The child is reaped only after both pipes have closed, retrying when a signal interrupts the
    // wait.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
    // When a signal ends the child, exit_code keeps its default of -1.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

std::vector<std::string> StraceInjecting(const std::string& inject) {
    // -f follows the traced program's children, such as a shell that execs the program.
    return {STRACE_PROGRAM, "-f", "-qq", "-o", "/dev/null", "-e", "inject=" + inject};
}

std::vector<std::string> StraceLogging(const std::string& calls, const std::string& log) {
    // -s 0 keeps string arguments out of the log, so it holds call names and descriptor paths.
    return {STRACE_PROGRAM, "-f", "-qq", "-y", "-s", "0", "-o", log, "-e", "trace=" + calls};
}

std::vector<std::string> StraceEnvironment() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Any ASAN_OPTIONS already set are kept, with detect_leaks=0 added after a colon.
    return {std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
            "detect_leaks=0"};
}

std::string StraceUnavailableReason() {
    if (!fs::exists(STRACE_PROGRAM)) return "strace is not installed";
    // A probe that must see its own injected fault: proves both ptrace and injection work.
    std::vector<std::string> command = StraceInjecting("chdir:error=EIO");
    // The shell exits 0 only when `cd /` fails, which means the injected EIO reached it. Exit 3
    // means chdir worked and nothing was injected.
    for (const char* arg : {"/bin/sh", "-c", "cd / 2>/dev/null && exit 3; exit 0"})
        command.push_back(arg);
    const RunResult probe = Run(command);
    if (probe.exit_code == 0) return {};
    return "strace cannot inject faults here (ptrace refused?): " + probe.err;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in `pattern` in place, so the string becomes the new folder's
    // path.
    std::string pattern = (fs::temp_directory_path() / "nimbrel-rob.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests leave read-only files and folders behind; give the owner write access back first.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Owner read, write and execute are added to each entry without removing other bits.
        // Errors are ignored, so the destructor never throws.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

}  // namespace nimbrel::robustness
