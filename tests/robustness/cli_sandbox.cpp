/*
 * Finds the program and its bundled bitmaps through the NIMBREL_CLI and NIMBREL_PROGRAM_DIR build
 * definitions, builds `generate` argument lists, and starts the program through Run with a fixed
 * environment. RunCli only passes CliProgram to RunCliAt, so every run shares the same command
 * layout and environment.
 */
#include "cli_sandbox.h"

#include <algorithm>
#include <utility>

namespace nimbrel::robustness {

namespace fs = std::filesystem;

fs::path CliProgram() {
    return NIMBREL_CLI;
}
fs::path BundledSources() {
    return NIMBREL_PROGRAM_DIR;
}

std::vector<std::string> GenerateCommand(const fs::path& target, int seed, const std::string& title,
                                         const fs::path& sources) {
    return {"generate",       "--seed",        std::to_string(seed),
            "--out",          target.string(), "--sources",
            sources.string(), "--title",       title};
}

RunResult RunCli(const std::vector<std::string>& arguments, RunOptions options,
                 std::vector<std::string> wrapper) {
    return RunCliAt(CliProgram(), arguments, std::move(options), std::move(wrapper));
}

RunResult RunCliAt(const fs::path& program, const std::vector<std::string>& arguments,
                   RunOptions options, std::vector<std::string> wrapper) {
    // The wrapper's words come first and the program follows them, so {"strace", "-f"} gives
    // strace -f program arguments.
    wrapper.push_back(program.string());
    wrapper.insert(wrapper.end(), arguments.begin(), arguments.end());
    // Both variables are added to the caller's extra_env for every run, including runs that
    // already set other variables.
    options.extra_env.push_back("QT_QPA_PLATFORM=offscreen");
    options.extra_env.push_back("WINEPREFIX=/nonexistent/nimbrel-robustness-prefix");
    return Run(wrapper, options);
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

int LineCount(const std::string& text) {
    // Only newline characters are counted, so a message without a trailing newline counts as zero
    // lines.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace nimbrel::robustness
