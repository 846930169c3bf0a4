// Where a theme goes on POSIX, with the simulator's folder from a Wine prefix.
#ifndef _WIN32

#include "host/theme_location.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "scratch_folder.h"
#include "theme/file_error.h"

namespace nimbrel {
namespace {

using test::ScratchFolder;
using test::WriteBytes;

// Builds a Wine prefix in a scratch folder. Its dosdevices/c: link points at drive_c, so a C: path
// from the registry lands under prefix_/drive_c. WINEPREFIX names this prefix for the life of the
// test, and the destructor gives the old value back.
class ThemeLocationTest : public testing::Test {
  protected:
    ThemeLocationTest() {
        folder_.MakeFolder("prefix/dosdevices");
        folder_.MakeFolder("prefix/drive_c");
        // The link target is relative to the dosdevices folder, so it resolves wherever the
        // scratch folder lies.
        std::filesystem::create_directory_symlink("../drive_c", prefix_ + "/dosdevices/c:");
        // Saved before it is overwritten, so the destructor can restore it, or unset the variable
        // when it was not set.
        if (const char* old = std::getenv("WINEPREFIX")) old_prefix_ = old;
        setenv("WINEPREFIX", prefix_.c_str(), 1);
    }
    ~ThemeLocationTest() override {
        if (old_prefix_) {
            setenv("WINEPREFIX", old_prefix_->c_str(), 1);
        } else {
            unsetenv("WINEPREFIX");
        }
    }

    // A 64-bit prefix whose simulator key holds `value_line`; no key at all when it is empty.
    void Registry(const std::string& value_line) {
        // The header and arch line describe a 64-bit prefix, so the simulator's key is written
        // under Wow6432Node.
        std::string text = "WINE REGISTRY Version 2\n#arch=win64\n";
        if (!value_line.empty()) {
            // In the C++ literal each "\\\\" becomes a doubled backslash in the file, which the
            // registry format reads as one.
            text +=
                "[Software\\\\Wow6432Node\\\\Microsoft\\\\Microsoft Games\\\\Flight "
                "Simulator\\\\9.0] 1700000000\n" +
                value_line + "\n";
        }
        // The file is rewritten whole on each call, so each case sees only its own value line.
        WriteBytes(prefix_ + "/system.reg", text);
    }

    ScratchFolder folder_;
    // These members rely on declaration order: folder_ is built first, then used by prefix_,
    // drive_c_ and program_.
    const std::string prefix_ = folder_.File("prefix");
    const std::string drive_c_ = prefix_ + "/drive_c";
    const std::string program_ = folder_.MakeFolder("program");
    std::optional<std::string> old_prefix_;
};

TEST_F(ThemeLocationTest, FormsTheTargetFromTheRegistryOrTheProgramFolder) {
    struct Case {
        const char* what;
        std::string value_line;
        std::string simulator_before;
        std::string name;
        std::string target;
        std::string simulator_after;
    };
    const std::string themes = "/Weather/Themes/";
    // The expected paths show how the target is joined. A trailing backslash yields a doubled
    // slash before Weather. Leading blanks are dropped, but trailing ones stay in the folder name.
    // A value typed str(2) leaves the remembered "C:\\Old" in use.
    const Case cases[] = {
        {"string", R"("exe Path"="C:\\FS9")", "", "storm", "/drive_c/FS9" + themes + "storm.wtb",
         "C:\\FS9"},
        {"trailing backslash kept", R"("exe Path"="C:\\FS9\\")", "", "storm",
         "/drive_c/FS9/" + themes + "storm.wtb", "C:\\FS9\\"},
        {"leading spaces go, trailing stay", R"("exe Path"="  C:\\FS9  ")", "", "storm",
         "/drive_c/FS9  " + themes + "storm.wtb", "C:\\FS9  "},
        {"cut at a NUL", R"("exe Path"="C:\\FS9\0C:\\Old")", "", "storm",
         "/drive_c/FS9" + themes + "storm.wtb", "C:\\FS9"},
        {"empty name", R"("exe Path"="C:\\FS9")", "", "", "/drive_c/FS9" + themes + ".wtb",
         "C:\\FS9"},
        {"name taken as it is", R"("exe Path"="C:\\FS9")", "", "a*b c",
         "/drive_c/FS9" + themes + "a*b c.wtb", "C:\\FS9"},
        {"other type keeps the earlier folder", R"("exe Path"=str(2):"C:\\New")", "C:\\Old",
         "storm", "/drive_c/Old" + themes + "storm.wtb", "C:\\Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Registry(c.value_line);
        std::string simulator = c.simulator_before;
        // prefix_ is added because the cases hold paths below it, and simulator is in/out, so its
        // value after the call is checked too.
        EXPECT_EQ(ResolveThemeTarget(c.name, simulator, program_), prefix_ + c.target);
        EXPECT_EQ(simulator, c.simulator_after);
    }
}

// Without a simulator folder this machine can reach, themes go beside the program.
TEST_F(ThemeLocationTest, FallsBackToTheProgramFolder) {
    struct Case {
        const char* what;
        std::string value_line;
        std::string simulator_before;
        std::string simulator_after;
    };
    // A dword value becomes its signed decimal text, so 0xfffffff6 reads as -10. An empty value,
    // an unknown drive or a str(2) value is stored as it comes, and the target still falls back. A
    // missing key or value stores the program folder itself.
    const Case cases[] = {
        {"no key", "", "C:\\Old", program_},
        {"no value", R"("Other"="C:\\FS9")", "C:\\Old", program_},
        {"number", R"("exe Path"=dword:0000000c)", "", "12"},
        {"negative number", R"("exe Path"=dword:fffffff6)", "", "-10"},
        {"empty string", R"("exe Path"="")", "C:\\Old", ""},
        {"unknown drive", R"("exe Path"="Q:\\FS9")", "", "Q:\\FS9"},
        {"other type on the first press", R"("exe Path"=str(2):"C:\\New")", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Registry(c.value_line);
        std::string simulator = c.simulator_before;
        // Each case lands straight beside the program, with no Weather/Themes part.
        EXPECT_EQ(ResolveThemeTarget("storm", simulator, program_), program_ + "/storm.wtb");
        EXPECT_EQ(simulator, c.simulator_after);
    }
}

// After the first call, with no key, simulator holds program_. The second lookup keeps that
// earlier folder and so adds Weather/Themes to the program folder.
TEST_F(ThemeLocationTest, AFolderFromAnEarlierFallbackGetsTheThemesFolder) {
    Registry("");
    std::string simulator;
    ResolveThemeTarget("storm", simulator, program_);
    Registry(R"("exe Path"=str(2):"C:\\New")");
    EXPECT_EQ(ResolveThemeTarget("storm", simulator, program_),
              program_ + "/Weather/Themes/storm.wtb");
}

// A simulator without its themes folder is named before anything is written; the program folder
// and an existing themes folder pass.
TEST_F(ThemeLocationTest, MissingThemesFolderIsNamed) {
    // The trailing backslash leaves a doubled slash in the target, yet the error names
    // drive_c_/FS9/Weather/Themes with single slashes.
    Registry(R"("exe Path"="C:\\FS9\\")");
    std::string simulator;
    const std::string target = ResolveThemeTarget("storm", simulator, program_);
    try {
        CheckThemesFolder(target, program_);
        ADD_FAILURE() << "no error for " << target;
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), drive_c_ + "/FS9/Weather/Themes");
        EXPECT_EQ(error.reason(), "No such file or directory");
    }
    // Once the themes folder exists the same target passes. A target straight in the program
    // folder is not checked as a simulator themes folder.
    folder_.MakeFolder("prefix/drive_c/FS9/Weather/Themes");
    EXPECT_NO_THROW(CheckThemesFolder(target, program_));
    EXPECT_NO_THROW(CheckThemesFolder(program_ + "/storm.wtb", program_));
    // A missing program folder is not the simulator's to name: writing the theme names it.
    EXPECT_NO_THROW(CheckThemesFolder(program_ + "-gone/storm.wtb", program_ + "-gone"));
}

// While WINEPREFIX names a folder without system.reg, the warning quotes that folder. There is no
// warning once the registry is there, when the variable names a folder that does not exist, or
// when it is unset.
TEST_F(ThemeLocationTest, WinePrefixWithoutRegistryIsWarnedAbout) {
    EXPECT_NE(SimulatorLookupWarning().find("\"" + prefix_ + "\" is not a Wine prefix"),
              std::string::npos);
    Registry("");
    EXPECT_EQ(SimulatorLookupWarning(), "");
    setenv("WINEPREFIX", (prefix_ + "/nowhere").c_str(), 1);
    EXPECT_EQ(SimulatorLookupWarning(), "");
    unsetenv("WINEPREFIX");
    EXPECT_EQ(SimulatorLookupWarning(), "");
}

}  // namespace
}  // namespace nimbrel

#endif
