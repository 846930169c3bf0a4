// The folders a program in Program Files writes to instead: the user's own program folder, and
// the VirtualStore copy of the simulator's themes folder. A folder the system refuses is made
// under Wine by tests/win32/read_only_folders_test.sh, which drives the programs themselves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "host/file_system.h"
#include "host/system_text_win32.h"
#include "host/user_folder.h"
#include "host/virtual_store.h"
#include "scratch_folder.h"
#include "theme/file_error.h"

namespace nimbrel {
namespace {

using test::MakeFile;
using test::ScratchFolder;

TEST(UserFolderTest, IsNimbrelInTheUsersRoamingApplicationData) {
    const char* app_data = std::getenv("APPDATA");
    ASSERT_NE(app_data, nullptr);
    EXPECT_EQ(UserFolder(), std::string(app_data) + "\\Nimbrel");
}

TEST(UserFolderTest, AWritableProgramFolderKeepsEverything) {
    ScratchFolder program;
    ScratchFolder user;
    MakeFile(program.File("Muster.bmp"), "BM template");
    EXPECT_EQ(WritableProgramFolder(program.path(), user.File("Nimbrel")), program.path());
    EXPECT_FALSE(CreatingFilesDenied(program.path()));
    // Nothing made: no user folder, and nothing left of the test that the folder takes files.
    EXPECT_EQ(user.Names(), std::set<std::string>{});
    EXPECT_EQ(program.Names(), std::set<std::string>{"Muster.bmp"});
}

TEST(MakeFoldersTest, MakesEveryMissingFolderOrNamesTheOneThatFails) {
    ScratchFolder scratch;
    const std::string deep = scratch.File("VirtualStore\\Program Files (x86)\\FS9\\Weather");
    MakeFolders(deep, "cannot make folder");
    EXPECT_EQ(GetFileAttributesW(WideFromUtf8(deep).c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_NO_THROW(MakeFolders(deep, "cannot make folder"));

    MakeFile(scratch.File("file"), "x");
    try {
        MakeFolders(scratch.File("file\\below"), "cannot make folder");
        ADD_FAILURE() << "a folder was made below a file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "cannot make folder");
        EXPECT_EQ(error.path(), scratch.File("file\\below"));
        EXPECT_FALSE(error.reason().empty());
    }
}

// The simulator's folder in a "Program Files" of the test's own, which this user may write: the
// theme stays there, and the copy of that name is the other place that counts.
class ThemePlaceTest : public ::testing::Test {
  protected:
    ThemePlaceTest() {
        MakeFolders(themes_, "cannot make folder");
        MakeFolders(local_, "cannot make folder");
    }

    ScratchFolder scratch_;
    const std::string program_files_ = scratch_.File("Program Files (x86)");
    const std::string themes_ = program_files_ + "\\Microsoft Games\\FS9\\Weather\\Themes";
    const std::string local_ = scratch_.File("Local");
    // The copy holds the path without its drive letter ("C:").
    const std::string copy_themes_ = local_ + "\\VirtualStore" + themes_.substr(2);
};

TEST_F(ThemePlaceTest, AWritableThemesFolderTakesTheThemeAndBothPlacesCount) {
    const ThemePlace place =
        PlaceTheme(themes_ + "\\\\storm.wtb", {"C:\\nowhere", program_files_}, local_);
    EXPECT_EQ(place.target, themes_ + "\\\\storm.wtb");
    EXPECT_EQ(place.other, copy_themes_ + "\\storm.wtb");
    EXPECT_FALSE(place.diverted);
    EXPECT_FALSE(ThemeExists(place));
    EXPECT_EQ(HiddenThemeWarning(place), "");

    MakeFile(themes_ + "\\storm.wtb", "theme");
    EXPECT_TRUE(ThemeExists(place));
    EXPECT_EQ(HiddenThemeWarning(place), "");

    // An older copy the simulator shows in place of the real theme: asked about, and named.
    DeleteFileW(WideFromUtf8(themes_ + "\\storm.wtb").c_str());
    MakeFolders(copy_themes_, "cannot make folder");
    MakeFile(copy_themes_ + "\\storm.wtb", "older theme");
    EXPECT_TRUE(ThemeExists(place));
    EXPECT_EQ(HiddenThemeWarning(place),
              "\"" + copy_themes_ +
                  "\\storm.wtb\" holds an older theme of this name, which "
                  "Flight Simulator run without administrator rights shows in place of the new "
                  "one; delete it to see the new one");
}

TEST_F(ThemePlaceTest, OutsideProgramFilesTheThemeGoesWhereItWasMeant) {
    const std::string target = scratch_.File("FS9\\Weather\\Themes\\storm.wtb");
    const ThemePlace place = PlaceTheme(target, {program_files_}, local_);
    EXPECT_EQ(place.target, target);
    EXPECT_EQ(place.other, "");
    EXPECT_FALSE(place.diverted);
}

TEST(KnownProgramFilesTest, TheSystemsProgramFilesHaveACopyInTheUsersVirtualStore) {
    // Under Wine, as on Windows, a 64-bit program sees both Program Files folders.
    const char* program_files = std::getenv("ProgramFiles(x86)");
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(program_files, nullptr);
    ASSERT_NE(local, nullptr);
    const ThemePlace place = PlaceTheme(std::string(program_files) + "\\FS9\\x.wtb");
    EXPECT_EQ(place.other, std::string(local) + "\\VirtualStore" +
                               std::string(program_files).substr(2) + "\\FS9\\x.wtb");
}

}  // namespace
}  // namespace nimbrel
