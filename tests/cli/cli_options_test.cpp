// nimbrel-cli's everyday conventions, run as a program: settings options over the settings file,
// their ranges, --version and help, --no-clobber, where the source bitmaps are found, and the
// messages about the simulator's folders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_sandbox.h"
#include "process.h"
#include "version/version.h"

namespace nimbrel::robustness {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A settings file in nb.ini form: seven slider positions, four check-box states, three texts.
std::string SettingsFile(const std::array<int, 11>& values) {
    std::string text;
    for (const int value : values) {
        text += (value < 0 ? "" : " ") + std::to_string(value) + "\r\n";
    }
    return text + "storm\r\nStorm\r\nRain\r\n";
}

// The settings the option runs start from: every slider inside its range, away from both edges,
// and every check box the other way round from the window's start.
constexpr std::array<int, 11> kBase = {5000, 3, 4, 5, 1000, 60, 20, 0, 0, 1, 1};

class CliOptions : public ::testing::Test {
  protected:
    fs::path Out(const std::string& name) const { return out_.path() / name; }

    // A theme from the bundled bitmaps with a fixed seed, without companions.
    RunResult Generate(const fs::path& target, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"generate",
                                              "--seed",
                                              "3",
                                              "--out",
                                              target.string(),
                                              "--sources",
                                              BundledSources().string(),
                                              "--no-companions"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return RunCli(arguments);
    }

    // A folder of its own with a copy of the program and the template, as an unpacked program
    // folder has them.
    fs::path ProgramCopy() {
        const fs::path folder = program_.path();
        fs::copy_file(CliProgram(), folder / "nimbrel-cli", fs::copy_options::overwrite_existing);
        fs::copy_file(BundledSources() / "Muster.bmp", folder / "Muster.bmp",
                      fs::copy_options::overwrite_existing);
        return folder / "nimbrel-cli";
    }

    TempDir out_;
    TempDir program_;
};

// Each option sets the field the settings file's line sets, over the file's value: the theme
// made with the option is the theme made from a file holding that value. Both edges of every
// range are taken, and every check box both ways.
TEST_F(CliOptions, EachOptionSetsItsSettingOverTheSettingsFile) {
    const fs::path base = Out("base.ini");
    WriteFile(base, SettingsFile(kBase));
    struct Case {
        std::vector<std::string> options;
        std::size_t line;  // 0-based line of the settings file
        int value;
    };
    const Case cases[] = {
        {{"--min-visibility", "100"}, 0, 100},
        {{"--min-visibility", "70000"}, 0, 70000},
        {{"--thunderstorms", "0"}, 1, 0},
        {{"--thunderstorms", "10"}, 1, 10},
        {{"--precipitation", "0"}, 2, 0},
        {{"--precipitation", "10"}, 2, 10},
        {{"--temperature", "-30"}, 3, -30},
        {{"--temperature", "30"}, 3, 30},
        {{"--pressure", "950"}, 4, 950},
        {{"--pressure", "1100"}, 4, 1100},
        {{"--cloud-scale", "1"}, 5, 1},
        {{"--cloud-scale", "100"}, 5, 100},
        {{"--wind", "0"}, 6, 0},
        {{"--wind", "75"}, 6, 75},
        {{"--vary-temperature"}, 7, 1},
        {{"--vary-pressure"}, 8, 1},
        {{"--limited-visibility"}, 9, 0},
        {{"--calm"}, 10, 0},
    };
    const fs::path from_file = Out("file.wtb");
    const fs::path from_option = Out("option.wtb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front());
        std::array<int, 11> values = kBase;
        values[c.line] = c.value;
        WriteFile(Out("changed.ini"), SettingsFile(values));
        ASSERT_EQ(Generate(from_file, {"--settings", Out("changed.ini").string()}).exit_code, 0);
        std::vector<std::string> more = {"--settings", base.string()};
        more.insert(more.end(), c.options.begin(), c.options.end());
        const RunResult result = Generate(from_option, more);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_TRUE(ReadFile(from_file) == ReadFile(from_option));
    }

    // The other way round from the window's start values, without a settings file.
    const std::vector<std::string> checks = {"--same-temperature", "--same-pressure",
                                             "--unlimited-visibility", "--turbulent"};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        SCOPED_TRACE(checks[i]);
        std::array<int, 11> values = {10000, 0, 0, 20, 1025, 50, 10, 1, 1, 0, 0};
        values[7 + i] = 1 - values[7 + i];
        WriteFile(Out("changed.ini"), SettingsFile(values));
        ASSERT_EQ(Generate(from_file, {"--settings", Out("changed.ini").string(), "--title", "x"})
                      .exit_code,
                  0);
        ASSERT_EQ(Generate(from_option, {checks[i]}).exit_code, 0);
        EXPECT_TRUE(ReadFile(from_file) == ReadFile(from_option));
    }
}

// A value the window's control cannot take is a usage error naming the option and its range;
// nothing is written.
TEST_F(CliOptions, ValueOutsideTheSlidersRangeIsAUsageError) {
    struct Case {
        const char* option;
        const char* value;
        const char* range;
    };
    const Case cases[] = {
        {"--min-visibility", "99", "from 100 to 70000"},
        {"--min-visibility", "70001", "from 100 to 70000"},
        {"--thunderstorms", "11", "from 0 to 10"},
        {"--precipitation", "-1", "from 0 to 10"},
        {"--temperature", "-31", "from -30 to 30"},
        {"--temperature", "31", "from -30 to 30"},
        {"--pressure", "949", "from 950 to 1100"},
        {"--pressure", "1101", "from 950 to 1100"},
        {"--cloud-scale", "0", "from 1 to 100"},
        {"--wind", "76", "from 0 to 75"},
        {"--wind", "7.5", "from 0 to 75"},
        {"--wind", "", "from 0 to 75"},
        {"--wind", "99999999999", "from 0 to 75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        const RunResult result = Generate(Out("t.wtb"), {c.option, c.value});
        EXPECT_EQ(result.exit_code, 2) << result.err;
        EXPECT_THAT(result.err, HasSubstr(std::string("nimbrel-cli: ") + c.option));
        EXPECT_THAT(result.err, HasSubstr(c.range));
        EXPECT_THAT(result.err, HasSubstr("Try 'nimbrel-cli generate --help'"));
    }
    const RunResult both = Generate(Out("t.wtb"), {"--turbulent", "--calm"});
    EXPECT_EQ(both.exit_code, 2);
    EXPECT_THAT(both.err, HasSubstr("--turbulent or --calm"));
    EXPECT_TRUE(Listing(out_.path()).empty());
}

// Both programs say the version the window's title shows, also without a display; help for a
// command is the same however it is asked for, and Qt's own help options are not there.
TEST_F(CliOptions, VersionAndHelp) {
    const std::string version = std::string("Nimbrel ") + kVersion + "\n";
    const RunResult cli = RunCli({"--version"});
    EXPECT_EQ(cli.exit_code, 0);
    EXPECT_EQ(cli.out, version);

    const fs::path window = CliProgram().parent_path() / "nimbrel";
    if (fs::exists(window)) {
        RunOptions no_display;
        no_display.extra_env = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
        const RunResult shown = robustness::Run({window.string(), "--version"}, no_display);
        EXPECT_EQ(shown.exit_code, 0) << shown.err;
        EXPECT_EQ(shown.out, version);
        const RunResult help = robustness::Run({window.string(), "--help"}, no_display);
        EXPECT_EQ(help.exit_code, 0) << help.err;
        EXPECT_THAT(help.out, HasSubstr("Usage: nimbrel"));
    }

    const RunResult asked = RunCli({"help", "generate"});
    EXPECT_EQ(asked.exit_code, 0);
    EXPECT_EQ(asked.out, RunCli({"generate", "--help"}).out);
    EXPECT_THAT(asked.out, HasSubstr("--wind <N>"));
    EXPECT_THAT(asked.out, Not(HasSubstr("--help-all")));

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"generate", "--help-all"}, {"generate", "--bogus"}}) {
        const RunResult result = RunCli(arguments);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err, "nimbrel-cli: unknown option \"" + arguments[1] +
                                  "\"\nTry 'nimbrel-cli generate --help'.\n");
    }
}

TEST_F(CliOptions, NoClobberLeavesAnExistingThemeAlone) {
    const fs::path target = Out("storm.wtb");
    WriteFile(target, "earlier theme");
    const RunResult refused = Generate(target, {"--no-clobber"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_THAT(refused.err, HasSubstr(target.string()));
    EXPECT_EQ(ReadFile(target), "earlier theme");
    EXPECT_EQ(Listing(out_.path()), std::set<std::string>{"storm.wtb"});

    fs::remove(target);
    EXPECT_EQ(Generate(target, {"--no-clobber"}).exit_code, 0);
    EXPECT_GT(fs::file_size(target), 500000u);
}

// Without --sources: the current folder when it holds all three bitmaps, else the program
// folder; when neither does, the message names both.
TEST_F(CliOptions, SourcesComeFromTheCurrentFolderElseTheProgramFolder) {
    const fs::path program = ProgramCopy();
    TempDir current;
    RunOptions in_current;
    in_current.work_dir = current.path();
    in_current.extra_env = {"QT_QPA_PLATFORM=offscreen"};
    const auto generate = [&](const fs::path& target, std::vector<std::string> more = {}) {
        std::vector<std::string> argv = {program.string(), "generate",      "--seed",         "9",
                                         "--out",          target.string(), "--no-companions"};
        argv.insert(argv.end(), more.begin(), more.end());
        return robustness::Run(argv, in_current);
    };

    const RunResult neither = generate(Out("none.wtb"));
    EXPECT_EQ(neither.exit_code, 1);
    EXPECT_THAT(neither.err, HasSubstr((current.path() / "clouds.bmp").string()));
    EXPECT_THAT(neither.err, HasSubstr(program_.path().string()));

    // The program folder's bitmaps: the bundled ones.
    for (const char* name : {"clouds.bmp", "cloudshgt.bmp", "view.bmp"}) {
        fs::copy_file(BundledSources() / name, program_.path() / name);
    }
    ASSERT_EQ(generate(Out("program.wtb")).exit_code, 0);
    ASSERT_EQ(generate(Out("bundled.wtb"), {"--sources", BundledSources().string()}).exit_code, 0);
    EXPECT_TRUE(ReadFile(Out("program.wtb")) == ReadFile(Out("bundled.wtb")));

    // Other bitmaps in the current folder win: the bundled ones, each under another's name.
    fs::copy_file(BundledSources() / "clouds.bmp", current.path() / "view.bmp");
    fs::copy_file(BundledSources() / "view.bmp", current.path() / "cloudshgt.bmp");
    ASSERT_EQ(generate(Out("partial.wtb")).exit_code, 0);
    EXPECT_TRUE(ReadFile(Out("partial.wtb")) == ReadFile(Out("bundled.wtb")))
        << "two bitmaps of three do not make the current folder the source";
    fs::copy_file(BundledSources() / "cloudshgt.bmp", current.path() / "clouds.bmp");
    ASSERT_EQ(generate(Out("current.wtb")).exit_code, 0);
    ASSERT_EQ(generate(Out("given.wtb"), {"--sources", current.path().string()}).exit_code, 0);
    EXPECT_TRUE(ReadFile(Out("current.wtb")) == ReadFile(Out("given.wtb")));
    EXPECT_FALSE(ReadFile(Out("current.wtb")) == ReadFile(Out("bundled.wtb")));
}

// --name: a WINEPREFIX that is no Wine prefix is worth a warning; a simulator without its themes
// folder is named in the error; the path printed has no doubled separator.
TEST_F(CliOptions, NameTellsWhatKeepsTheThemeFromTheSimulator) {
    const fs::path program = ProgramCopy();
    TempDir prefix;
    RunOptions options;
    options.extra_env = {"QT_QPA_PLATFORM=offscreen", "WINEPREFIX=" + prefix.path().string()};
    const std::vector<std::string> argv = {
        program.string(),          "generate", "--seed", "4", "--sources",
        BundledSources().string(), "--name",   "storm"};

    const RunResult no_prefix = robustness::Run(argv, options);
    EXPECT_EQ(no_prefix.exit_code, 0) << no_prefix.err;
    EXPECT_THAT(no_prefix.err, HasSubstr("warning: WINEPREFIX \"" + prefix.path().string() +
                                         "\" is not a Wine prefix"));
    EXPECT_TRUE(fs::exists(program_.path() / "storm.wtb"));

    // The simulator's folder stored with a trailing backslash, as installers often leave it.
    WriteFile(prefix.path() / "system.reg",
              "WINE REGISTRY Version 2\n"
              "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0]\n"
              "\"exe Path\"=\"C:\\\\FS9\\\\\"\n");
    fs::create_directories(prefix.path() / "drive_c" / "FS9");
    fs::create_directories(prefix.path() / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix.path() / "dosdevices" / "c:");
    const fs::path themes = prefix.path() / "drive_c" / "FS9" / "Weather" / "Themes";

    const RunResult missing = robustness::Run(argv, options);
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err,
              "nimbrel-cli: cannot write the theme into the simulator's themes "
              "folder \"" +
                  themes.string() + "\": No such file or directory\n");

    fs::create_directories(themes);
    const RunResult written = robustness::Run(argv, options);
    EXPECT_EQ(written.exit_code, 0) << written.err;
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(written.out, "wrote " + (themes / "storm.wtb").string() + "\n");
    EXPECT_TRUE(fs::exists(themes / "storm.wt"));
}

// A failure while the theme is written names the theme the user asked for, not the temporary
// file the program writes beside it.
TEST_F(CliOptions, WriteErrorNamesTheTargetNotTheTemporaryFile) {
    RunOptions limited;
    limited.file_size_limit = 64 * 1024;
    const fs::path target = Out("big.wtb");
    const RunResult result =
        RunCli({"generate", "--seed", "2", "--sources", BundledSources().string(), "--out",
                target.string(), "--no-companions"},
               limited);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err,
              "nimbrel-cli: cannot write theme file \"" + target.string() + "\": File too large\n");
}

}  // namespace
}  // namespace nimbrel::robustness
