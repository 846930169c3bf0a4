#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "process.h"

namespace nimbrel::robustness {

// The program under test and the folder with the bitmaps it is built with.
std::filesystem::path CliProgram();
std::filesystem::path BundledSources();

// The arguments of a `generate` run writing `target` from the bundled source bitmaps.
std::vector<std::string> GenerateCommand(const std::filesystem::path& target, int seed,
                                         const std::string& title,
                                         const std::filesystem::path& sources = BundledSources());

// Runs nimbrel-cli with a headless Qt, and no Wine prefix to find a simulator in; `wrapper` is a
// command that starts it (strace).
RunResult RunCli(const std::vector<std::string>& arguments, RunOptions options = {},
                 std::vector<std::string> wrapper = {});

// RunCli with another copy of the program, e.g. one in a program folder of the test's own.
RunResult RunCliAt(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   RunOptions options = {}, std::vector<std::string> wrapper = {});

// The names of the entries in `folder`.
std::set<std::string> Listing(const std::filesystem::path& folder);

// The lines of `text`, for checking that a message is exactly one line.
int LineCount(const std::string& text);

}  // namespace nimbrel::robustness
