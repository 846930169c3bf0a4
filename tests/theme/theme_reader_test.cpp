/*
 * Tests ReadTheme against theme bytes that HandMadeTheme builds field by field, and against bytes
 * from the program's own writers. HandMadeTheme writes the 6-byte first header, a global block,
 * the 18-byte grid header and 4096 cell blocks in row order. Each cell gets values derived from
 * its coordinates, so a misread shows up as a wrong value. The failure tests change, cut or extend
 * those bytes and check the offset and message of the ThemeFormatError that ReadTheme throws,
 * which ErrorOf catches.
 */
#include "theme/theme_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "theme/format.h"

namespace nimbrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Theme bytes laid out by hand, field by field, independent of the program's writers.
class HandMadeTheme {
  public:
    // Only the values that vary between blocks; Append fixes every other field. clouds is the
    // number of cloud records, which the reader accepts only from 1 to 3.
    struct Block {
        int clouds;
        float visibility;
        float temperature;
        float pressure;
        float speed;
    };

    HandMadeTheme() {
        // First header: six fixed bytes, each checked by the reader on its own.
        for (std::uint8_t b : {0x09, 0x00, 0x00, 0x00, 0x01, 0xFD}) bytes_.push_back(b);
        // Global block: one cirrus record, visibility -1, temperature 20, pressure 1025 and wind
        // speed 10. With one cloud record it spans 124 + 44 = 168 bytes, so the grid header starts
        // at 174 and the first cell at 192, the offsets the error tests expect.
        Append({1, -1.0f, 20.0f, 1025.0f, 10.0f});
        // Grid header: 18 fixed bytes, read and checked one by one.
        for (std::uint8_t b : {0x02, 0xFD, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x01,
                               0x00, 0xC1, 0x00, 0x00, 0x00, 0x00, 0x00}) {
            bytes_.push_back(b);
        }
        // Cells in scan order, y outer and x inner, so cell i is (i % 64, i / 64).
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) Append(CellBlock(x, y));
        }
    }

    // Each cell's values tell its place, so a reader that loses its way shows it.
    static Block CellBlock(int x, int y) {
        // Cloud counts cycle 1, 2, 3 along the diagonals; for example (2, 0) gets 3 records,
        // visibility 200, temperature -28, pressure 950 and wind speed 0.
        return {1 + (x + y) % 3, static_cast<float>(100 * x + y), static_cast<float>(x - 30),
                static_cast<float>(950 + y), static_cast<float>(y)};
    }

    const Bytes& bytes() const { return bytes_; }
    // Offset of the block Append wrote last, which after construction is cell (63, 63).
    std::size_t last_block_start() const { return last_block_start_; }

  private:
    // Little-endian, lowest byte first, whatever the host's byte order.
    void Int32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    // Writes the float's bit pattern, so 1000.0f appears as 00 00 7A 44, as the reader's messages
    // show.
    void Float32(float value) {
        std::int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Int32(bits);
    }

    // Block layout: a 28-byte index record, two 28-byte wind records, a 12-byte visibility record,
    // 44 bytes per cloud record and 28 bytes of thermal records, 124 + 44 * clouds in all.
    void Append(const Block& block) {
        last_block_start_ = bytes_.size();
        // Index record: count_wind, count_visibility, count_clouds, count_thermal, a zero field,
        // four spaces and the end value 127; count_clouds lands at byte 8 of the block.
        for (std::int32_t field : {1, 1, block.clouds, 1, 0, 0x20202020, 127}) Int32(field);
        // Wind records at 1000 and 2000: altitude, speed, gusts, direction and
        // direction_variation, then turbulence and wind_sheer, both 0.
        for (float altitude : {1000.0f, 2000.0f}) {
            Float32(altitude);
            Float32(block.speed);
            Float32(20.0f);
            Float32(123.0f);
            Float32(altitude / 100.0f);  // direction_variation
            Int32(0);
            Int32(0);
        }
        // Visibility record: visibility, tops 0, base 15000.
        Float32(block.visibility);
        Float32(0.0f);
        Float32(15000.0f);
        // Each record but the last is type 8, which the reader returns as stratus, and the last is
        // type 1, cirrus; only the first has precip 1, and precip_rate counts down from 4.
        for (int i = 0; i < block.clouds; ++i) {
            Int32(i + 1 == block.clouds ? 1 : 8);  // the cirrus layer last
            Float32(1000.0f * static_cast<float>(i));
            Float32(1000.0f * static_cast<float>(i) + 500.0f);
            Float32(30.48f);
            Int32(i + 5);  // coverage
            Int32(0);
            Int32(3);  // turbulence
            Int32(i == 0 ? 1 : 0);
            Float32(-450.0f);
            Int32(4 - i);  // precip_rate
            Int32(0);
        }
        // Thermal records: a 4-byte start, then 16 bytes of temperature, constant 3, dew_point 12
        // and altitude 1000, then the 8-byte end record of pressure and constant 3.
        Int32(0);
        Float32(block.temperature);
        Float32(3.0f);
        Float32(12.0f);
        Float32(1000.0f);
        Float32(block.pressure);
        Float32(3.0f);
    }

    Bytes bytes_;
    std::size_t last_block_start_ = 0;
};

// Returns the error ReadTheme throws. If none is thrown, it records a non-fatal failure and
// returns an error at offset 0 with an empty problem, so the caller's checks fail as well.
ThemeFormatError ErrorOf(const Bytes& bytes) {
    try {
        ReadTheme(bytes);
    } catch (const ThemeFormatError& error) {
        return error;
    }
    ADD_FAILURE() << "the reader accepted the file";
    return ThemeFormatError(0, "");
}

TEST(ThemeReader, ReadsEveryBlockInScanOrder) {
    const HandMadeTheme theme;
    const ThemeContents contents = ReadTheme(theme.bytes());

    EXPECT_EQ(contents.global.visibility, -1.0);
    EXPECT_EQ(contents.global.temperature, 20.0);
    EXPECT_EQ(contents.global.pressure, 1025.0);
    ASSERT_EQ(contents.global.clouds.size(), 1u);
    EXPECT_EQ(contents.global.clouds[0].type, CLOUDS_CIRRUS);

    ASSERT_EQ(contents.cells.size(), 4096u);
    for (std::size_t i = 0; i < contents.cells.size(); ++i) {
        const ThemeCell& cell = contents.cells[i];
        // Cell i must carry the coordinates of row-major order, x = i % 64 and y = i / 64.
        const int x = static_cast<int>(i % 64);
        const int y = static_cast<int>(i / 64);
        ASSERT_EQ(cell.x, x);
        ASSERT_EQ(cell.y, y);
        const HandMadeTheme::Block expected = HandMadeTheme::CellBlock(x, y);
        ASSERT_EQ(cell.block.clouds.size(), static_cast<std::size_t>(expected.clouds)) << i;
        ASSERT_EQ(cell.block.visibility, expected.visibility) << i;
        ASSERT_EQ(cell.block.temperature, expected.temperature) << i;
        ASSERT_EQ(cell.block.pressure, expected.pressure) << i;
        ASSERT_EQ(cell.block.winds[1].speed, expected.speed) << i;
    }

    // Every variable field of one block with three cloud records.
    const WeatherBlock& block = contents.cells[2].block;
    // Cell 2 is (2, 0): three cloud records and wind speed 0 in both layers; direction_variation
    // is altitude / 100, so 10 and 20.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(block.winds[i].speed, 0.0);
        EXPECT_EQ(block.winds[i].gusts, 20.0);
        EXPECT_EQ(block.winds[i].direction, 123.0);
        EXPECT_EQ(block.winds[i].direction_variation, 10.0 * static_cast<double>(i + 1));
    }
    ASSERT_EQ(block.clouds.size(), 3u);
    // Fields are type, lower, upper, coverage, turbulence, precip and precip_rate, following
    // Append's record formulas for i = 0, 1, 2.
    const CloudLayer expected_clouds[] = {
        {CLOUDS_STRATUS, 0, 500, 5, 3, 1, 4},
        {CLOUDS_STRATUS, 1000, 1500, 6, 3, 0, 3},
        {CLOUDS_CIRRUS, 2000, 2500, 7, 3, 0, 2},
    };
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(block.clouds[i], expected_clouds[i]) << i;
}

TEST(ThemeReader, ReadsBackWhatTheWritersWrite) {
    std::vector<WeatherBlock> blocks;
    ByteStream stream;
    WriteFirstHeader(stream);
    // Index 0 is the global block, written before the grid header; the rest are the cell blocks,
    // which must number 4096.
    for (int i = 0; i <= kCellBlockCount; ++i) {
        WeatherBlock block;
        block.winds[0] = {15, 20, 270, 3};
        block.winds[1] = {15, 20, 270, 29};
        // Every fifth block has visibility -1, as the hand-made global block does.
        block.visibility = i % 5 == 0 ? -1 : 10000 + i;
        for (int layer = 0; layer < 1 + i % 3; ++layer) {
            block.clouds.push_back({layer == 0 ? CLOUDS_THUNDERSTORM : CLOUDS_CIRRUS,
                                    1000.0 * layer, 1000.0 * layer + 700, 1 + i % 8, i % 5, i % 3,
                                    (i + layer) % 5});
        }
        block.temperature = i % 61 - 30;
        block.pressure = 950 + i % 151;
        WriteWeatherBlock(stream, block);
        if (i == 0) WriteGridHeader(stream);
        blocks.push_back(block);
    }

    const ThemeContents contents = ReadTheme(stream);
    EXPECT_EQ(contents.global, blocks[0]);
    ASSERT_EQ(contents.cells.size(), 4096u);
    for (std::size_t i = 0; i < contents.cells.size(); ++i) {
        ASSERT_EQ(contents.cells[i].block, blocks[i + 1]) << "cell " << i;
    }
}

// One byte changed in the global block or a header: the error names the offset of the field that
// holds it and what belongs there. The global block holds one cloud record: index record at 6,
// winds at 34 and 62, visibility at 90, cloud record at 102, thermal records at 146, 150 and 166,
// grid header at 174, the first cell's block at 192.
TEST(ThemeReader, NamesTheOffsetAndTheFieldOfAChangedByte) {
    // byte is the position changed and value its new content. field is the offset the error must
    // name, the start of the field that holds the byte, and problem is a prefix of the message.
    struct Case {
        std::size_t byte;
        std::uint8_t value;
        std::size_t field;
        const char* problem;
    };
    // Multi-byte fields report their start, and the found value covers the whole field: setting
    // byte 12, the third byte of count_visibility at 10, to 1 gives 1 + 65536 = 65537.
    const Case cases[] = {
        {0, 0x08, 0, "expected first header byte 0x09, found 0x08"},
        {5, 0xFE, 5, "expected first header byte 0xFD, found 0xFE"},
        {6, 0x02, 6, "expected count_wind 1, found 2 in the global block"},
        {12, 0x01, 10, "expected count_visibility 1, found 65537 in the global block"},
        {14, 0x04, 14, "expected count_clouds 1..3, found 4 in the global block"},
        {14, 0x00, 14, "expected count_clouds 1..3, found 0 in the global block"},
        {17, 0x80, 14, "expected count_clouds 1..3, found -2147483647 in the global block"},
        {18, 0x00, 18, "expected count_thermal 1, found 0 in the global block"},
        {22, 0x01, 22, "expected index record zero field 0, found 1 in the global block"},
        {27, 0x21, 26, "expected index record spaces 0x20202020, found 0x20202120"},
        {30, 0x7E, 30, "expected index record end 127, found 126 in the global block"},
        {36, 0x00, 34, "expected wind altitude 1000, found 512 (00 00 00 44)"},
        {64, 0x7A, 62, "expected wind altitude 2000, found 1000 (00 00 7A 44)"},
        {54, 0x01, 54, "expected wind turbulence 0, found 1 in the global block"},
        {89, 0x01, 86, "expected wind_sheer 0, found 16777216 in the global block"},
        {97, 0x80, 94, "expected visibility tops 0, found -0 (00 00 00 80)"},
        {101, 0x00, 98, "expected visibility base 15000, found "},
        {103, 0x01, 102, "expected cloud type 0..255, found 257 in the global block"},
        {114, 0x0B, 114, "expected cloud record constant 30.48, found "},
        {121, 0xFF, 118, "expected coverage 0..255, found -"},
        {122, 0x09, 122, "expected cloud record zero field 0, found 9"},
        {127, 0x01, 126, "expected turbulence 0..255, found 259 in the global block"},
        {133, 0x01, 130, "expected precip 0..255, found 16777217 in the global block"},
        {137, 0x00, 134, "expected precip_base -450, found "},
        {139, 0x01, 138, "expected precip_rate 0..255, found 260 in the global block"},
        {142, 0x01, 142, "expected icing 0, found 1 in the global block"},
        {146, 0x01, 146, "expected thermal start 0, found 1 in the global block"},
        {157, 0x41, 154, "expected thermal constant 3, found 12 (00 00 40 41)"},
        {158, 0x01, 158, "expected dew_point 12, found "},
        {165, 0x45, 162, "expected thermal altitude 1000, found "},
        {172, 0x00, 170, "expected thermal end constant 3, found 2 (00 00 00 40)"},
        {174, 0x07, 174, "expected grid header byte 0x02, found 0x07"},
        {175, 0xFC, 175, "expected grid header byte 0xFD, found 0xFC"},
        {176, 0x3F, 176, "expected grid header byte 0x40, found 0x3F"},
        {180, 0x41, 180, "expected grid header byte 0x40, found 0x41"},
        {184, 0x02, 184, "expected grid header byte 0x01, found 0x02"},
        {186, 0xC0, 186, "expected grid header byte 0xC1, found 0xC0"},
        {191, 0x01, 191, "expected grid header byte 0x00, found 0x01"},
        {200, 0x00, 200, "expected count_clouds 1..3, found 0 in the block of cell (0, 0)"},
    };
    const Bytes good = HandMadeTheme().bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE("byte " + std::to_string(c.byte));
        Bytes bad = good;
        // The new value must differ from the old one, or the case would test an untouched file.
        ASSERT_NE(bad[c.byte], c.value);
        bad[c.byte] = c.value;
        const ThemeFormatError error = ErrorOf(bad);
        EXPECT_EQ(error.offset(), c.field);
        // rfind(prefix, 0) == 0 is a starts-with test; messages about float fields go on with a
        // number that is not pinned here.
        EXPECT_EQ(error.problem().rfind(c.problem, 0), 0u) << error.what();
        EXPECT_EQ(std::string(error.what()).rfind("offset " + std::to_string(c.field) + ": ", 0),
                  0u)
            << error.what();
    }
}

TEST(ThemeReader, NamesTheCellOfAFaultDeepInTheGrid) {
    const HandMadeTheme theme;
    Bytes bad = theme.bytes();
    // Skips the index record, both wind records and the visibility and tops fields, landing on the
    // visibility base of cell (63, 63); zeroing its highest byte changes 15000.
    const std::size_t visibility_base = theme.last_block_start() + 28 + 2 * 28 + 8;
    bad[visibility_base + 3] = 0;
    const ThemeFormatError error = ErrorOf(bad);
    EXPECT_EQ(error.offset(), visibility_base);
    EXPECT_NE(error.problem().find("in the block of cell (63, 63)"), std::string::npos)
        << error.what();
}

TEST(ThemeReader, NamesTheRecordThatAShortFileCutsOff) {
    const Bytes good = HandMadeTheme().bytes();
    const std::size_t end = good.size();
    struct Case {
        std::size_t length;
        std::size_t offset;
        std::string problem;
    };
    // offset is the start of the record the cut falls in, and "after N bytes" counts what is left
    // of it: length 100 inside the visibility record at 90 leaves 10. A cut exactly at a record's
    // start names no count.
    const Case cases[] = {
        {0, 0, "expected first header (6 bytes), found the end of the file"},
        {3, 0, "expected first header (6 bytes), found the end of the file after 3 bytes"},
        {6, 6, "expected index record (28 bytes), found the end of the file in the global block"},
        {100, 90,
         "expected visibility record (12 bytes), found the end of the file after 10 bytes in the "
         "global block"},
        {120, 102,
         "expected cloud record (44 bytes), found the end of the file after 18 bytes in the global "
         "block"},
        {174, 174, "expected grid header (18 bytes), found the end of the file"},
        {191, 174, "expected grid header (18 bytes), found the end of the file after 17 bytes"},
        {192, 192,
         "expected index record (28 bytes), found the end of the file in the block of cell (0, 0)"},
        {end - 1, end - 8,
         "expected thermal end record (8 bytes), found the end of the file after 7 bytes in the "
         "block of cell (63, 63)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        const ThemeFormatError error = ErrorOf(Bytes(good.begin(), good.begin() + c.length));
        EXPECT_EQ(error.offset(), c.offset);
        EXPECT_EQ(error.problem(), c.problem);
    }
}

TEST(ThemeReader, RefusesBytesBehindTheLastBlock) {
    Bytes longer = HandMadeTheme().bytes();
    const std::size_t end = longer.size();
    // The error falls at the first byte past the last block.
    longer.insert(longer.end(), {0, 0, 0});
    const ThemeFormatError error = ErrorOf(longer);
    EXPECT_EQ(error.offset(), end);
    EXPECT_EQ(error.problem(), "expected the end of the file, found 3 more bytes");
}

// Damaged files of every kind end in a parse or a ThemeFormatError inside the file, never in
// another exception or a read outside the bytes (the sanitizer build watches the latter).
TEST(ThemeReader, SurvivesRandomDamage) {
    const Bytes good = HandMadeTheme().bytes();
    std::mt19937 engine(20240613);
    // The fixed seed makes the 300 rounds the same on every run.
    for (int round = 0; round < 300; ++round) {
        Bytes bad = good;
        const int flips = 1 + static_cast<int>(engine() % 8);
        for (int i = 0; i < flips; ++i) {
            // Mostly the first blocks, where the counts that steer the reader stand.
            const std::size_t span = round % 2 == 0 ? 2048 : bad.size();
            bad[engine() % span] = static_cast<std::uint8_t>(engine());
        }
        // Every third round also truncates, to any length below the full size, zero included.
        if (round % 3 == 0) bad.resize(engine() % bad.size());
        try {
            ReadTheme(bad);
        } catch (const ThemeFormatError& error) {
            // An offset equal to the size is allowed, since end-of-file errors can name it, as
            // length 0 does.
            ASSERT_LE(error.offset(), bad.size()) << error.what();
        }
    }
}

}  // namespace
}  // namespace nimbrel
