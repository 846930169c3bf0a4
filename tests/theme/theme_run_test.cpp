#include "theme/theme_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "scripted_random.h"
#include "theme/file_error.h"
#include "theme/format.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::Draw;
using test::ScriptedRandom;

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Grey(int level) {
    return static_cast<std::uint32_t>(level) * 0x010101u;
}

// Records what the run asks of the platform and puts the file in place by a plain rename.
class FakeFileOps : public ThemeFileOps {
  public:
    struct Placement {
        std::string temporary;
        std::string target;
        bool replace;
        Bytes bytes;  // of the temporary file when it was handed over
    };

    bool target_exists = false;
    bool fail_placement = false;
    std::vector<std::string> exists_queries;
    std::vector<Placement> placements;

    bool FileExists(const std::string& path) override {
        exists_queries.push_back(path);
        return target_exists;
    }

    void PutInPlace(const std::string& temporary, const std::string& target,
                    bool replace) override {
        placements.push_back({temporary, target, replace, ReadAll(temporary)});
        if (fail_placement) throw FileError("cannot move theme file", target, "Disk full");
        fs::rename(temporary, target);
    }
};

class WriteThemeFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("nimbrel-theme-run-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
        temporary_ = (folder_ / "wtemp.bgl").string();
        target_ = (folder_ / "storm.wtb").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    Bytes Run(const MapSet& maps, const ThemeSettings& settings, RandomSource& random) {
        GenerationState state = BeginGeneration(settings, random);
        WriteThemeFile(maps, settings, target_, temporary_, state, random, files_);
        EXPECT_EQ(files_.placements.size(), 1u);
        return files_.placements.empty() ? Bytes{} : files_.placements.back().bytes;
    }

    fs::path folder_;
    std::string temporary_;
    std::string target_;
    FakeFileOps files_;
};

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

    SeededRandom random(99);
    const Bytes file = Run(maps, settings, random);

    // The same run, step by step: first header, global block, grid header, the wind direction,
    // then the cells row by row.
    SeededRandom twin(99);
    GenerationState state = BeginGeneration(settings, twin);
    Bytes expected;
    WriteFirstHeader(expected);
    WriteWeatherBlock(expected, BuildWeatherBlock(maps, settings, true, 0, 0, state, twin));
    const std::size_t grid_header_at = expected.size();
    WriteGridHeader(expected);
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
    EXPECT_EQ(twin.Next(), random.Next()) << "both runs took the same number of draws";
    EXPECT_EQ(ReadAll(target_), file);
    EXPECT_FALSE(fs::exists(temporary_));
}

// Maps without clouds make every block 168 bytes, so each block's place in the file is known.
TEST_F(WriteThemeFileTest, GivesTheGlobalBlockDirectionZeroAndTheCellsOneDrawnDirection) {
    MapSet maps;
    maps.visibility.Set(1, 0, Grey(255));    // marks the second cell block
    maps.visibility.Set(63, 63, Grey(255));  // marks the last
    ThemeSettings settings;
    std::vector<Draw> script = {{0, 30, 0}, {0, 30, 0}, {0, 3, 0},
                                {1, 2, 1},  {1, 8, 1},  {0, 359, 200}};
    ScriptedRandom random(script);

    const Bytes file = Run(maps, settings, random);

    ASSERT_EQ(file.size(), 688320u);
    const auto float_at = [&](std::size_t offset) {
        return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                     file.begin() + static_cast<std::ptrdiff_t>(offset + 4));
    };
    const auto as_bytes = [](float value) {
        const auto b = MKS(value);
        return Bytes(b.begin(), b.end());
    };
    const std::size_t direction = kIndexRecordSize + 12;
    const std::size_t second_direction = direction + kWindRecordSize;
    const std::size_t visibility = kIndexRecordSize + 2 * kWindRecordSize;
    EXPECT_EQ(float_at(6 + direction), as_bytes(0));
    EXPECT_EQ(float_at(6 + second_direction), as_bytes(0));
    for (std::size_t cell = 0; cell < 4096; ++cell) {
        const std::size_t block = 6 + 168 + 18 + 168 * cell;
        ASSERT_EQ(float_at(block + direction), as_bytes(200)) << "cell " << cell;
        ASSERT_EQ(float_at(block + second_direction), as_bytes(200)) << "cell " << cell;
        const bool marked = cell == 1 || cell == 4095;
        ASSERT_EQ(float_at(block + visibility), as_bytes(marked ? 10195 : 60000))
            << "cell " << cell;
    }

    // The wind direction is drawn once, right after the global block's five draws.
    const std::vector<Draw>& draws = random.draws();
    ASSERT_EQ(draws.size(), 5 + 1 + 4096 * 5u);
    EXPECT_EQ(std::vector<Draw>(draws.begin(), draws.begin() + 6), script);
    EXPECT_EQ(std::count_if(draws.begin(), draws.end(),
                            [](const Draw& d) { return d.lo == 0 && d.hi == 359; }),
              1);
}

TEST_F(WriteThemeFileTest, FileSizeFollowsTheCloudRecords) {
    struct Case {
        int clouds_level;
        std::size_t size;
    };
    for (const Case c : {Case{0, 688320}, Case{30, 1048856}, Case{200, 24 + 4097 * 212}}) {
        MapSet maps;
        maps.clouds.Fill(Grey(c.clouds_level));
        SeededRandom random(3);
        files_.placements.clear();
        EXPECT_EQ(Run(maps, ThemeSettings{}, random).size(), c.size) << "level " << c.clouds_level;
    }
}

TEST_F(WriteThemeFileTest, EmptiesATemporaryFileLeftByAnEarlierRun) {
    WriteAll(temporary_, Bytes(2'000'000, 0xEE));
    SeededRandom random(5);
    const Bytes file = Run(MapSet{}, ThemeSettings{}, random);
    ASSERT_EQ(file.size(), 688320u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6),
              Bytes(kFirstHeaderBytes.begin(), kFirstHeaderBytes.end()));
    EXPECT_EQ(std::count(file.end() - 200, file.end(), 0xEE), 0);
}

TEST_F(WriteThemeFileTest, ReplacesOnlyWhenTheTargetIsReportedToExist) {
    for (bool exists : {false, true}) {
        fs::remove(target_);
        files_ = FakeFileOps{};
        files_.target_exists = exists;
        SeededRandom random(5);
        Run(MapSet{}, ThemeSettings{}, random);
        ASSERT_EQ(files_.placements.size(), 1u);
        EXPECT_EQ(files_.exists_queries, std::vector<std::string>{target_});
        EXPECT_EQ(files_.placements[0].temporary, temporary_);
        EXPECT_EQ(files_.placements[0].target, target_);
        EXPECT_EQ(files_.placements[0].replace, exists);
    }
}

TEST_F(WriteThemeFileTest, UnwritableTemporaryFileFailsBeforeTouchingTheTarget) {
    WriteAll(target_, Bytes{'o', 'l', 'd'});
    const std::string temporary = (folder_ / "missing" / "wtemp.bgl").string();
    ThemeSettings settings;
    SeededRandom random(5);
    GenerationState state = BeginGeneration(settings, random);
    try {
        WriteThemeFile(MapSet{}, settings, target_, temporary, state, random, files_);
        FAIL() << "no error for " << temporary;
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "cannot write theme file");
        EXPECT_EQ(error.path(), temporary);
        EXPECT_FALSE(error.reason().empty());
        EXPECT_NE(error.reason(), "unknown error");
    }
    EXPECT_TRUE(files_.exists_queries.empty());
    EXPECT_TRUE(files_.placements.empty());
    EXPECT_EQ(ReadAll(target_), (Bytes{'o', 'l', 'd'}));
}

TEST_F(WriteThemeFileTest, FailedPlacementRemovesTheTemporaryFile) {
    WriteAll(target_, Bytes{'o', 'l', 'd'});
    files_.target_exists = true;
    files_.fail_placement = true;
    ThemeSettings settings;
    SeededRandom random(5);
    GenerationState state = BeginGeneration(settings, random);
    EXPECT_THROW(WriteThemeFile(MapSet{}, settings, target_, temporary_, state, random, files_),
                 FileError);
    ASSERT_EQ(files_.placements.size(), 1u);
    EXPECT_EQ(files_.placements[0].bytes.size(), 688320u);
    EXPECT_FALSE(fs::exists(temporary_));
    EXPECT_EQ(ReadAll(target_), (Bytes{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace nimbrel
