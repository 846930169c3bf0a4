// The pilot's themes listed, renamed and deleted: a folder of made-up themes (Nimbrel's, another
// program's, damaged ones, parts missing, links, a run still writing), and every action's
// refusals, failures half-way and undo.

#include "app/theme_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "support/made_up_themes.h"

namespace nimbrel {
namespace {

using test::Descriptor;
using test::ForeignTheme;
using test::FsPath;
using test::NimbrelTheme;
using test::Picture;
using test::ReadBytes;
using test::ScratchFolder;
using test::ScriptedOps;
using test::WriteBytes;

// One grey picture serves both as picture files and as the template ReadListedTheme compares with,
// so a picture equal to it is not the theme's own.
const std::string kTemplate = Picture(qRgb(200, 200, 200));

// Paths in expected messages are joined with the same separator the library writes.
std::string Sep() {
    return std::string(kPathSeparator);
}

// A listing at a glance: "name|title|description|missing|opens|made|own picture|problems".
std::string Row(const ListedTheme& theme, const ThemeReading& reading) {
    // Missing parts and problems are each followed by a space, so an empty field leaves two bars
    // side by side.
    std::string missing;
    for (const ThemePart part : theme.Missing()) missing += std::string(PartExtension(part)) + " ";
    std::string problems;
    for (const std::string& problem : theme.problems) problems += problem + " ";
    return theme.name + "|" + theme.title + "|" + theme.description + "|" + missing + "|" +
           (reading.opens ? "opens" : "closed") + "|" + (reading.made_by_nimbrel ? "ours" : "") +
           "|" + (reading.own_picture ? "picture" : "") + "|" + problems;
}

// Rows come in the listing's order, each theme read against the template.
std::vector<std::string> Rows(const std::vector<ThemeFolder>& folders) {
    std::vector<std::string> rows;
    for (const ListedTheme& theme : ListThemes(folders).themes) {
        rows.push_back(Row(theme, ReadListedTheme(theme, kTemplate)));
    }
    return rows;
}

TEST(ListThemes, ShowsEachThemeOnceWithItsTextsPartsAndMarks) {
    ScratchFolder scratch;
    const std::string dir = scratch.MakeFolder("themes");
    const auto put = [&](const std::string& name, const std::string& bytes) {
        WriteBytes(dir + Sep() + name, bytes);
    };
    // Nimbrel's, with the template as its picture and a Windows-1252 descriptor.
    put("storm.wtb", NimbrelTheme());
    // The string is split after each hex escape so the letters after it are not taken as more hex
    // digits.
    put("storm.wt", Descriptor("Gewitter \xFC"
                               "ber M\xFC"
                               "nchen",
                               "Caf\xE9 \x80 5"));
    put("storm.bmp", kTemplate);
    // Accents and spaces in the name, a picture of its own.
    put("\xC3\x89t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich.wtb", NimbrelTheme());
    put("\xC3\x89t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich.wt", Descriptor("Summer", ""));
    put("\xC3\x89t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich.bmp", Picture(qRgb(10, 20, 30)));
    // Another program's, without a picture.
    put("foreign.wtb", ForeignTheme());
    put("foreign.wt", Descriptor("Other", "made elsewhere"));
    // Damaged theme and picture.
    put("broken.wtb", "not a theme");
    put("broken.wt", Descriptor("Broken", ""));
    put("broken.bmp", "no picture");
    // A descriptor alone; parts in another letter case.
    put("lonely.wt", Descriptor("Lonely", ""));
    // Parts are matched whatever their letter case, and each keeps its own spelling on disk, as
    // the PathOf check below shows.
    put("Mixed.WTB", NimbrelTheme());
    put("mixed.Wt", Descriptor("Mixed", ""));
    // No themes: pictures alone, a folder named like a theme, a run still writing.
    put("Muster.bmp", kTemplate);
    put("clouds.bmp", Picture(qRgb(0, 0, 0)));
    // A folder named like a theme file is not taken for one.
    scratch.MakeFolder("themes" + Sep() + "folder.wtb");
    // Files of a run still writing are passed over by both of these name patterns.
    put(".nimbrel-4242-00112233aabbccdd.tmp", NimbrelTheme().substr(0, 100));
    put(".halfway.wtb.4242.tmp", NimbrelTheme().substr(0, 100));

    // Letter case is ignored in the order, so "Mixed" sits between "lonely" and "storm"; the name
    // starting with a non-ASCII byte comes last. The storm descriptor's text comes back in UTF-8.
    const std::vector<std::string> expected = {
        "broken|Broken|||closed|||",
        "foreign|Other|made elsewhere|bmp |opens|||",
        "lonely|Lonely||wtb bmp |closed|||",
        "Mixed|Mixed||bmp |opens|ours||",
        "storm|Gewitter \xC3\xBC"
        "ber M\xC3\xBC"
        "nchen|Caf\xC3\xA9 \xE2\x82\xAC 5||opens|ours||",
        "\xC3\x89t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich|Summer|||opens|ours|picture|",
    };
    EXPECT_EQ(Rows({{dir, ThemeFolderKind::Fallback}}), expected);

    // What Ctrl+O would say, and what is wrong with the picture, naming the files.
    const ThemeListing listing = ListThemes({{dir, ThemeFolderKind::Fallback}});
    // themes[0] is "broken", by the order above.
    const ThemeReading broken = ReadListedTheme(listing.themes[0], kTemplate);
    // The reason names the file, the offset and the header byte expected against the one found.
    EXPECT_EQ(broken.why_not, dir + Sep() + "broken.wtb: offset 0: expected first header byte " +
                                  "0x09, found 0x6E");
    // A damaged picture is a picture problem, kept apart from why the theme does not open.
    EXPECT_EQ(broken.picture_problem, "\"" + dir + Sep() + "broken.bmp\" is no picture");
    const ThemeReading lonely = ReadListedTheme(listing.themes[2], kTemplate);
    // A theme without its theme file cannot open; the message carries the system's reason.
    EXPECT_EQ(lonely.why_not, "cannot read theme file \"" + dir + Sep() +
                                  "lonely.wtb\": No such file or directory");
    EXPECT_EQ(listing.themes[3].PathOf(ThemePart::Theme), dir + Sep() + "Mixed.WTB");
    // None of the odd entries counts as a problem of the folder itself.
    EXPECT_TRUE(listing.problems.empty());
}

#ifndef _WIN32
TEST(ListThemes, TakesALinkByWhatItNamesAndNamesADanglingOne) {
    ScratchFolder scratch;
    const std::string dir = scratch.MakeFolder("themes");
    const std::string elsewhere = scratch.MakeFolder("elsewhere");
    WriteBytes(elsewhere + "/real.wtb", NimbrelTheme());
    // The linked file is read through the link, so the theme opens and counts as ours.
    std::filesystem::create_symlink(FsPath(elsewhere + "/real.wtb"), FsPath(dir + "/linked.wtb"));
    // A link to nothing still lists its theme, closed, with the same reason as a missing file.
    std::filesystem::create_symlink(FsPath(elsewhere + "/gone.wtb"), FsPath(dir + "/dangling.wtb"));
    const std::vector<std::string> expected = {"dangling|||wt bmp |closed|||",
                                               "linked|||wt bmp |opens|ours||"};
    EXPECT_EQ(Rows({{dir, ThemeFolderKind::Fallback}}), expected);
    const ThemeListing listing = ListThemes({{dir, ThemeFolderKind::Fallback}});
    EXPECT_EQ(ReadListedTheme(listing.themes[0], kTemplate).why_not,
              "cannot read theme file \"" + dir + "/dangling.wtb\": No such file or directory");
}
#endif

TEST(ListThemes, MarksTheFolderAndTimeAndNamesAFolderThatCannotBeRead) {
    ScratchFolder scratch;
    const std::string simulator = scratch.MakeFolder("Weather");
    const std::string store = scratch.MakeFolder("VirtualStore");
    WriteBytes(simulator + Sep() + "front.wtb", NimbrelTheme());
    WriteBytes(store + Sep() + "front.wtb", NimbrelTheme());
    WriteBytes(store + Sep() + "alpha.wt", Descriptor("A", ""));
    // 2026-12-13 16:29:09 UTC.
    const std::chrono::sys_seconds written{std::chrono::seconds(1797179349)};
    // file_clock::from_sys converts, so `modified` can be compared in Unix seconds.
    std::filesystem::last_write_time(FsPath(simulator + Sep() + "front.wtb"),
                                     std::chrono::file_clock::from_sys(written));
    // A plain file handed over as a themes folder.
    const std::string not_a_folder = scratch.File("file");
    WriteBytes(not_a_folder, "x");

    // The folders' order here is the order the listing keeps for a name found twice.
    const ThemeListing listing =
        ListThemes({{simulator, ThemeFolderKind::Simulator},
                    {store, ThemeFolderKind::VirtualStore},
                    {scratch.File("no store"), ThemeFolderKind::VirtualStore},
                    {not_a_folder, ThemeFolderKind::Fallback}});
    // alpha, then front from each of the two folders.
    ASSERT_EQ(listing.themes.size(), 3u);
    EXPECT_EQ(listing.themes[0].name, "alpha");
    EXPECT_EQ(listing.themes[0].folder.kind, ThemeFolderKind::VirtualStore);
    // One name in two folders: twice, in the folders' order.
    EXPECT_EQ(listing.themes[1].folder, (ThemeFolder{simulator, ThemeFolderKind::Simulator}));
    EXPECT_EQ(listing.themes[1].modified, 1797179349);
    EXPECT_EQ(listing.themes[2].folder, (ThemeFolder{store, ThemeFolderKind::VirtualStore}));
    // A VirtualStore copy Windows has not made yet is no problem; a file for a folder is.
    ASSERT_EQ(listing.problems.size(), 1u);
    // rfind(prefix, 0) == 0 tests only the start; the system's reason after it differs between
    // systems.
    EXPECT_EQ(listing.problems[0].rfind("cannot read themes folder \"" + not_a_folder + "\": ", 0),
              0u)
        << listing.problems[0];
}

// A folder with the theme "storm" whole and "taken" as a picture alone.
struct Shelf {
    ScratchFolder scratch;
    std::string dir = scratch.MakeFolder("themes");
    std::string trash = scratch.MakeFolder("trash");

    // "taken.bmp" is no theme, yet its name still blocks a rename to "taken".
    Shelf() {
        WriteBytes(dir + Sep() + "storm.wtb", NimbrelTheme());
        WriteBytes(dir + Sep() + "storm.wt", Descriptor("Storm", "Rain"));
        WriteBytes(dir + Sep() + "storm.bmp", kTemplate);
        WriteBytes(dir + Sep() + "taken.bmp", kTemplate);
    }
    // Lists the folder afresh at each call, so the result matches the files at that moment.
    ListedTheme Storm() const {
        for (const ListedTheme& theme : ListThemes({{dir, ThemeFolderKind::Fallback}}).themes) {
            if (theme.name == "storm") return theme;
        }
        ADD_FAILURE() << "no storm";
        return {};
    }
    std::vector<std::string> Names() const { return scratch.Names("themes"); }
    std::string Bytes(const std::string& name) const { return ReadBytes(dir + Sep() + name); }
};

// The shelf's names in byte order, as Names() is compared against them.
const std::vector<std::string> kShelfNames = {"storm.bmp", "storm.wt", "storm.wtb", "taken.bmp"};

TEST(RenameTheme, RefusesAnUnfitNameWithItsReasonAndRenamesNothing) {
    // Slash, backslash and colon are refused on every platform, since the cases have no platform
    // switch.
    const Shelf shelf;
    const std::string taken_file = "\"" + shelf.dir + Sep() + "taken.bmp\"";
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"", "a theme needs a name; nothing was renamed"},
        {"a/b", "\"a/b\" cannot be a theme's name: it holds \"/\"; nothing was renamed"},
        {"a\\b", "\"a\\b\" cannot be a theme's name: it holds \"\\\"; nothing was renamed"},
        {"c:d", "\"c:d\" cannot be a theme's name: it holds \":\"; nothing was renamed"},
        {"taken", "\"taken\" is taken: " + taken_file + " exists; nothing was renamed"},
        {"TAKEN", "\"TAKEN\" is taken: " + taken_file + " exists; nothing was renamed"},
        {"storm", "the theme is named \"storm\" already; nothing was renamed"},
    };
    for (const auto& c : cases) {
        try {
            RenameTheme(shelf.Storm(), c.name);
            ADD_FAILURE() << "renamed to " << c.name;
        } catch (const ThemeActionError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // After each refusal every file is still under its old name.
        EXPECT_EQ(shelf.Names(), kShelfNames) << c.name;
    }
}

TEST(RenameTheme, RenamesTheThreeFilesTogetherAndKeepsTheTitle) {
    const Shelf shelf;
    const std::string name =
        "Sturm \xC3\xBC"
        "ber K\xC3\xB6ln";
    // The title comes from the descriptor, whose bytes are checked unchanged below.
    RenameTheme(shelf.Storm(), name);
    EXPECT_EQ(shelf.Names(),
              (std::vector<std::string>{name + ".bmp", name + ".wt", name + ".wtb", "taken.bmp"}));
    EXPECT_EQ(shelf.Bytes(name + ".wt"), Descriptor("Storm", "Rain"));
    EXPECT_EQ(shelf.Bytes(name + ".wtb"), NimbrelTheme());
    // A new spelling of its own name is no other theme's.
    const ListedTheme renamed = ListThemes({{shelf.dir, ThemeFolderKind::Fallback}}).themes[0];
    // A change of letter case only is allowed: the files in the way are the theme's own.
    RenameTheme(renamed,
                "sturm \xC3\xBC"
                "ber k\xC3\xB6ln");
    EXPECT_EQ(shelf.Names()[0],
              "sturm \xC3\xBC"
              "ber k\xC3\xB6ln.bmp");
}

TEST(RenameTheme, AFileGoneSinceTheListingIsNamedAndOneComeSinceGoesAlong) {
    {
        const Shelf shelf;
        // The listing is taken before the file goes, so the rename works from a stale listing.
        const ListedTheme storm = shelf.Storm();
        std::filesystem::remove(FsPath(shelf.dir + Sep() + "storm.wt"));
        try {
            RenameTheme(storm, "front");
            ADD_FAILURE() << "renamed";
        } catch (const ThemeActionError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "\"" + shelf.dir + Sep() + "storm.wt\" is gone; nothing was renamed");
        }
        // The two files still there keep their names.
        EXPECT_EQ(shelf.Names(), (std::vector<std::string>{"storm.bmp", "storm.wtb", "taken.bmp"}));
    }
    {
        const Shelf shelf;
        std::filesystem::remove(FsPath(shelf.dir + Sep() + "storm.bmp"));
        // Listed while the picture was missing; written back before the rename.
        const ListedTheme storm = shelf.Storm();
        WriteBytes(shelf.dir + Sep() + "storm.bmp", kTemplate);
        // The picture present at rename time goes along, though the listing lacked it.
        RenameTheme(storm, "front");
        EXPECT_EQ(shelf.Names(),
                  (std::vector<std::string>{"front.bmp", "front.wt", "front.wtb", "taken.bmp"}));
    }
}

TEST(RenameTheme, AFailureHalfWayPutsBackWhatWasRenamed) {
    for (int failing = 0; failing < 3; ++failing) {
        const Shelf shelf;
        ScriptedOps ops(shelf.trash);
        // The scripted ops fail the rename with this 0-based number with "Busy"; the messages show
        // the order theme, descriptor, picture.
        ops.fail_rename_at = failing;
        try {
            RenameTheme(shelf.Storm(), "front", ops);
            ADD_FAILURE() << "renamed";
        } catch (const ThemeActionError& error) {
            const std::string file = std::vector<std::string>{"wtb", "wt", "bmp"}[failing];
            EXPECT_EQ(std::string(error.what()), "cannot rename theme file \"" + shelf.dir + Sep() +
                                                     "storm." + file +
                                                     "\": Busy; nothing was renamed");
        }
        // However far the renames got, every file is back under its old name.
        EXPECT_EQ(shelf.Names(), kShelfNames) << "failing at " << failing;
        EXPECT_EQ(shelf.Bytes("storm.wtb"), NimbrelTheme());
    }
}

TEST(DeleteTheme, MovesTheThreeFilesToTheTrashAndUndoPutsThemBack) {
    const Shelf shelf;
    // The scripted ops move files into the shelf's own trash folder.
    const ScriptedOps ops(shelf.trash);
    const DeletedTheme deleted = DeleteTheme(shelf.Storm(), Deletion::ToTrash, ops);
    EXPECT_EQ(shelf.Names(), std::vector<std::string>{"taken.bmp"});
    // One entry per moved file, which RestoreTheme needs to put each back.
    EXPECT_EQ(deleted.files.size(), 3u);
    RestoreTheme(deleted, ops);
    EXPECT_EQ(shelf.Names(), kShelfNames);
    EXPECT_EQ(shelf.Bytes("storm.wt"), Descriptor("Storm", "Rain"));
    EXPECT_EQ(shelf.Bytes("storm.wtb"), NimbrelTheme());
}

TEST(DeleteTheme, WithoutTrashOrFailingHalfWayDeletesNothing) {
    for (int failing = 0; failing < 3; ++failing) {
        const Shelf shelf;
        ScriptedOps ops(shelf.trash);
        // The trash refuses the move with this 0-based number.
        ops.fail_trash_at = failing;
        const std::string file =
            shelf.dir + Sep() + "storm." + std::vector<std::string>{"wtb", "wt", "bmp"}[failing];
        const std::string message =
            "the system's trash does not take \"" + file + "\": No trash here; nothing was deleted";
        try {
            DeleteTheme(shelf.Storm(), Deletion::ToTrash, ops);
            ADD_FAILURE() << "deleted";
        } catch (const NoTrashError& error) {
            // Only a trash that takes nothing is no trash: the pilot may then delete for good.
            EXPECT_EQ(failing, 0);
            EXPECT_EQ(std::string(error.what()), message);
        } catch (const ThemeActionError& error) {
            EXPECT_NE(failing, 0);
            EXPECT_EQ(std::string(error.what()), message);
        }
        EXPECT_EQ(shelf.Names(), kShelfNames) << "failing at " << failing;
        // Files moved before the failure were taken back out of the trash.
        EXPECT_TRUE(shelf.scratch.Names("trash").empty());
    }
}

TEST(DeleteTheme, ForGoodLeavesNothingAndAFailureKeepsTheTheme) {
    {
        const Shelf shelf;
        const DeletedTheme deleted = DeleteTheme(shelf.Storm(), Deletion::ForGood);
        // Nothing was kept, so nothing can be restored.
        EXPECT_TRUE(deleted.files.empty());
        EXPECT_EQ(shelf.Names(), std::vector<std::string>{"taken.bmp"});
    }
    for (int failing = 0; failing < 3; ++failing) {
        const Shelf shelf;
        ScriptedOps ops(shelf.trash);
        // Deleting for good goes through the ops' renames as well, and a failure there throws
        // before anything is removed.
        ops.fail_rename_at = failing;
        EXPECT_THROW(DeleteTheme(shelf.Storm(), Deletion::ForGood, ops), ThemeActionError);
        EXPECT_EQ(shelf.Names(), kShelfNames) << "failing at " << failing;
    }
    {
        // The first file deleted, the second refused: the rest stays under its own name.
        const Shelf shelf;
        ScriptedOps ops(shelf.trash);
        ops.fail_remove_at = 1;
        try {
            DeleteTheme(shelf.Storm(), Deletion::ForGood, ops);
            ADD_FAILURE() << "deleted";
        } catch (const ThemeActionError& error) {
            // No "nothing was deleted" here, since the theme file was already gone.
            EXPECT_EQ(std::string(error.what()),
                      "cannot delete \"" + shelf.dir + Sep() + "storm.wt\": Busy");
        }
        EXPECT_EQ(shelf.Names(), (std::vector<std::string>{"storm.bmp", "storm.wt", "taken.bmp"}));
    }
}

TEST(DeleteTheme, AFileGoneSinceTheListingIsNamedAndNothingIsDeleted) {
    const Shelf shelf;
    const ListedTheme storm = shelf.Storm();
    std::filesystem::remove(FsPath(shelf.dir + Sep() + "storm.bmp"));
    const ScriptedOps ops(shelf.trash);
    try {
        // The listing still names the picture, which is gone by now.
        DeleteTheme(storm, Deletion::ToTrash, ops);
        ADD_FAILURE() << "deleted";
    } catch (const ThemeActionError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"" + shelf.dir + Sep() + "storm.bmp\" is gone; nothing was deleted");
    }
    // The check is made before any move, so both other files stay.
    EXPECT_EQ(shelf.Names(), (std::vector<std::string>{"storm.wt", "storm.wtb", "taken.bmp"}));
}

TEST(RestoreTheme, ANameTakenAgainKeepsTheThemeInTheTrash) {
    const Shelf shelf;
    const ScriptedOps ops(shelf.trash);
    const DeletedTheme deleted = DeleteTheme(shelf.Storm(), Deletion::ToTrash, ops);
    // A new file takes the picture's name while the theme lies in the trash.
    WriteBytes(shelf.dir + Sep() + "storm.bmp", "new");
    try {
        RestoreTheme(deleted, ops);
        ADD_FAILURE() << "restored";
    } catch (const ThemeActionError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"" + shelf.dir + Sep() + "storm.bmp\" is there again; nothing was restored");
    }
    // The new file is untouched and the theme's files stay in the trash, all three of them.
    EXPECT_EQ(shelf.Names(), (std::vector<std::string>{"storm.bmp", "taken.bmp"}));
    EXPECT_EQ(shelf.scratch.Names("trash").size(), 3u);
}

// The system's own trash: on Linux the freedesktop trash of a home made here; on Windows the
// Recycle Bin, which Wine may lack. Either it takes the theme and gives it back whole, or it takes
// nothing.
TEST(DeleteTheme, TheSystemsTrashTakesTheThemeAndGivesItBack) {
    const Shelf shelf;
#ifndef _WIN32
    // HOME and XDG_DATA_HOME are pointed into the scratch folder so the trash used lies there, and
    // both are put back afterwards.
    const std::string home = shelf.scratch.MakeFolder("home");
    const std::string data = shelf.scratch.MakeFolder("home/.local/share");
    // Kept as optional to tell an unset variable from an empty one when putting it back.
    const std::optional<std::string> old_home =
        std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    const std::optional<std::string> old_data =
        std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME"))
                                     : std::nullopt;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Sets back each saved value, or unsets a variable that had none.
    const auto restore_environment = [&] {
        old_home ? setenv("HOME", old_home->c_str(), 1) : unsetenv("HOME");
        old_data ? setenv("XDG_DATA_HOME", old_data->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    };
#else
    // Windows needs no environment change, so there is nothing to put back.
    const auto restore_environment = [] {};
#endif
    // Stays empty when the trash takes nothing.
    DeletedTheme deleted;
    try {
        deleted = DeleteTheme(shelf.Storm(), Deletion::ToTrash);
    } catch (const NoTrashError& error) {
        // Put back before FAIL or GTEST_SKIP, both of which end the test.
        restore_environment();
#ifndef _WIN32
        FAIL() << error.what();
#else
        EXPECT_EQ(shelf.Names(), kShelfNames);
        GTEST_SKIP() << "no Recycle Bin: " << error.what();
#endif
    }
    EXPECT_EQ(shelf.Names(), std::vector<std::string>{"taken.bmp"});
#ifndef _WIN32
    // The freedesktop trash writes one .trashinfo entry for each trashed file.
    EXPECT_EQ(shelf.scratch.Names("home/.local/share/Trash/info"),
              (std::vector<std::string>{"storm.bmp.trashinfo", "storm.wt.trashinfo",
                                        "storm.wtb.trashinfo"}));
#endif
    // With the real ops, so the system's trash gives the files back.
    RestoreTheme(deleted);
    restore_environment();
    EXPECT_EQ(shelf.Names(), kShelfNames);
    EXPECT_EQ(shelf.Bytes("storm.wtb"), NimbrelTheme());
#ifndef _WIN32
    // Both the info entries and the files themselves are gone from the trash.
    EXPECT_TRUE(shelf.scratch.Names("home/.local/share/Trash/info").empty());
    EXPECT_TRUE(shelf.scratch.Names("home/.local/share/Trash/files").empty());
#endif
}

}  // namespace
}  // namespace nimbrel
