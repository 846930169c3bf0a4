// Real nimbrel-cli runs in folders others can write to, beside each other, and killed half-way:
// planted links, concurrent runs, killed runs, inputs that would block, modes and links kept,
// theme names that are paths, settings files with any line ends, texts with line breaks.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_sandbox.h"
#include "process.h"

namespace nimbrel::robustness {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Names = std::set<std::string>;

constexpr auto kTimeLimit = 60s;

std::string Describe(const RunResult& result) {
    return "exit " + std::to_string(result.exit_code) + ", signal " +
           std::to_string(result.signal) + "\nstdout: " + result.out + "\nstderr: " + result.err;
}

bool IsLink(const fs::path& path) {
    return fs::is_symlink(fs::symlink_status(path));
}

bool IsTemporaryName(const std::string& name) {
    return name.ends_with(".tmp");
}

// The arguments of a run that writes the theme `name` where GO would: with no simulator known,
// the program folder.
std::vector<std::string> GenerateByName(const std::string& name, int seed) {
    return {"generate", "--seed",    std::to_string(seed),      "--name",
            name,       "--sources", BundledSources().string(), "--title",
            "t"};
}

class HostileFolder : public testing::Test {
  protected:
    // The theme a lone run with `seed` writes.
    const std::string& Reference(int seed) {
        auto found = references_.find(seed);
        if (found == references_.end()) {
            const fs::path target = reference_dir_.path() / ("r" + std::to_string(seed) + ".wtb");
            const RunResult result = RunCli(GenerateCommand(target, seed, "t"), Limited());
            EXPECT_EQ(result.exit_code, 0) << Describe(result);
            found = references_.emplace(seed, ReadFile(target)).first;
        }
        return found->second;
    }

    // A program folder of this test's own, with a copy of the program and its thumbnail template,
    // so that what a run does there touches no other test.
    fs::path ProgramCopy() {
        const fs::path folder = dir_.path() / "program";
        fs::create_directories(folder);
        fs::copy_file(CliProgram(), folder / "nimbrel-cli", fs::copy_options::overwrite_existing);
        fs::copy_file(BundledSources() / "Muster.bmp", folder / "Muster.bmp",
                      fs::copy_options::overwrite_existing);
        return folder / "nimbrel-cli";
    }

    static RunOptions Limited() {
        RunOptions options;
        options.time_limit = kTimeLimit;
        return options;
    }

    TempDir dir_;
    TempDir reference_dir_;
    std::map<int, std::string> references_;
};

// Links planted where earlier versions put their temporary files (a fixed name in the program
// folder, names made of the process number) lead nowhere: the run writes its own file and the
// file a link names stays as it was.
TEST_F(HostileFolder, PlantedLinksAreNeverFollowed) {
    const fs::path program = ProgramCopy();
    const fs::path themes = dir_.path() / "themes";
    fs::create_directories(themes);
    const fs::path victim = dir_.path() / "victim";
    WriteFile(victim, "victim");

    struct Case {
        const char* label;
        fs::path folder;
        std::string link_start;  // the planting shell's (and so the run's) process number follows
        std::string link_end;
        bool by_name;
    };
    const Case cases[] = {
        {"the shared temporary file of earlier versions", program.parent_path(), "wtemp.bgl", "",
         true},
        {"the command-line tool's earlier temporary name", themes, ".storm.wtb.", ".tmp", false},
        {"the host's earlier temporary name", themes, ".nimbrel-", "-1.tmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path target = c.folder / "storm.wtb";
        fs::remove(target);
        // The shell plants the link under its own process number, then becomes the program.
        const std::vector<std::string> planting = {
            "/bin/sh",
            "-c",
            "if [ -n \"$3\" ]; then n=\"$2$$$3\"; else n=\"$2\"; fi; "
            "ln -sf \"$1\" \"$0/$n\" && shift 3 && exec \"$@\"",
            c.folder.string(),
            victim.string(),
            c.link_start,
            c.link_end};
        const RunResult result = RunCliAt(
            program, c.by_name ? GenerateByName("storm", 5) : GenerateCommand(target, 5, "t"),
            Limited(), planting);
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        EXPECT_TRUE(ReadFile(victim) == "victim") << "the run wrote through the planted link";
        EXPECT_FALSE(IsLink(target));
        EXPECT_TRUE(ReadFile(target) == Reference(5)) << "not the run's own theme";
        int links = 0;
        for (const std::string& name : Listing(c.folder)) links += IsLink(c.folder / name);
        EXPECT_EQ(links, 1) << "the planted link is left alone";
        for (const std::string& name : Listing(c.folder)) {
            if (IsLink(c.folder / name)) fs::remove(c.folder / name);
        }
    }
}

// Runs at once never mix their themes: each places a whole theme of its own, or fails with one
// line. Two runs to one name that is there already both replace it, the later one winning; to
// one name that is not there yet, the later one finds a file there and fails cleanly.
TEST_F(HostileFolder, ConcurrentRunsPlaceWholeThemesOfTheirOwn) {
    const fs::path program = ProgramCopy();
    const fs::path folder = program.parent_path();
    struct Case {
        const char* label;
        bool same_name;
        bool earlier_theme;
        bool by_name;
    };
    const Case cases[] = {
        {"different names by --out", false, false, false},
        {"different names by --name", false, false, true},
        {"one name, there already", true, true, false},
        {"one name, not there yet", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int round = 0; round < 3; ++round) {
            const std::string names[2] = {"a", c.same_name ? "a" : "b"};
            for (const std::string& name : names) {
                for (const char* end : {".wtb", ".wt", ".bmp"}) fs::remove(folder / (name + end));
            }
            if (c.earlier_theme) WriteFile(folder / "a.wtb", "earlier");
            std::future<RunResult> runs[2];
            for (int i = 0; i < 2; ++i) {
                const std::vector<std::string> arguments =
                    c.by_name ? GenerateByName(names[i], 10 + i)
                              : GenerateCommand(folder / (names[i] + ".wtb"), 10 + i, "t");
                runs[i] = std::async(std::launch::async, [&program, arguments] {
                    return RunCliAt(program, arguments, Limited());
                });
            }
            int succeeded = 0;
            for (std::future<RunResult>& run : runs) {
                const RunResult result = run.get();
                if (result.exit_code == 0) {
                    ++succeeded;
                    continue;
                }
                EXPECT_TRUE(c.same_name && !c.earlier_theme) << Describe(result);
                EXPECT_EQ(result.exit_code, 1) << Describe(result);
                EXPECT_EQ(LineCount(result.err), 1) << Describe(result);
                EXPECT_NE(result.err.find("File exists"), std::string::npos) << Describe(result);
            }
            EXPECT_GE(succeeded, 1);
            for (int i = 0; i < 2; ++i) {
                const std::string theme = ReadFile(folder / (names[i] + ".wtb"));
                if (c.same_name) {
                    EXPECT_TRUE(theme == Reference(10) || theme == Reference(11))
                        << "a theme of " << theme.size() << " bytes, made of both runs";
                } else {
                    EXPECT_TRUE(theme == Reference(10 + i)) << names[i] << ": another run's theme";
                }
            }
            for (const std::string& name : Listing(folder)) {
                EXPECT_FALSE(IsTemporaryName(name)) << name << " left behind";
            }
        }
    }
}

// A run killed at any moment leaves the earlier theme whole; what it left beside is removed by
// the next run in that folder.
TEST_F(HostileFolder, KilledRunsLeaveOldFilesWholeAndTheNextRunClearsUp) {
    const fs::path target = dir_.path() / "t.wtb";
    const auto expect_clean_run = [&] {
        const RunResult result = RunCli(GenerateCommand(target, 3, "t"), Limited());
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        EXPECT_EQ(Listing(dir_.path()), (Names{"t.bmp", "t.wt", "t.wtb"}));
        EXPECT_TRUE(ReadFile(target) == Reference(3)) << "not the clean run's theme";
    };
    ASSERT_EQ(RunCli(GenerateCommand(target, 1, "t"), Limited()).exit_code, 0);

    if (const std::string reason = StraceUnavailableReason(); reason.empty()) {
        // Killed just before the finished theme would be put in place.
        RunOptions options = Limited();
        options.extra_env = StraceEnvironment();
        const RunResult killed =
            RunCli(GenerateCommand(target, 2, "t"), options,
                   StraceInjecting("rename,renameat,renameat2:signal=SIGKILL"));
        EXPECT_NE(killed.exit_code, 0) << Describe(killed);
        EXPECT_TRUE(ReadFile(target) == Reference(1)) << "the earlier theme was torn";
        int leftovers = 0;
        for (const std::string& name : Listing(dir_.path())) {
            if (!IsTemporaryName(name)) continue;
            ++leftovers;
            EXPECT_EQ(fs::file_size(dir_.path() / name), Reference(2).size());
        }
        EXPECT_EQ(leftovers, 1) << "the killed run's theme lies beside the old one";
        expect_clean_run();
    } else {
        std::cout << "strace part skipped: " << reason << "\n";
    }

    // Killed at moments spread over a run.
    for (const auto moment : {30ms, 80ms, 150ms, 250ms, 400ms, 700ms}) {
        SCOPED_TRACE(std::to_string(moment.count()) + " ms");
        RunOptions options;
        options.time_limit = moment;
        RunCli(GenerateCommand(target, 4, "t"), options);
        const std::string theme = ReadFile(target);
        EXPECT_TRUE(theme == Reference(3) || theme == Reference(4))
            << "a theme of " << theme.size() << " bytes";
    }
    expect_clean_run();
}

// Inputs are looked at before they are opened: a FIFO or a device is refused at once.
TEST_F(HostileFolder, InputsThatWouldBlockAreRefused) {
    const fs::path fifo = dir_.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path sources = dir_.path() / "sources";
    fs::create_directories(sources);
    for (const char* name : {"clouds.bmp", "cloudshgt.bmp"}) {
        fs::copy_file(BundledSources() / name, sources / name);
    }
    ASSERT_EQ(mkfifo((sources / "view.bmp").c_str(), 0600), 0);
    const fs::path target = dir_.path() / "t.wtb";

    const auto generate = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = GenerateCommand(target, 1, "t");
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {"settings FIFO", generate({"--settings", fifo.string()}), fifo.string()},
        {"settings device", generate({"--settings", "/dev/zero"}), "/dev/zero"},
        {"map FIFO", generate({"--clouds-map", fifo.string()}), fifo.string()},
        {"map device", generate({"--height-map", "/dev/zero"}), "/dev/zero"},
        {"source bitmap FIFO", GenerateCommand(target, 1, "t", sources),
         (sources / "view.bmp").string()},
        {"theme FIFO", {"inspect", fifo.string()}, fifo.string()},
        // Nothing written, not even the folder.
        {"theme FIFO to extract",
         {"extract", fifo.string(), "--out-dir", target.string()},
         fifo.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult result = RunCli(c.arguments, Limited());
        EXPECT_EQ(result.signal, 0) << "the run hung";
        EXPECT_EQ(result.exit_code, 1) << Describe(result);
        EXPECT_EQ(LineCount(result.err), 1) << Describe(result);
        EXPECT_NE(result.err.find("\"" + c.named + "\": not an ordinary file"), std::string::npos)
            << Describe(result);
        EXPECT_FALSE(fs::exists(target));
    }
}

// Replaced files keep their permissions; a link to a file stays a link, and the file it names
// gets the new content, for the theme and its companions alike.
TEST_F(HostileFolder, ReplacedFilesKeepTheirModesAndLinks) {
    const fs::path target = dir_.path() / "t.wtb";
    const std::map<std::string, fs::perms> modes = {
        {"t.wtb", fs::perms(0600)}, {"t.wt", fs::perms(0640)}, {"t.bmp", fs::perms(0604)}};
    for (const auto& [name, mode] : modes) {
        WriteFile(dir_.path() / name, "old");
        fs::permissions(dir_.path() / name, mode);
    }
    RunResult result = RunCli(GenerateCommand(target, 7, "t"), Limited());
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    for (const auto& [name, mode] : modes) {
        EXPECT_EQ(fs::status(dir_.path() / name).permissions(), mode) << name;
    }
    EXPECT_TRUE(ReadFile(target) == Reference(7)) << "the theme was not replaced";

    const fs::path real = dir_.path() / "real";
    fs::create_directories(real);
    for (const char* end : {".wtb", ".wt", ".bmp"}) {
        WriteFile(real / (std::string("kept") + end), "old");
        fs::create_symlink(real / (std::string("kept") + end),
                           dir_.path() / (std::string("link") + end));
    }
    result = RunCli(GenerateCommand(dir_.path() / "link.wtb", 7, "linked"), Limited());
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    for (const char* end : {".wtb", ".wt", ".bmp"}) {
        EXPECT_TRUE(IsLink(dir_.path() / (std::string("link") + end))) << end;
    }
    EXPECT_TRUE(ReadFile(real / "kept.wtb") == Reference(7)) << "not written through the link";
    EXPECT_NE(ReadFile(real / "kept.wt").find("Title = \"linked\""), std::string::npos);
    EXPECT_TRUE(ReadFile(real / "kept.bmp") == ReadFile(BundledSources() / "Muster.bmp"));
    EXPECT_EQ(Listing(real), (Names{"kept.bmp", "kept.wt", "kept.wtb"}));
}

// --name takes a name: a path or an empty name is refused before anything is written, pointing
// to --out; a trailing .wtb is taken off.
TEST_F(HostileFolder, ThemeNamesAreNamesNotPaths) {
    const fs::path program = ProgramCopy();
    const fs::path folder = program.parent_path();
    const Names before = Listing(folder);
    for (const std::string name :
         {"", "sub/x", "../escaped", "/tmp/abs", "a\\b", "c:d", ".", "..", ".wtb", "x/"}) {
        SCOPED_TRACE("--name \"" + name + "\"");
        const RunResult result = RunCliAt(program, GenerateByName(name, 1), Limited());
        EXPECT_EQ(result.exit_code, 2) << Describe(result);
        EXPECT_NE(result.err.find("--out"), std::string::npos) << Describe(result);
        EXPECT_EQ(Listing(folder), before);
        EXPECT_FALSE(fs::exists(dir_.path() / "escaped.wtb"));
    }
    for (const auto& [name, theme] : std::map<std::string, std::string>{
             {"x.wtb", "x.wtb"}, {"Y.WTB", "Y.wtb"}, {"z.wtb.wtb", "z.wtb.wtb"}}) {
        SCOPED_TRACE("--name \"" + name + "\"");
        const RunResult result = RunCliAt(program, GenerateByName(name, 1), Limited());
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        EXPECT_TRUE(ReadFile(folder / theme) == Reference(1)) << theme;
    }
}

// A settings file reads the same with CR LF, LF or CR line ends; one that cannot be used whole
// stops the run, naming the file and the line.
TEST_F(HostileFolder, SettingsFilesReadAlikeWithAnyLineEnds) {
    const std::vector<std::string> lines = {
        " 25000", " 3", " 7", "-5", " 980",  " 20",           " 0",
        " 0",     " 0", " 1", " 1", "storm", "From the file", "Described"};
    std::map<std::string, std::string> themes;
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (const std::string& line : lines) text += line + end;
        const fs::path settings = dir_.path() / "nb.ini";
        WriteFile(settings, text);
        const fs::path target = dir_.path() / "s.wtb";
        const RunResult result =
            RunCli({"generate", "--seed", "9", "--out", target.string(), "--sources",
                    BundledSources().string(), "--settings", settings.string()},
                   Limited());
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(ReadFile(dir_.path() / "s.wt")
                      .find("Title = \"From the file\"\r\n"
                            "Description = \"Described\""),
                  std::string::npos);
        themes[end] = ReadFile(target);
    }
    EXPECT_TRUE(themes["\n"] == themes["\r\n"]);
    EXPECT_TRUE(themes["\r"] == themes["\r\n"]);
    EXPECT_FALSE(themes["\r\n"] == Reference(9)) << "the settings were not used";

    struct Case {
        const char* label;
        std::string content;
        std::string reason;
    };
    const Case cases[] = {
        {"short", " 1\n 2\n", "\", line 3: file ends before this line"},
        {"number out of range", " 1\n 99999999999\n", "\", line 2: number out of range"},
        {"a folder", "", "\": not an ordinary file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path settings = dir_.path() / c.label;
        if (c.content.empty()) {
            fs::create_directories(settings);
        } else {
            WriteFile(settings, c.content);
        }
        const fs::path target = dir_.path() / "bad.wtb";
        const RunResult result =
            RunCli({"generate", "--seed", "9", "--out", target.string(), "--sources",
                    BundledSources().string(), "--settings", settings.string()},
                   Limited());
        EXPECT_EQ(result.exit_code, 1) << Describe(result);
        EXPECT_EQ(LineCount(result.err), 1) << Describe(result);
        EXPECT_NE(result.err.find(settings.string() + c.reason), std::string::npos)
            << Describe(result);
        EXPECT_FALSE(fs::exists(target));
    }
}

// The descriptor's texts are one line each: a line break would add lines, even sections, of its
// own, so such a text is refused, naming the option.
TEST_F(HostileFolder, TextsWithLineBreaksAreRefused) {
    const fs::path target = dir_.path() / "t.wtb";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--title", "x\"\r\n[Evil]"},
        {"--title", "a\rb"},
        {"--description", "first\nsecond"},
    };
    for (const auto& [option, text] : cases) {
        SCOPED_TRACE(option);
        std::vector<std::string> arguments = GenerateCommand(target, 1, "t");
        arguments.insert(arguments.end(), {option, text});
        const RunResult result = RunCli(arguments, Limited());
        EXPECT_EQ(result.exit_code, 2) << Describe(result);
        EXPECT_NE(result.err.find(option + " takes one line"), std::string::npos)
            << Describe(result);
        EXPECT_TRUE(Listing(dir_.path()).empty());
    }
}

}  // namespace
}  // namespace nimbrel::robustness
