/*
 * Checks WriteCompanionFiles, which writes two files beside a theme path ending in .wtb: a .wt
 * descriptor holding title, description and version in CRLF lines, and a .bmp thumbnail. The
 * thumbnail is a copy of the program folder's Muster.bmp, or, when a ThumbnailDrawer is passed,
 * the picture it draws from the theme file read back. The descriptor is written before the
 * thumbnail, and a failure throws FileError naming the file and stops there. The fixture gives
 * each test a scratch folder with a program folder holding the template and a themes folder; tests
 * also check the template's time stamp and that it is never written over.
 */
#include "host/companion_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "host/theme_maker.h"
#include "scratch_folder.h"
#include "theme/file_error.h"

namespace nimbrel {
namespace {

using test::FsPath;
using test::MakeReadOnly;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// The template's bytes; every copied thumbnail must equal them.
const std::string kTemplate = "BM template picture";

class CompanionFilesTest : public testing::Test {
  protected:
    // Members are set up before this body runs, so template_path_ and the program folder exist
    // when the template is written.
    CompanionFilesTest() { WriteBytes(template_path_, kTemplate); }

    std::string Themes(std::string_view name) const { return themes_ + sep_ + std::string(name); }

    ScratchFolder folder_;
    // Declared before the paths that use it, since members are set up in declaration order.
    const std::string sep_ = std::string(kPathSeparator);
    const std::string program_ = folder_.MakeFolder("program");
    const std::string themes_ = folder_.MakeFolder("themes");
    const std::string template_path_ = program_ + sep_ + "Muster.bmp";
};

TEST_F(CompanionFilesTest, WritesDescriptorAndThumbnailBesideTheTheme) {
    struct Case {
        std::string title;
        std::string description;
        std::string line2;
        std::string line3;
    };
    // The third case shows that quotes inside a value are written as they are and spaces are kept.
    // The last shows the descriptor's single-byte encoding: ö becomes 0xF6, € becomes 0x80 and a
    // character it cannot hold becomes '?'.
    const Case cases[] = {
        {"Storm", "Heavy weather", "Title = \"Storm\"", "Description = \"Heavy weather\""},
        {"", "", "Title = \"\"", "Description = \"\""},
        {"say \"hi\"", " x ", "Title = \"say \"hi\"\"", "Description = \" x \""},
        {"B\u00f6en \u20ac", "\u65e5",
         "Title = \"B\xf6"
         "en \x80\"",
         "Description = \"?\""},
    };
    for (const Case& c : cases) {
        // Every case writes the same theme path, so each call replaces the files of the one
        // before.
        WriteCompanionFiles(Themes("storm.wtb"), program_, c.title, c.description);
        EXPECT_EQ(ReadBytes(Themes("storm.wt")),
                  "[Main]\r\n" + c.line2 + "\r\n" + c.line3 + "\r\nVersion = 9.00\r\n");
        EXPECT_EQ(ReadBytes(Themes("storm.bmp")), kTemplate);
    }
    // Only the two companion files appear: the .wtb itself is not created and nothing else is left
    // behind.
    EXPECT_EQ(folder_.Names("themes"), (std::vector<std::string>{"storm.bmp", "storm.wt"}));
    EXPECT_EQ(ReadBytes(template_path_), kTemplate);
}

TEST_F(CompanionFilesTest, ReplacesEarlierCompanionFiles) {
    // Longer old files show that the new files are cut to their own length, not written over in
    // place.
    WriteBytes(Themes("storm.wt"), "an older and much longer descriptor text");
    WriteBytes(Themes("storm.bmp"), "an older and much longer thumbnail picture");
    WriteCompanionFiles(Themes("storm.wtb"), program_, "t", "d");
    EXPECT_EQ(ReadBytes(Themes("storm.wt")),
              "[Main]\r\nTitle = \"t\"\r\nDescription = \"d\"\r\nVersion = 9.00\r\n");
    EXPECT_EQ(ReadBytes(Themes("storm.bmp")), kTemplate);
}

// A failure names the file; what was there stays whole, and nothing after the failure happens.
TEST_F(CompanionFilesTest, FailuresNameTheFileAndKeepWhatWasThere) {
    // The read-only descriptor makes the first write fail.
    WriteBytes(Themes("locked.wt"), "old descriptor");
    MakeReadOnly(Themes("locked.wt"));
    try {
        WriteCompanionFiles(Themes("locked.wtb"), program_, "t", "d");
        FAIL() << "a read-only descriptor was replaced";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), Themes("locked.wt"));
        EXPECT_FALSE(error.reason().empty());
    }
    // The old descriptor is whole, and the thumbnail, which comes after it, was never written;
    // ReadBytes gives "<missing>" for an absent file.
    EXPECT_EQ(ReadBytes(Themes("locked.wt")), "old descriptor");
    EXPECT_EQ(ReadBytes(Themes("locked.bmp")), "<missing>");

    // With the template gone, the descriptor is written first and only the copy then fails, naming
    // the template's path.
    std::filesystem::remove(FsPath(template_path_));
    try {
        WriteCompanionFiles(Themes("storm.wtb"), program_, "t", "d");
        FAIL() << "no error for a missing template";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), template_path_);
    }
    EXPECT_EQ(ReadBytes(Themes("storm.wt")),
              "[Main]\r\nTitle = \"t\"\r\nDescription = \"d\"\r\nVersion = 9.00\r\n");
    EXPECT_EQ(ReadBytes(Themes("storm.bmp")), "<missing>");
}

TEST_F(CompanionFilesTest, AThemeNamedAfterTheTemplateLeavesTheTemplateAlone) {
    // Read-only, so that copying the template onto itself would fail.
    MakeReadOnly(template_path_);
    // Muster.wtb in the program folder puts the thumbnail on the template's own path, so the copy
    // must be skipped rather than made onto itself.
    WriteCompanionFiles(program_ + sep_ + "Muster.wtb", program_, "t", "d");
    EXPECT_EQ(ReadBytes(template_path_), kTemplate);
    EXPECT_EQ(ReadBytes(program_ + sep_ + "Muster.wt"),
              "[Main]\r\nTitle = \"t\"\r\nDescription = \"d\"\r\nVersion = 9.00\r\n");
}

TEST_F(CompanionFilesTest, TheTemplateTakesTheTimeOfTheRunWhenItCan) {
    using std::chrono::seconds;
    // Ten years back, far enough that a fresh stamp is surely later.
    const auto old_time = std::filesystem::last_write_time(FsPath(template_path_)) -
                          std::chrono::hours(24 * 365 * 10);
    for (const bool read_only : {false, true}) {
        // Reset each round, so the read-only round does not see the first round's stamp.
        std::filesystem::last_write_time(FsPath(template_path_), old_time);
        if (read_only) MakeReadOnly(template_path_);
        // Times are set to the whole second.
        const auto before = std::filesystem::file_time_type::clock::now() - seconds(1);
        WriteCompanionFiles(Themes("storm.wtb"), program_, "t", "d");

        const auto stamped = std::filesystem::last_write_time(FsPath(template_path_));
        // A read-only template keeps its old time, and that does not make the write fail.
        if (read_only) {
            EXPECT_EQ(stamped, old_time);
        } else {
            EXPECT_GE(stamped, before);
        }
        // The thumbnail is copied either way.
        EXPECT_EQ(ReadBytes(Themes("storm.bmp")), kTemplate);
    }
}

// The drawn thumbnail comes from the theme file as it was written, in place of the template's
// copy; the template is only read.
TEST_F(CompanionFilesTest, DrawnThumbnailIsDrawnFromTheThemeWritten) {
    ThemeRequest request{Themes("storm.wtb"), program_, false, "t", "d"};
    MapSet maps;
    maps.clouds.Fill(0xD6D6D6);  // grey 214: cumulus, 8/8
    SeededRandom random(3);
    // MakeTheme writes the theme file that the drawer's input is read back from.
    MakeTheme(maps, ThemeSettings{}, request, random);

    int calls = 0;
    // The drawer gets the theme as read from the file, the template's path and the template's
    // bytes, and returns the bytes to write as the thumbnail.
    const ThumbnailDrawer drawer = [&](const ThemeContents& theme, const std::string& path,
                                       std::string_view template_bytes) {
        ++calls;
        EXPECT_EQ(path, template_path_);
        EXPECT_EQ(template_bytes, kTemplate);
        EXPECT_EQ(theme.cells.size(), 4096u);
        // Every cell should carry the filled map's cumulus at full coverage, which shows the
        // drawer got what MakeTheme wrote.
        const bool all_cumulus =
            std::all_of(theme.cells.begin(), theme.cells.end(), [](const ThemeCell& cell) {
                return cell.block.clouds.size() == 2 &&
                       cell.block.clouds[0].type == 9 /* cumulus */ &&
                       cell.block.clouds[0].coverage == 8;
            });
        EXPECT_TRUE(all_cumulus);
        return std::string("BM drawn picture");
    };
    WriteCompanionFiles(Themes("storm.wtb"), program_, "t", "d", drawer);
    EXPECT_EQ(calls, 1);
    // The drawn picture takes the place of the template's copy, while the template stays as it
    // was.
    EXPECT_EQ(ReadBytes(Themes("storm.bmp")), "BM drawn picture");
    EXPECT_EQ(ReadBytes(template_path_), kTemplate);

    // A theme that does not read back is named, and the earlier thumbnail stays.
    WriteBytes(Themes("storm.wtb"), "not a theme");
    try {
        WriteCompanionFiles(Themes("storm.wtb"), program_, "t", "d", drawer);
        FAIL() << "a damaged theme was drawn";
    } catch (const FileError& error) {
        // The error names the theme file, and the drawer is not called again.
        EXPECT_EQ(error.path(), Themes("storm.wtb"));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadBytes(Themes("storm.bmp")), "BM drawn picture");
}

// However the theme's path is spelled, a thumbnail that is the template itself is never drawn
// over: every later theme still gets the template, and this theme shows it.
TEST_F(CompanionFilesTest, ADrawnThumbnailNeverReplacesTheTemplate) {
    // Three spellings of one path to the program folder's Muster.wtb, plus a folder link where
    // links can be made.
    std::vector<std::string> theme_paths = {
        program_ + sep_ + "Muster.wtb",
        program_ + sep_ + "." + sep_ + "Muster.wtb",
        themes_ + sep_ + ".." + sep_ + "program" + sep_ + "Muster.wtb",
    };
#ifndef _WIN32  // links to folders need privileges on Windows
    std::filesystem::create_directory_symlink(FsPath(program_), FsPath(folder_.File("linked")));
    theme_paths.push_back(folder_.File("linked") + sep_ + "Muster.wtb");
#endif
    // The theme is there, so that only the template's guard keeps the drawing away.
    SeededRandom random(3);
    // The theme is written at the first path, so it reads back for every spelling and only the
    // template's guard can keep the drawer from running.
    MakeTheme(MapSet{}, ThemeSettings{}, {theme_paths[0], program_, false, "t", "d"}, random);
    for (const std::string& theme : theme_paths) {
        SCOPED_TRACE(theme);
        bool drawn = false;
        WriteCompanionFiles(theme, program_, "t", "d",
                            [&](const ThemeContents&, const std::string&, std::string_view) {
                                drawn = true;
                                return std::string("BM drawn picture");
                            });
        // The drawer must not run for any spelling, since its picture would land on the template.
        EXPECT_FALSE(drawn);
        EXPECT_EQ(ReadBytes(template_path_), kTemplate);
        // The descriptor is still written for each spelling.
        EXPECT_EQ(ReadBytes(program_ + sep_ + "Muster.wt"),
                  "[Main]\r\nTitle = \"t\"\r\nDescription = \"d\"\r\nVersion = 9.00\r\n");
    }
}

}  // namespace
}  // namespace nimbrel
