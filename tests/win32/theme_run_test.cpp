/*
 * Runs WriteThemeFile end to end through HostThemeFileOps, inside scratch folders whose names hold
 * non-ASCII UTF-8 bytes. Each Run seeds its own random source the same way, so equal maps and
 * settings give equal bytes. One test checks that an existing theme is replaced whole; the other
 * checks that a hidden theme is refused with a FileError and left as it was.
 */
#include "theme/theme_run.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/file_system.h"
#include "host/system_text_win32.h"
#include "scratch_folder.h"
#include "theme/file_error.h"
#include "theme/generation.h"

namespace nimbrel {
namespace {

using test::Attributes;
using test::Content;
using test::MakeFile;
using test::ScratchFolder;

// A whole run as GO makes it, with folder names outside ASCII so that every file operation of
// the run has to take its path as UTF-8.
class ThemeRunTest : public ::testing::Test {
  protected:
    // Both folders are made inside scratch_, which is declared first and so exists before them; it
    // is also destroyed after them.
    ThemeRunTest()
        : programs_(scratch_.path(), "Programme \xc3\xa9t\xc3\xa9"),
          themes_(scratch_.path(), "Th\xc3\xa8mes \xe5\xa4\xa9") {
        maps_.clouds.Fill(0x808080);
        maps_.cloud_height.Fill(0x404040);
        maps_.visibility.Fill(0xC0C0C0);
    }

    void Run(const std::string& target) {
        // A fresh source with the same seed on every call lets two runs be compared byte for byte.
        SeededRandom random(2004);
        GenerationState state = BeginGeneration(settings_, random);
        HostThemeFileOps files;
        WriteThemeFile(maps_, settings_, target, Replace::Allowed, state, random, files);
    }

    ScratchFolder scratch_;
    ScratchFolder programs_;
    ScratchFolder themes_;
    MapSet maps_;
    ThemeSettings settings_;
};

TEST_F(ThemeRunTest, ReplacesAnEarlierThemeWithTheWholeNewOne) {
    const std::string fresh = themes_.File("fresh.wtb");
    const std::string earlier = themes_.File("storm.wtb");
    MakeFile(earlier, "earlier theme");
    Run(fresh);
    Run(earlier);
    EXPECT_GT(Content(fresh).size(), 4097u * 124u);
    EXPECT_EQ(Content(earlier), Content(fresh)) << "the same seed gives the same theme";
    EXPECT_TRUE(programs_.Names().empty()) << "nothing is written beside the program";
    // Only fresh.wtb and storm.wtb may remain.
    EXPECT_EQ(themes_.Names().size(), 2u) << "the temporary file is gone";
}

TEST_F(ThemeRunTest, LeavesAHiddenThemeWholeAndNamesIt) {
    const std::string hidden = themes_.File("storm.wtb");
    MakeFile(hidden, "hidden theme", FILE_ATTRIBUTE_HIDDEN);
    try {
        Run(hidden);
        // ADD_FAILURE, unlike FAIL, lets the checks below still run.
        ADD_FAILURE() << "the hidden theme was replaced";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), hidden);
        EXPECT_NE(std::string(error.what()).find(hidden), std::string::npos);
    }
    EXPECT_EQ(Content(hidden), "hidden theme");
    EXPECT_EQ(Attributes(hidden) & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
    // The hidden file alone is left.
    EXPECT_EQ(themes_.Names().size(), 1u) << "the run removes its temporary file";
}

}  // namespace
}  // namespace nimbrel
