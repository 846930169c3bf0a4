#include "host/theme_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_folder.h"
#include "theme/file_error.h"

namespace nimbrel {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

// The one road of the window and the command-line tool: the theme, then its companions; the
// caller hears when writing starts, before any file is there.
TEST(MakeTheme, WritesTheThemeThenItsCompanionsWhenAsked) {
    for (const bool companions : {true, false}) {
        SCOPED_TRACE(companions ? "with companions" : "theme only");
        ScratchFolder folder;
        const std::string program = folder.MakeFolder("program");
        WriteBytes(program + std::string(kPathSeparator) + "Muster.bmp", "BM template");
        const std::string themes = folder.MakeFolder("themes");
        const ThemeRequest request{themes + std::string(kPathSeparator) + "storm.wtb", program,
                                   companions, "Storm", "Rain"};
        MapSet maps;
        maps.clouds.Fill(0x808080);

        int calls = 0;
        SeededRandom random(11);
        MakeTheme(maps, ThemeSettings{}, request, random, [&] {
            ++calls;
            EXPECT_EQ(folder.Names("themes"), Names{}) << "a file came before the call";
        });

        EXPECT_EQ(calls, 1);
        EXPECT_EQ(folder.Names("themes"),
                  companions ? (Names{"storm.bmp", "storm.wt", "storm.wtb"}) : Names{"storm.wtb"});
        EXPECT_GT(ReadBytes(request.target).size(), 4097u * 124u);
        if (companions) {
            EXPECT_EQ(ReadBytes(themes + std::string(kPathSeparator) + "storm.bmp"), "BM template");
        }
    }
}

// A theme that cannot be written stops the road: no companions are written for it.
TEST(MakeTheme, AFailedThemeWritesNoCompanions) {
    ScratchFolder folder;
    const std::string program = folder.MakeFolder("program");
    WriteBytes(program + std::string(kPathSeparator) + "Muster.bmp", "BM template");
    const std::string blocked = folder.MakeFolder("storm.wtb");  // a folder where the theme goes
    const ThemeRequest request{blocked, program, true, "Storm", "Rain"};
    SeededRandom random(11);
    EXPECT_THROW(MakeTheme(MapSet{}, ThemeSettings{}, request, random), FileError);
    EXPECT_EQ(folder.Names(), (Names{"program", "storm.wtb"}));
}

// Without replacing, a theme already there stays whole and stops the road, as one that turns up
// after the caller looked would.
TEST(MakeTheme, WithoutReplacingLeavesAThemeThereWhole) {
    ScratchFolder folder;
    const std::string program = folder.MakeFolder("program");
    WriteBytes(program + std::string(kPathSeparator) + "Muster.bmp", "BM template");
    const std::string themes = folder.MakeFolder("themes");
    ThemeRequest request{themes + std::string(kPathSeparator) + "storm.wtb", program, true, "Storm",
                         "Rain"};
    request.replace = Replace::Refused;
    WriteBytes(request.target, "the pilot's own theme");
    SeededRandom random(11);
    try {
        MakeTheme(MapSet{}, ThemeSettings{}, request, random);
        ADD_FAILURE() << "the theme there was replaced";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), request.target);
    }
    EXPECT_EQ(ReadBytes(request.target), "the pilot's own theme");
    EXPECT_EQ(folder.Names("themes"), Names{"storm.wtb"});
}

}  // namespace
}  // namespace nimbrel
