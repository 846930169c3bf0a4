/*
 * Turns the text of an `strace -f -y` log into one entry per call, then answers questions about
 * those entries: which calls renamed or linked a file onto a path, which calls used a descriptor
 * of given paths, and which files end up at a path. A test parses the log once with ParseStraceLog
 * and passes the entries to the other functions, which read paths back out of the printed
 * arguments. Each entry's ordinal counts the calls of one name by one pid, in log order.
 */
#include "syscall_log.h"

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <utility>

namespace nimbrel::robustness {

namespace {

// The calls whose last quoted argument is the destination path.
const std::vector<std::string> kPlacingCalls = {"rename", "renameat", "renameat2", "link",
                                                "linkat"};

// The quoted path arguments in order; strace prints our plain paths without escapes.
std::vector<std::string> QuotedArguments(const std::string& arguments) {
    static const std::regex quoted(R"re("([^"]*)")re");
    std::vector<std::string> paths;
    for (auto it = std::sregex_iterator(arguments.begin(), arguments.end(), quoted);
         it != std::sregex_iterator(); ++it) {
        paths.push_back((*it)[1]);
    }
    return paths;
}

}  // namespace

std::vector<SyscallEntry> ParseStraceLog(const std::string& log) {
    // "1234 write(3</tmp/x/.a.tmp>, ""..., 4096) = 4096"; "<... write resumed>" lines finish a call
    // already counted.
    static const std::regex line_form(R"(^(\d+) +([a-z0-9_]+)\((.*)$)");
    std::map<std::pair<int, std::string>, int> counts;
    std::vector<SyscallEntry> entries;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, line_form)) continue;
        SyscallEntry entry;
        entry.pid = std::stoi(match[1]);
        entry.name = match[2];
        entry.arguments = match[3];
        // Counted per pid and call name, so the third write by pid 1234 gets ordinal 3, whatever
        // other calls come between.
        entry.ordinal = ++counts[{entry.pid, entry.name}];
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool PutsFileAt(const SyscallEntry& entry, const std::string& path) {
    if (std::find(kPlacingCalls.begin(), kPlacingCalls.end(), entry.name) == kPlacingCalls.end())
        return false;
    const std::vector<std::string> paths = QuotedArguments(entry.arguments);
    // rename("/t/.a.tmp", "/t/a") puts a file at "/t/a"; a call with fewer than two quoted paths
    // never counts.
    return paths.size() >= 2 && paths.back() == path;
}

bool UsesFileDescriptorOf(const SyscallEntry& entry, const std::vector<std::string>& paths) {
    static const std::regex descriptor(R"(\d+<([^>]*)>)");
    for (auto it = std::sregex_iterator(entry.arguments.begin(), entry.arguments.end(), descriptor);
         it != std::sregex_iterator(); ++it) {
        if (std::find(paths.begin(), paths.end(), (*it)[1].str()) != paths.end()) return true;
    }
    return false;
}

std::vector<std::string> FilesBecoming(const std::vector<SyscallEntry>& log,
                                       const std::string& path) {
    std::vector<std::string> files = {path};
    for (const SyscallEntry& entry : log) {
        // The first quoted path is the source. Only direct renames or links onto `path` are
        // followed, not chains of them.
        if (PutsFileAt(entry, path)) files.push_back(QuotedArguments(entry.arguments).front());
    }
    return files;
}

}  // namespace nimbrel::robustness
