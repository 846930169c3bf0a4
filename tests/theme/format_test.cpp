/*
 * Checks the byte format of theme files against expected bytes written out by hand. The tests
 * cover the single-precision encoding of numbers, the two fixed headers, whole weather blocks with
 * one cloud record and with three, appending to a stream, the sizes derived from record counts,
 * and the cap on cloud layers. A change to any record's layout shows up here as a byte mismatch.
 */
#include "theme/format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace nimbrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies `size` bytes starting at `offset`; the caller keeps that range inside `bytes`.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(Mks, GivesTheSinglePrecisionBytesLeastSignificantFirst) {
    struct Case {
        float value;
        std::array<std::uint8_t, 4> bytes;
    };
    // Each case is the IEEE 754 single-precision pattern in little-endian order: 1000.0f is
    // 0x447A0000, written 00 00 7A 44, and 30.48f, which has no exact form, gives 0x41F3D70A.
    const Case cases[] = {
        {1000.0f, {0x00, 0x00, 0x7A, 0x44}},     {2000.0f, {0x00, 0x00, 0xFA, 0x44}},
        {15000.0f, {0x00, 0x60, 0x6A, 0x46}},    {3.0f, {0x00, 0x00, 0x40, 0x40}},
        {12.0f, {0x00, 0x00, 0x40, 0x41}},       {-1.0f, {0x00, 0x00, 0x80, 0xBF}},
        {0.0f, {0x00, 0x00, 0x00, 0x00}},        {30.48f, {0x0A, 0xD7, 0xF3, 0x41}},
        {-450.0f, {0x00, 0x00, 0xE1, 0xC3}},     {1013.0f, {0x00, 0x40, 0x7D, 0x44}},
        {16777216.0f, {0x00, 0x00, 0x80, 0x4B}}, {1.5f, {0x00, 0x00, 0xC0, 0x3F}},
    };
    for (const Case& c : cases) EXPECT_EQ(MKS(c.value), c.bytes) << c.value;
}

TEST(Headers, AreTheFixedBytes) {
    Bytes first;
    WriteFirstHeader(first);
    EXPECT_EQ(first, (Bytes{0x09, 0x00, 0x00, 0x00, 0x01, 0xFD}));
    // Checked against both a literal and the exported constant, so the two cannot drift apart.
    EXPECT_EQ(first, Bytes(kFirstHeaderBytes.begin(), kFirstHeaderBytes.end()));

    Bytes grid;
    WriteGridHeader(grid);
    EXPECT_EQ(grid, (Bytes{0x02, 0xFD, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x01, 0x00,
                           0xC1, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(grid, Bytes(kGridHeaderBytes.begin(), kGridHeaderBytes.end()));
}

TEST(WriteWeatherBlock, WritesAOneCloudBlockByteForByte) {
    WeatherBlock block;
    // winds[0] is written as the wind at 1000 and winds[1] as the wind at 2000; the two differ
    // only in variation, so swapped records would show as a mismatch.
    block.winds[0] = {.speed = 10, .gusts = 20, .direction = 90, .direction_variation = 15};
    block.winds[1] = {.speed = 10, .gusts = 20, .direction = 90, .direction_variation = 25};
    block.visibility = kUnlimitedVisibility;
    block.clouds.push_back({.type = CLOUDS_CIRRUS,
                            .lower = 12000,
                            .upper = 13000,
                            .coverage = 5,
                            .turbulence = TURBULENCE_HEAVY,
                            .precip = PRECIPITATION_NONE,
                            .precip_rate = PRECIPITATION_RATE_MODERATE});
    block.temperature = -7;
    block.pressure = 1013;

    Bytes written;
    WriteWeatherBlock(written, block);

    const Bytes expected = {
        // index record: count_wind 1, count_visibility 1, count_clouds 1, count_thermal 1, 0,
        // four spaces, 127
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x20, 0x20, 0x20, 0x7F, 0x00, 0x00, 0x00,
        // wind at 1000: speed 10, gusts 20, direction 90, variation 15, turbulence 0, sheer 0
        0x00, 0x00, 0x7A, 0x44, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x41, 0x00, 0x00, 0xB4,
        0x42, 0x00, 0x00, 0x70, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // wind at 2000: variation 25
        0x00, 0x00, 0xFA, 0x44, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x41, 0x00, 0x00, 0xB4,
        0x42, 0x00, 0x00, 0xC8, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // visibility: unlimited (-1), tops 0, base 15000
        0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x6A, 0x46,
        // cloud: cirrus, tops 12000, base 13000, 30.48, coverage 5, 0, turbulence 3, precip 0,
        // precip_base -450, precip_rate 2, icing 0
        0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3B, 0x46, 0x00, 0x20, 0x4B, 0x46, 0x0A, 0xD7, 0xF3,
        0x41, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0xE1, 0xC3, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // thermal start
        0x00, 0x00, 0x00, 0x00,
        // thermal: temperature -7, 3, dew point 12, altitude 1000
        0x00, 0x00, 0xE0, 0xC0, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x7A,
        0x44,
        // thermal end: pressure 1013, 3
        0x00, 0x40, 0x7D, 0x44, 0x00, 0x00, 0x40, 0x40};
    // 28 index bytes, two 28-byte wind records, 12 visibility bytes, one 44-byte cloud record, 4
    // thermal start bytes, 16 thermal bytes and 8 end bytes make 168.
    ASSERT_EQ(expected.size(), 168u);
    EXPECT_EQ(written, expected);
}

TEST(WriteWeatherBlock, WritesThreeCloudRecordsInTheBlocksOrder) {
    // Three layers with different types, altitudes, coverage and precipitation, so a record
    // written out of order cannot match.
    const CloudLayer layers[] = {
        {.type = CLOUDS_STRATUS,
         .lower = 1000,
         .upper = 2125,
         .coverage = 6,
         .turbulence = TURBULENCE_SEVERE,
         .precip = PRECIPITATION_SNOW,
         .precip_rate = PRECIPITATION_RATE_VERY_HEAVY},
        {.type = CLOUDS_THUNDERSTORM,
         .lower = 2222,
         .upper = 4321,
         .coverage = 8,
         .turbulence = TURBULENCE_SEVERE,
         .precip = PRECIPITATION_RAIN,
         .precip_rate = PRECIPITATION_RATE_LIGHT},
        {.type = CLOUDS_CIRRUS,
         .lower = 12000,
         .upper = 13000,
         .coverage = 1,
         .turbulence = TURBULENCE_SEVERE,
         .precip = PRECIPITATION_NONE,
         .precip_rate = PRECIPITATION_RATE_MODERATE},
    };
    WeatherBlock block;
    for (const CloudLayer& layer : layers) block.clouds.push_back(layer);

    Bytes written;
    WriteWeatherBlock(written, block);
    // Two more 44-byte cloud records than the one-cloud block: 168 + 88 = 256.
    ASSERT_EQ(written.size(), 256u);
    // Offset 8 is the third 32-bit count of the index record, count_clouds.
    EXPECT_EQ(Slice(written, 8, 4), (Bytes{0x03, 0x00, 0x00, 0x00})) << "count_clouds";

    // type, tops (the lower altitude), base (the upper), coverage, turbulence, precip,
    // precip_rate, with the fixed fields 30.48, 0, -450 and icing 0 between them.
    const Bytes records[] = {
        {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7A, 0x44, 0x00, 0xD0, 0x04, 0x45, 0x0A, 0xD7, 0xF3,
         0x41, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00,
         0x00, 0x00, 0x00, 0x00, 0xE1, 0xC3, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x0A, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x0A, 0x45, 0x00, 0x08, 0x87, 0x45, 0x0A, 0xD7, 0xF3,
         0x41, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00,
         0x00, 0x00, 0x00, 0x00, 0xE1, 0xC3, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3B, 0x46, 0x00, 0x20, 0x4B, 0x46, 0x0A, 0xD7, 0xF3,
         0x41, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
         0x00, 0x00, 0x00, 0x00, 0xE1, 0xC3, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    };
    // The cloud records start after the index, both wind records and the visibility record, which
    // is byte 96 in the 168-byte layout above.
    const std::size_t first_cloud = kIndexRecordSize + 2 * kWindRecordSize + kVisibilityRecordSize;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Slice(written, first_cloud + i * kCloudRecordSize, kCloudRecordSize), records[i])
            << "cloud record " << i;
    }
    // The thermal start record follows the last cloud record directly.
    EXPECT_EQ(Slice(written, first_cloud + 3 * kCloudRecordSize, 4), (Bytes{0, 0, 0, 0}));
}

TEST(WriteWeatherBlock, AppendsToWhatTheStreamHolds) {
    WeatherBlock block;
    block.clouds.push_back({});
    Bytes stream = {0xAB};
    WriteWeatherBlock(stream, block);
    WriteWeatherBlock(stream, block);
    // One leading byte plus two 168-byte blocks makes 337 bytes; stream[0] shows the byte already
    // in the stream was kept.
    ASSERT_EQ(stream.size(), 1 + 2 * WeatherBlockSize(1));
    EXPECT_EQ(stream[0], 0xAB);
    // Bytes 1 to 168 and 169 to 336 are the two blocks, which are equal because the same block was
    // written twice.
    EXPECT_EQ(Slice(stream, 1, 168), Slice(stream, 169, 168));
}

TEST(Sizes, FollowTheRecordCounts) {
    EXPECT_EQ(WeatherBlockSize(1), 168u);
    EXPECT_EQ(WeatherBlockSize(3), 256u);
    // Both totals equal the six-byte first header and the 18-byte grid header plus 4,097 blocks,
    // that is 64 x 64 cells and the global block: 24 + 4097 x 168 = 688320 and 24 + 4097 x 256 =
    // 1048856.
    EXPECT_EQ(kMinThemeFileSize, 688320u);
    EXPECT_EQ(kMaxThemeFileSize, 1048856u);
}

TEST(CloudLayers, HoldAtMostThreeLayers) {
    CloudLayers layers;
    for (int i = 0; i < 3; ++i) layers.push_back({.coverage = i});
    // A fourth layer throws std::length_error and leaves the three stored layers as they were.
    EXPECT_THROW(layers.push_back({}), std::length_error);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[2].coverage, 2);
}

}  // namespace
}  // namespace nimbrel
