/*
 * Tests how 64 by 64 weather maps are cut from whole pictures: CutMap copies the piece at an
 * offset and gives 0 past the picture's edge, CutRandomMap draws the offset x then y from 1 to a
 * limit, and CutStartupMaps cuts the clouds, cloud-height and visibility maps in that order from
 * one source. Each source pixel encodes its own place, so any wrong copy shows where it came from.
 */
#include "theme/map_cut.h"

#include <gtest/gtest.h>

#include <vector>

#include "scripted_random.h"

namespace nimbrel {
namespace {

using test::Draw;
using test::ScriptedRandom;

// A source whose every pixel tells where it is: x in the red byte, y in the green, `tag` in blue.
WholePicture Numbered(int width, int height, std::uint32_t tag) {
    // Pixels go in row by row, so row y starts at index y * width; x and y stay below 256 so each
    // fits its byte.
    WholePicture source{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            source.colours.push_back(static_cast<std::uint32_t>(x) |
                                     static_cast<std::uint32_t>(y) << 8 | tag << 16);
        }
    }
    return source;
}

std::uint32_t PixelOf(int x, int y, std::uint32_t tag) {
    return static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 8 | tag << 16;
}

TEST(CutMap, CopiesThePieceAtTheOffsetAndBlackBeyondTheEdge) {
    const WholePicture source = Numbered(70, 66, 9);
    struct Case {
        int ox;
        int oy;
    };
    // Offsets (0, 0) and (3, 2) fit inside the 70 by 66 source, while (10, 5) runs over: map
    // columns from 60 and rows from 61 lie beyond the edge and must read 0.
    for (const Case c : {Case{0, 0}, Case{3, 2}, Case{10, 5}}) {
        const WeatherMap map = CutMap(source, c.ox, c.oy);
        for (int j = 0; j < 64; ++j) {
            for (int i = 0; i < 64; ++i) {
                const bool inside = c.ox + i < 70 && c.oy + j < 66;
                ASSERT_EQ(map.At(i, j), inside ? PixelOf(c.ox + i, c.oy + j, 9) : 0u)
                    << "offset (" << c.ox << ", " << c.oy << "), map (" << i << ", " << j << ")";
            }
        }
    }
}

TEST(CutRandomMap, DrawsXThenYUpToTheLimit) {
    const WholePicture source = Numbered(80, 80, 1);
    // The script uses kClickCutLimit as its bound, so it matches only if CutRandomMap draws up to
    // the limit it was given; the literal 1215 in the expected log pins the constant.
    ScriptedRandom random({{1, kClickCutLimit, 7}, {1, kClickCutLimit, 2}});
    const WeatherMap map = CutRandomMap(source, kClickCutLimit, random);
    EXPECT_EQ(random.draws(), (std::vector<Draw>{{1, 1215, 7}, {1, 1215, 2}}));
    EXPECT_EQ(map, CutMap(source, 7, 2));
}

TEST(CutStartupMaps, CutsCloudsThenCloudHeightThenVisibility) {
    const WholePicture clouds = Numbered(80, 80, 1);
    const WholePicture height = Numbered(80, 80, 2);
    const WholePicture visibility = Numbered(80, 80, 3);
    // An x and a y per map, all from 1 to 1210, taken in the order clouds, cloud height,
    // visibility.
    const std::vector<Draw> draws = {{1, 1210, 1}, {1, 1210, 2}, {1, 1210, 3},
                                     {1, 1210, 4}, {1, 1210, 5}, {1, 1210, 6}};
    ScriptedRandom random(draws);
    const MapSet maps = CutStartupMaps<WholePicture>({&clouds, &height, &visibility}, random);
    EXPECT_EQ(random.draws(), draws);
    EXPECT_EQ(maps.clouds, CutMap(clouds, 1, 2));
    EXPECT_EQ(maps.cloud_height, CutMap(height, 3, 4));
    EXPECT_EQ(maps.visibility, CutMap(visibility, 5, 6));
}

// A map given whole draws nothing: the next map takes the draws it would have taken.
TEST(CutStartupMaps, AMapGivenWholeIsSkippedWithItsDraws) {
    const WholePicture clouds = Numbered(80, 80, 1);
    const WholePicture visibility = Numbered(80, 80, 3);
    const std::vector<Draw> draws = {{1, 1210, 1}, {1, 1210, 2}, {1, 1210, 3}, {1, 1210, 4}};
    ScriptedRandom random(draws);
    const MapSet maps = CutStartupMaps<WholePicture>({&clouds, nullptr, &visibility}, random);
    EXPECT_EQ(random.draws(), draws);
    EXPECT_EQ(maps.clouds, CutMap(clouds, 1, 2));
    // The map that was given whole stays a default WeatherMap.
    EXPECT_EQ(maps.cloud_height, WeatherMap{});
    EXPECT_EQ(maps.visibility, CutMap(visibility, 3, 4));
}

}  // namespace
}  // namespace nimbrel
