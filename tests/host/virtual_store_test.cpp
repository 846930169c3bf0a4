// Where Windows keeps a user's copy of a Program Files path, when a theme goes there, and how paths
// are shown: pure text and a scripted system, so the tests run on every platform.

#include "host/virtual_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "theme/file_error.h"

namespace nimbrel {
namespace {

// The user's local application-data folder as VirtualStorePath takes it; every expected copy lies
// under kStore, this folder plus "\VirtualStore".
const std::string kLocal = "C:\\Users\\pilot\\AppData\\Local";
// A trailing separator on the local folder must still give this same root, as the check after the
// loop requires.
const std::string kStore = kLocal + "\\VirtualStore";

TEST(VirtualStorePathTest, MapsProgramFilesPathsIntoTheUsersCopy) {
    // The 64-bit folder is listed twice, so a repeated entry must not change any case's single
    // expected copy.
    const std::vector<std::string> system = {"C:\\Program Files", "C:\\Program Files (x86)",
                                             "C:\\Program Files"};
    // One input path, the folders counted as Program Files, and the expected copy; nullopt means
    // the path has no VirtualStore copy.
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::string> folders;
        std::optional<std::string> copy;
    };
    const std::string fs9 = "\\Microsoft Games\\Flight Simulator 9\\Weather\\Themes\\x.wtb";
    // Worked case: "C:\Program Files (x86)\Microsoft Games\..." under the listed "C:\Program Files
    // (x86)" loses only its drive "C:", giving kStore + "\Program Files (x86)\Microsoft
    // Games\...". The cases also require that letter case is ignored when matching but the path's
    // own case is kept, that "/" and doubled separators come out as single "\", and that a folder
    // matches only whole components on its own drive. The folder itself and an empty entry give
    // nothing.
    const Case cases[] = {
        {"the simulator's default folder", "C:\\Program Files (x86)" + fs9, system,
         kStore + "\\Program Files (x86)" + fs9},
        {"a 64-bit Program Files", "C:\\Program Files\\FS9\\Weather\\Themes\\x.wtb", system,
         kStore + "\\Program Files\\FS9\\Weather\\Themes\\x.wtb"},
        {"a folder stored with a trailing backslash",
         "C:\\Program Files (x86)\\Microsoft Games\\Flight Simulator 9\\\\Weather\\Themes\\x.wtb",
         system, kStore + "\\Program Files (x86)" + fs9},
        {"letter case as the path has it", "c:\\PROGRAM FILES (X86)\\fs9\\x.wtb", system,
         kStore + "\\PROGRAM FILES (X86)\\fs9\\x.wtb"},
        {"forward slashes", "C:/Program Files/FS9/x.wtb", system,
         kStore + "\\Program Files\\FS9\\x.wtb"},
        {"a folder named with its separator",
         "C:\\Program Files\\FS9\\x.wtb",
         {"C:\\Program Files\\"},
         kStore + "\\Program Files\\FS9\\x.wtb"},
        {"another drive's Program Files",
         "D:\\Program Files\\FS9\\x.wtb",
         {"D:\\Program Files"},
         kStore + "\\Program Files\\FS9\\x.wtb"},
        {"outside Program Files", "C:\\FS9\\Weather\\Themes\\x.wtb", system, std::nullopt},
        {"a longer name that starts alike", "C:\\Program Files Extra\\x.wtb", system, std::nullopt},
        {"(x86) is not under the 64-bit folder",
         "C:\\Program Files (x86)\\x.wtb",
         {"C:\\Program Files"},
         std::nullopt},
        {"Program Files of another drive", "D:\\Program Files\\x.wtb", system, std::nullopt},
        {"the folder itself", "C:\\Program Files", system, std::nullopt},
        {"no drive (an empty simulator folder)", "\\Weather\\Themes\\x.wtb", system, std::nullopt},
        {"an empty folder (no %ProgramW6432%) matches nothing", "C:\\x.wtb", {""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VirtualStorePath(c.path, c.folders, kLocal), c.copy);
    }
    // The user's folder may be named with a trailing separator too.
    EXPECT_EQ(VirtualStorePath("C:\\Program Files\\x.wtb", system, kLocal + "\\"),
              kStore + "\\Program Files\\x.wtb");
}

TEST(VirtualStorePathTest, PilotIsToldWhereADivertedThemeWentAndWhy) {
    // Fields in order are target, other and diverted, as PlaceTheme's results below read them;
    // here the theme was written to the copy and other is the real path.
    const ThemePlace diverted{kStore + "\\Program Files (x86)\\FS9\\Weather\\Themes\\x.wtb",
                              "C:\\Program Files (x86)\\FS9\\\\Weather\\Themes\\x.wtb", true};
    // The note names the folder of other, without its file name and with the doubled backslash
    // shown as one.
    EXPECT_EQ(DivertedThemeNote(diverted),
              "The simulator's themes folder \"C:\\Program Files (x86)\\FS9\\Weather\\Themes\" "
              "needs administrator rights, so the theme went into your VirtualStore, where "
              "Flight Simulator finds it when it runs without them.");
    const ThemePlace in_place{"C:\\Program Files (x86)\\FS9\\Weather\\Themes\\x.wtb",
                              kStore + "\\Program Files (x86)\\FS9\\Weather\\Themes\\x.wtb", false};
    // A place that was not diverted gets no note, even when other names a copy.
    EXPECT_EQ(DivertedThemeNote(in_place), "");
    EXPECT_EQ(DivertedThemeNote(ThemePlace{"/themes/x.wtb", "", false}), "");
}

// The system as a test sets it up: the folders that refuse new files, and the folders made.
class ScriptedStoreFolders final : public StoreFolderOps {
  public:
    // Folders CreatingFilesDenied reports as refusing new files; compared as exact strings, so
    // letter case and doubled separators must match the folder PlaceTheme asks about.
    std::vector<std::string> denied;
    // When set, MakeFolders throws before recording, so made stays empty.
    bool make_fails = false;
    // Mutable because the overridden methods are const; records each folder asked about, in order,
    // repeats included.
    mutable std::vector<std::string> asked;
    mutable std::vector<std::string> made;

    bool CreatingFilesDenied(const std::string& folder) const override {
        asked.push_back(folder);
        return std::find(denied.begin(), denied.end(), folder) != denied.end();
    }
    void MakeFolders(const std::string& folder, const std::string& operation) const override {
        // The error carries the operation text PlaceTheme passes, so a test can check that text.
        if (make_fails) throw FileError(operation, folder, "Access is denied.");
        made.push_back(folder);
    }
};

TEST(PlaceThemeTest, AThemesFolderThatRefusesTheThemeSendsItIntoTheCopy) {
    const std::vector<std::string> system = {"C:\\Program Files", "C:\\Program Files (x86)"};
    // As the registry may give it: a simulator folder stored with a trailing backslash.
    const std::string themes = "C:\\Program Files (x86)\\FS9\\\\Weather\\Themes";
    const std::string copy = kStore + "\\Program Files (x86)\\FS9\\Weather\\Themes";

    ScriptedStoreFolders closed;
    // Denied under its doubled-backslash spelling, which matches only because PlaceTheme asks with
    // the folder as the path gives it.
    closed.denied = {themes};
    const ThemePlace diverted = PlaceTheme(themes + "\\storm.wtb", system, kLocal, closed);
    // Diverted: the theme goes into the copy, written with single backslashes, and other keeps the
    // original path as given.
    EXPECT_EQ(diverted.target, copy + "\\storm.wtb");
    EXPECT_EQ(diverted.other, themes + "\\storm.wtb");
    EXPECT_TRUE(diverted.diverted);
    // The copy's folder is made before anything is written into it.
    EXPECT_EQ(closed.made, std::vector<std::string>{copy});
    EXPECT_EQ(DivertedThemeNote(diverted),
              "The simulator's themes folder \"C:\\Program Files (x86)\\FS9\\Weather\\Themes\" "
              "needs administrator rights, so the theme went into your VirtualStore, where "
              "Flight Simulator finds it when it runs without them.");

    ScriptedStoreFolders open;
    const ThemePlace in_place = PlaceTheme(themes + "\\storm.wtb", system, kLocal, open);
    // Allowed: the target is the original path unchanged, doubled backslash included, and other
    // names the copy.
    EXPECT_EQ(in_place.target, themes + "\\storm.wtb");
    EXPECT_EQ(in_place.other, copy + "\\storm.wtb");
    EXPECT_FALSE(in_place.diverted);
    // The refusal is asked about once, with the themes folder as given, not its single-backslash
    // form.
    EXPECT_EQ(open.asked, std::vector<std::string>{themes});
    // No copy folder is made when the theme stays in place.
    EXPECT_EQ(open.made, std::vector<std::string>{});
    EXPECT_EQ(DivertedThemeNote(in_place), "");

    // Outside Program Files the folder is not even asked about.
    ScriptedStoreFolders elsewhere;
    // Denied, but outside Program Files, so PlaceTheme must not consult it: target unchanged,
    // other empty, nothing asked.
    elsewhere.denied = {"C:\\FS9\\Weather\\Themes"};
    const ThemePlace outside =
        PlaceTheme("C:\\FS9\\Weather\\Themes\\storm.wtb", system, kLocal, elsewhere);
    EXPECT_EQ(outside.target, "C:\\FS9\\Weather\\Themes\\storm.wtb");
    EXPECT_EQ(outside.other, "");
    EXPECT_FALSE(outside.diverted);
    EXPECT_EQ(elsewhere.asked, std::vector<std::string>{});
}

TEST(PlaceThemeTest, ACopyFolderThatCannotBeMadeIsNamed) {
    ScriptedStoreFolders closed;
    closed.denied = {"C:\\Program Files\\FS9\\Weather\\Themes"};
    // The themes folder refuses and its copy's folder cannot be made either, so PlaceTheme must
    // throw rather than return a place.
    closed.make_fails = true;
    try {
        PlaceTheme("C:\\Program Files\\FS9\\Weather\\Themes\\storm.wtb", {"C:\\Program Files"},
                   kLocal, closed);
        ADD_FAILURE() << "a theme was placed without its folder";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "cannot make the themes folder's copy in the VirtualStore");
        // The error names the copy's folder that could not be made, not the themes folder that
        // refused.
        EXPECT_EQ(error.path(), kStore + "\\Program Files\\FS9\\Weather\\Themes");
        EXPECT_EQ(error.reason(), "Access is denied.");
    }
}

// Both places hold real files here: which theme counts as there, and when the pilot is warned of
// an older copy that the simulator shows in place of the new theme.
TEST(ThemePlaceFilesTest, EitherPlaceCountsAndOnlyACopyBesideTheRealFolderIsWarnedOf) {
    test::ScratchFolder scratch;
    // Both files lie in a scratch folder on the host, joined with kPathSeparator; which one is the
    // real folder and which the copy is set only by the ThemePlace values below.
    const std::string real = scratch.MakeFolder("themes") + std::string(kPathSeparator) + "x.wtb";
    const std::string copy = scratch.MakeFolder("copy") + std::string(kPathSeparator) + "x.wtb";
    const std::string warning =
        "\"" + copy +
        "\" holds an older theme of this name, which Flight Simulator run without administrator "
        "rights shows in place of the new one; delete it to see the new one";
    const ThemePlace in_place{real, copy, false};
    // The same two files with their roles swapped: the theme was written to the copy and the real
    // folder's file is other.
    const ThemePlace diverted{copy, real, true};
    struct Case {
        const char* what;
        bool real_there;
        bool copy_there;
        std::string existing;  // of in_place; a diverted place looks in the copy first
        std::string warning;  // of in_place; a diverted theme replaces the copy and is never warned
    };
    const Case cases[] = {
        {"neither", false, false, "", ""},
        {"the real folder's", true, false, real, ""},
        {"the copy's alone", false, true, copy, warning},
        {"both", true, true, real, warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed first so a file left by the previous case cannot leak in; a file
        // that is not there makes remove return false rather than throw.
        std::filesystem::remove(test::FsPath(real));
        std::filesystem::remove(test::FsPath(copy));
        if (c.real_there) test::WriteBytes(real, "theme");
        if (c.copy_there) test::WriteBytes(copy, "older theme");
        EXPECT_EQ(ExistingTheme(in_place), c.existing);
        EXPECT_EQ(ThemeExists(in_place), !c.existing.empty());
        EXPECT_EQ(HiddenThemeWarning(in_place), c.warning);
        // A diverted place prefers the copy when it exists and otherwise finds what in_place
        // finds.
        EXPECT_EQ(ExistingTheme(diverted), c.copy_there ? copy : c.existing);
        // Existence does not depend on which place is the target: either file counts.
        EXPECT_EQ(ThemeExists(diverted), !c.existing.empty());
        EXPECT_EQ(HiddenThemeWarning(diverted), "");
    }
    // A place outside Program Files has no other place.
    EXPECT_EQ(HiddenThemeWarning(ThemePlace{real, "", false}), "");
    // The loop's last case left both files, so real exists here and is found even with other
    // empty.
    EXPECT_EQ(ExistingTheme(ThemePlace{real, "", false}), real);
}

// `path` with the separators Windows shows: "\" alone.
std::string Native(std::string path) {
#ifdef _WIN32
    // Only on Windows is "/" turned into "\"; elsewhere the expected shown path keeps the host's
    // "/".
    for (char& c : path) c = c == '/' ? '\\' : c;
#endif
    return path;
}

TEST(ShownPathTest, ShowsARunOfSeparatorsAsOne) {
    struct Case {
        const char* path;
        std::string shown;
    };
    // Each run of separators, even a mixed "\/\", shows as one; only a UNC path's leading "\\"
    // stays double; an empty path stays empty.
    const Case cases[] = {
        {"C:\\FS9\\\\Weather\\Themes\\x.wtb", "C:\\FS9\\Weather\\Themes\\x.wtb"},
        {"/prefix/drive_c/FS9//Weather/Themes/x.wtb",
         Native("/prefix/drive_c/FS9/Weather/Themes/x.wtb")},
        {"C:/Program Files/FS9/x.wtb", Native("C:/Program Files/FS9/x.wtb")},
        {"C:\\FS9\\/\\Weather", "C:\\FS9\\Weather"},
        {"\\\\server\\share\\\\x.wtb", "\\\\server\\share\\x.wtb"},
        {"x.wtb", "x.wtb"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownPath(c.path), c.shown) << c.path;
    // An error names the file as the pilot reads it, and keeps the path it was given.
    const FileError error("cannot write theme file", "C:\\FS9\\\\Weather\\x.wtb", "Access denied.");
    // what() quotes the path as ShownPath shows it, between the operation and the reason.
    EXPECT_STREQ(error.what(),
                 "cannot write theme file \"C:\\FS9\\Weather\\x.wtb\": Access denied.");
    // path() keeps the doubled backslash it was given.
    EXPECT_EQ(error.path(), "C:\\FS9\\\\Weather\\x.wtb");
}

}  // namespace
}  // namespace nimbrel
