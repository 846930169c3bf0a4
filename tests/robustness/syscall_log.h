#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nimbrel::robustness {

// One system call of an `strace -f -y` log: who made it, which call, its arguments as printed.
struct SyscallEntry {
    int pid = 0;
    std::string name;
    std::string arguments;
    int ordinal = 0;  // 1 for the first call of this name by this pid, as strace's when= counts
};

std::vector<SyscallEntry> ParseStraceLog(const std::string& log);

// The calls that renamed or linked a file onto `path`.
bool PutsFileAt(const SyscallEntry& entry, const std::string& path);

// True when a file descriptor argument (shown as N</path>) is one of `paths`.
bool UsesFileDescriptorOf(const SyscallEntry& entry, const std::vector<std::string>& paths);

// The files whose contents end up at `path`: the path itself and every file renamed or linked
// onto it, so that writes to a temporary file count as writes to its final place.
std::vector<std::string> FilesBecoming(const std::vector<SyscallEntry>& log,
                                       const std::string& path);

}  // namespace nimbrel::robustness
