/*
 * Checks that a theme file is written as one byte stream in a fixed order: first header, the
 * global weather block, the grid header, then 4096 cell blocks row by row. It also checks that the
 * wind direction is drawn once after the global block's draws and shared by every cell, that a
 * seed can be searched for a wanted direction, and that file size follows the cloud records. The
 * file system is replaced by FakeFileOps, which records each existence query and write.
 * WriteThemeFileTest::Run needs BeginGeneration before WriteThemeFile, with both using the same
 * random source.
 */
#include "theme/theme_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scripted_random.h"
#include "theme/file_error.h"
#include "theme/format.h"
#include "theme/theme_reader.h"

namespace nimbrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Draw;
using test::ScriptedRandom;

// Puts the same level into all three colour bytes, so 94 gives 0x5E5E5E, a grey the maps read as
// level 94.
std::uint32_t Grey(int level) {
    return static_cast<std::uint32_t>(level) * 0x010101u;
}

// Records what the run asks of the platform; the files themselves are the host's tests.
class FakeFileOps : public ThemeFileOps {
  public:
    // One recorded call to WriteFile: the path, the replace order it was given and a copy of the
    // bytes.
    struct Write {
        std::string target;
        Replace replace;
        Bytes bytes;
    };

    // Answer FileExists gives for every path; tests set it to choose between a fresh target and
    // one that holds a theme.
    bool target_exists = false;
    // When set, WriteFile throws only after recording the write, so a test can still inspect the
    // bytes that were offered.
    bool fail_write = false;
    std::vector<std::string> exists_queries;
    std::vector<Write> writes;

    bool FileExists(const std::string& path) override {
        exists_queries.push_back(path);
        return target_exists;
    }

    void WriteFile(const std::string& target, std::string_view bytes, Replace replace) override {
        writes.push_back({target, replace, Bytes(bytes.begin(), bytes.end())});
        // The reason "Disk full" is what AFailedWriteReachesTheCallerNamingTheTarget expects to
        // find on the error.
        if (fail_write) throw FileError("cannot write theme file", target, "Disk full");
    }
};

class WriteThemeFileTest : public testing::Test {
  protected:
    // Starts a generation from the settings and the same random source, then writes through the
    // fake, so every draw comes from one stream in order.
    Bytes Run(const MapSet& maps, const ThemeSettings& settings, RandomSource& random,
              Replace replace = Replace::Allowed) {
        GenerationState state = BeginGeneration(settings, random);
        WriteThemeFile(maps, settings, target_, replace, state, random, files_);
        // Each run must hand over exactly one complete file; tests that call Run more than once
        // clear or reset files_ between calls to keep this true.
        EXPECT_EQ(files_.writes.size(), 1u);
        // Returns empty bytes rather than indexing into an empty vector when the expectation above
        // has failed.
        return files_.writes.empty() ? Bytes{} : files_.writes.back().bytes;
    }

    std::string target_ = "/themes/storm.wtb";
    FakeFileOps files_;
};

// The same seed always gives the same three maps, because each pixel takes the next mt19937 value
// modulo 256 as its grey level.
MapSet MottledMaps(unsigned seed) {
    std::mt19937 levels(seed);
    MapSet maps;
    for (WeatherMap* map : {&maps.clouds, &maps.cloud_height, &maps.visibility}) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) map->Set(x, y, Grey(static_cast<int>(levels() % 256)));
        }
    }
    return maps;
}

TEST_F(WriteThemeFileTest, WritesHeadersAndBlocksInFileOrder) {
    const MapSet maps = MottledMaps(7);
    ThemeSettings settings;
    settings.thunderstorm_probability = 4;
    settings.precipitation_probability = 6;
    settings.turbulent = 1;

    // A twin source with the same seed replays the exact draw sequence, so the step-by-step build
    // below must reproduce the file byte for byte.
    SeededRandom random(99);
    const Bytes file = Run(maps, settings, random);

    // The same run, step by step: first header, global block, grid header, the wind direction,
    // then the cells row by row.
    SeededRandom twin(99);
    GenerationState state = BeginGeneration(settings, twin);
    Bytes expected;
    WriteFirstHeader(expected);
    // The global block is built with true and cell 0, 0, drawn before the grid header.
    WriteWeatherBlock(expected, BuildWeatherBlock(maps, settings, true, 0, 0, state, twin));
    // Remembered so the 18 grid-header bytes can be found in the written file.
    const std::size_t grid_header_at = expected.size();
    WriteGridHeader(expected);
    // The direction is drawn between the grid header and the first cell, matching the order
    // WriteThemeFile must follow.
    DrawWindDirection(state, twin);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            WriteWeatherBlock(expected,
                              BuildWeatherBlock(maps, settings, false, x, y, state, twin));
        }
    }
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected);
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(grid_header_at),
                    file.begin() + static_cast<std::ptrdiff_t>(grid_header_at + 18)),
              Bytes(kGridHeaderBytes.begin(), kGridHeaderBytes.end()));
    // If either run had taken more or fewer draws, the next values of the two sources would
    // differ.
    EXPECT_EQ(twin.Next(), random.Next()) << "both runs took the same number of draws";
}

// Maps without clouds make every block 168 bytes, so each block's place in the file is known.
TEST_F(WriteThemeFileTest, GivesTheGlobalBlockDirectionZeroAndTheCellsOneDrawnDirection) {
    MapSet maps;
    maps.visibility.Set(1, 0, Grey(255));    // marks the second cell block
    maps.visibility.Set(63, 63, Grey(255));  // marks the last
    ThemeSettings settings;
    // Five draws for the global block, then 200 from the 0..359 draw as the direction every cell
    // must carry.
    std::vector<Draw> script = {{0, 30, 0}, {0, 30, 0}, {0, 3, 0},
                                {1, 2, 1},  {1, 8, 1},  {0, 359, 200}};
    ScriptedRandom random(script);

    const Bytes file = Run(maps, settings, random);

    // 6-byte first header plus 168-byte global block plus 18-byte grid header plus 4096 × 168
    // bytes of cells gives 688320.
    ASSERT_EQ(file.size(), 688320u);
    const auto float_at = [&](std::size_t offset) {
        return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                     file.begin() + static_cast<std::ptrdiff_t>(offset + 4));
    };
    const auto as_bytes = [](float value) {
        const auto b = MKS(value);
        return Bytes(b.begin(), b.end());
    };
    // Direction field sits 12 bytes into the first wind record, after the index record; the second
    // wind record's direction is one kWindRecordSize further.
    const std::size_t direction = kIndexRecordSize + 12;
    const std::size_t second_direction = direction + kWindRecordSize;
    const std::size_t visibility = kIndexRecordSize + 2 * kWindRecordSize;
    EXPECT_EQ(float_at(6 + direction), as_bytes(0));
    EXPECT_EQ(float_at(6 + second_direction), as_bytes(0));
    for (std::size_t cell = 0; cell < 4096; ++cell) {
        // Cell blocks start after the first header, global block and grid header; cell 1 is (1, 0)
        // and cell 4095 is (63, 63) in row order.
        const std::size_t block = 6 + 168 + 18 + 168 * cell;
        ASSERT_EQ(float_at(block + direction), as_bytes(200)) << "cell " << cell;
        ASSERT_EQ(float_at(block + second_direction), as_bytes(200)) << "cell " << cell;
        const bool marked = cell == 1 || cell == 4095;
        // Grey 255 shows as 10195 in the visibility field and the level 0 of the unmarked cells as
        // 60000.
        ASSERT_EQ(float_at(block + visibility), as_bytes(marked ? 10195 : 60000))
            << "cell " << cell;
    }

    // The wind direction is drawn once, right after the global block's five draws.
    const std::vector<Draw>& draws = random.draws();
    // Five draws for the global block, one for the direction, then five per cell; any other count
    // means a draw was added or moved.
    ASSERT_EQ(draws.size(), 5 + 1 + 4096 * 5u);
    EXPECT_EQ(std::vector<Draw>(draws.begin(), draws.begin() + 6), script);
    // The 0..359 range is used for the direction and nowhere else.
    EXPECT_EQ(std::count_if(draws.begin(), draws.end(),
                            [](const Draw& d) { return d.lo == 0 && d.hi == 359; }),
              1);
}

// The seed search: the theme of the seed found blows from the direction asked for in every cell,
// as the file holds it, with turbulence and storms drawn before the direction.
TEST_F(WriteThemeFileTest, SeedForWindDirectionGivesAThemeBlowingFromThatDirection) {
    const MapSet maps = MottledMaps(3);
    ThemeSettings settings;
    settings.turbulent = 1;
    settings.thunderstorm_probability = 5;
    settings.precipitation_probability = 3;
    struct Case {
        std::uint64_t from;
        int asked;
        double in_file;
    };
    // Asking for 360 finds a seed whose file holds 0, so 360 and 0 come out the same.
    for (const Case c : {Case{1000, 270, 270}, Case{0, 5, 5}, Case{77, 360, 0}, Case{9, 0, 0}}) {
        const std::uint64_t seed = SeedForWindDirection(maps, settings, c.from, c.asked);
        EXPECT_GE(seed, c.from);
        EXPECT_EQ(DrawnWindDirection(maps, settings, seed), c.in_file);
        SeededRandom random(seed);
        const ThemeContents theme = ReadTheme(Run(maps, settings, random));
        // Cleared so the next case's Run again sees exactly one write.
        files_.writes.clear();
        EXPECT_EQ(theme.global.winds[0].direction, 0);
        for (const std::size_t cell : {std::size_t{0}, std::size_t{2000}, std::size_t{4095}}) {
            EXPECT_EQ(theme.cells[cell].block.winds[0].direction, c.in_file) << "seed " << seed;
            EXPECT_EQ(theme.cells[cell].block.winds[1].direction, c.in_file) << "seed " << seed;
        }
        // Every seed before it, from `from` on, draws another direction.
        for (std::uint64_t earlier = c.from; earlier < seed; ++earlier) {
            ASSERT_NE(DrawnWindDirection(maps, settings, earlier), c.in_file) << earlier;
        }
    }
}

TEST_F(WriteThemeFileTest, FileSizeFollowsTheCloudRecords) {
    struct Case {
        int clouds_level;
        std::size_t size;
    };
    // All three sizes are 24 header bytes plus 4097 blocks: 168 bytes each at level 0 (688320),
    // 256 at level 30 (1048856) and 212 at level 200.
    for (const Case c : {Case{0, 688320}, Case{30, 1048856}, Case{200, 24 + 4097 * 212}}) {
        MapSet maps;
        maps.clouds.Fill(Grey(c.clouds_level));
        SeededRandom random(3);
        files_.writes.clear();
        EXPECT_EQ(Run(maps, ThemeSettings{}, random).size(), c.size) << "level " << c.clouds_level;
    }
}

// A theme is replaced only when the order allows it and the target is reported to hold one;
// every other write refuses whatever it finds there.
TEST_F(WriteThemeFileTest, ReplacesOnlyWhenAllowedAndTheTargetIsReportedToExist) {
    struct Case {
        Replace asked;
        bool exists;
        Replace written;
    };
    const Case cases[] = {
        {Replace::Allowed, false, Replace::Refused},
        {Replace::Allowed, true, Replace::Allowed},
        {Replace::Refused, false, Replace::Refused},
        {Replace::Refused, true, Replace::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "allowed " << (c.asked == Replace::Allowed) << ", exists " << c.exists);
        // A fresh fake per case, so queries and writes of earlier cases do not leak into the
        // checks.
        files_ = FakeFileOps{};
        files_.target_exists = c.exists;
        SeededRandom random(5);
        Run(MapSet{}, ThemeSettings{}, random, c.asked);
        ASSERT_EQ(files_.writes.size(), 1u);
        // Only an allowed replace must ask whether the target exists, and it asks once, for the
        // target itself.
        if (c.asked == Replace::Allowed) {
            EXPECT_EQ(files_.exists_queries, std::vector<std::string>{target_});
        }
        EXPECT_EQ(files_.writes[0].target, target_);
        EXPECT_EQ(files_.writes[0].replace, c.written);
    }
}

TEST_F(WriteThemeFileTest, AFailedWriteReachesTheCallerNamingTheTarget) {
    files_.fail_write = true;
    ThemeSettings settings;
    SeededRandom random(5);
    GenerationState state = BeginGeneration(settings, random);
    try {
        WriteThemeFile(MapSet{}, settings, target_, Replace::Allowed, state, random, files_);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), target_);
        EXPECT_EQ(error.reason(), "Disk full");
    }
    ASSERT_EQ(files_.writes.size(), 1u);
    // Empty maps give 168-byte blocks, so the whole 688320-byte file was offered before the
    // failure surfaced.
    EXPECT_EQ(files_.writes[0].bytes.size(), 688320u);
}

}  // namespace
}  // namespace nimbrel
