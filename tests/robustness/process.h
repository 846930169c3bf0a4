#pragma once

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::robustness {

// How a child program ended and what it printed.
struct RunResult {
    int exit_code = -1;  // -1 when a signal ended it
    int signal = 0;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::optional<rlim_t> file_size_limit;  // RLIMIT_FSIZE in bytes
    std::filesystem::path work_dir;         // current folder of the child; empty: unchanged
    std::vector<std::string> extra_env;     // NAME=VALUE, added to (or overriding) ours
    // The child is ended by SIGALRM once this has passed: a hang shows as that signal.
    std::optional<std::chrono::milliseconds> time_limit;
};

// Starts `argv` (argv[0] a path) and waits for it, collecting what it prints.
RunResult Run(const std::vector<std::string>& argv, const RunOptions& options = {});

// The start of a command that runs a program under strace with `inject` (e.g.
// "write:error=ENOSPC:when=3"), tracing into nothing so that only the injection shows.
std::vector<std::string> StraceInjecting(const std::string& inject);

// The start of a command that logs the calls in `calls` (comma-separated) of a program to `log`,
// with the paths behind file descriptors.
std::vector<std::string> StraceLogging(const std::string& calls, const std::string& log);

// The environment a program needs under strace: LeakSanitizer cannot run under ptrace.
std::vector<std::string> StraceEnvironment();

// Empty when this machine lets strace inject faults; else why not, for a skip message.
std::string StraceUnavailableReason();

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace nimbrel::robustness
