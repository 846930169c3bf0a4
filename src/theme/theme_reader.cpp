/*
 * Parses a theme file into its global block and its grid of cell blocks, checking each record's
 * size before reading it and each fixed field against the format's constant. A Reader cursor holds
 * the offset and which block is being read. ReadTheme moves that marker from file level to the
 * global block, back to file level for the grid header, then through every cell with y outer and x
 * inner, so each ThemeFormatError can name both the offset and the block. A block is an index
 * record giving the cloud count, the wind records, a visibility record, that many cloud records
 * and three thermal records, and any byte after the last cell fails the read.
 */
#include "theme_reader.h"

#include <bit>
#include <charconv>
#include <cstdio>

namespace nimbrel {
namespace {

// Writes "0x" and two upper-case hex digits, so 7 gives "0x07".
std::string ByteText(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

// Zero-padded to eight hex digits, so 1 gives "0x00000001".
std::string Hex32Text(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string FloatText(float value) {
    char text[64];
    // to_chars gives the shortest text that reads back as the same float and writes no terminator,
    // so the string ends at result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Four bytes as they stand in the file, for float fields whose value alone would hide the
// difference (-0 against 0, or a NaN payload).
std::string FieldBytesText(std::uint32_t bits) {
    char text[16];
    // Lowest byte first, which is file order because Bits32 assembles fields little-endian: -0.0f
    // (bits 0x80000000) prints "00 00 00 80".
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", bits & 0xFFu, (bits >> 8) & 0xFFu,
                  (bits >> 16) & 0xFFu, (bits >> 24) & 0xFFu);
    return text;
}

// A cursor over the file that never reads past its end and names, in every failure, the offset
// and the block it was reading.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t offset() const { return offset_; }
    // Cannot wrap below zero, because Take advances offset_ only when enough bytes remain.
    std::size_t remaining() const { return bytes_.size() - offset_; }

    // cell_x_ doubles as the location: kFileLevel and kGlobalBlock are negative, and a cell's x is
    // 0 or more.
    void EnterFileLevel() { cell_x_ = kFileLevel; }
    void EnterGlobalBlock() { cell_x_ = kGlobalBlock; }
    void EnterCell(int x, int y) {
        cell_x_ = x;
        cell_y_ = y;
    }

    [[noreturn]] void Fail(std::size_t at, const std::string& problem) const {
        std::string where;
        // At file level nothing is appended, so the message names only the offset and the problem.
        if (cell_x_ == kGlobalBlock) {
            where = " in the global block";
        } else if (cell_x_ >= 0) {
            where = " in the block of cell (" + std::to_string(cell_x_) + ", " +
                    std::to_string(cell_y_) + ")";
        }
        throw ThemeFormatError(at, problem + where);
    }

    // Checked once per record, so that a short file is reported as the record it cuts off.
    void RequireRecord(const char* record, std::size_t size) const {
        if (remaining() >= size) return;
        std::string found = "the end of the file";
        // With 10 bytes left before a 40-byte record, this reads "found the end of the file after
        // 10 bytes".
        if (remaining() > 0) found += " after " + std::to_string(remaining()) + " bytes";
        Fail(offset_, std::string("expected ") + record + " (" + std::to_string(size) +
                          " bytes), found " + found);
    }

    std::uint8_t Byte() { return *Take(1); }

    std::uint32_t Bits32() {
        const std::uint8_t* p = Take(4);
        // Assembled byte by byte, so the value does not depend on the host's byte order.
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::int32_t Int32() { return static_cast<std::int32_t>(Bits32()); }
    // bit_cast keeps every bit, including -0 and NaN payloads, so the values the extraction works
    // from are the file's exact bytes.
    float Float32() { return std::bit_cast<float>(Bits32()); }

    void ExpectByte(const char* field, std::uint8_t expected) {
        // The offset is taken before the read, so the error points at the start of the field
        // rather than past it.
        const std::size_t at = offset_;
        const std::uint8_t found = Byte();
        if (found != expected) {
            Fail(at, std::string("expected ") + field + " " + ByteText(expected) + ", found " +
                         ByteText(found));
        }
    }

    void ExpectInt32(const char* field, std::int32_t expected) {
        const std::size_t at = offset_;
        const std::int32_t found = Int32();
        if (found != expected) {
            Fail(at, std::string("expected ") + field + " " + std::to_string(expected) +
                         ", found " + std::to_string(found));
        }
    }

    void ExpectHex32(const char* field, std::uint32_t expected) {
        const std::size_t at = offset_;
        const std::uint32_t found = Bits32();
        if (found != expected) {
            Fail(at, std::string("expected ") + field + " " + Hex32Text(expected) + ", found " +
                         Hex32Text(found));
        }
    }

    // Fixed floats are compared by their bits: the file holds exactly the bytes of the value.
    void ExpectFloat(const char* field, float expected) {
        const std::size_t at = offset_;
        const std::uint32_t found = Bits32();
        if (found != std::bit_cast<std::uint32_t>(expected)) {
            Fail(at, std::string("expected ") + field + " " + FloatText(expected) + ", found " +
                         FloatText(std::bit_cast<float>(found)) + " (" + FieldBytesText(found) +
                         ")");
        }
    }

    // Codes are int32 fields holding 0..255.
    std::int32_t Code(const char* field) {
        const std::size_t at = offset_;
        const std::int32_t found = Int32();
        // The value is range-checked before it is returned, so no caller ever sees a code outside
        // 0..255.
        if (found < 0 || found > 255) {
            Fail(at, std::string("expected ") + field + " 0..255, found " + std::to_string(found));
        }
        return found;
    }

  private:
    static constexpr int kFileLevel = -1;
    static constexpr int kGlobalBlock = -2;

    const std::uint8_t* Take(std::size_t size) {
        // Fails before advancing, so the reported offset is where the short field begins.
        if (remaining() < size) {
            Fail(offset_,
                 "expected " + std::to_string(size) + " more bytes, found the end of the file");
        }
        const std::uint8_t* field = bytes_.data() + offset_;
        offset_ += size;
        return field;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    int cell_x_ = kFileLevel;
    int cell_y_ = 0;
};

void ReadFixedBytes(Reader& in, const char* record, std::span<const std::uint8_t> expected,
                    const char* field) {
    // Checking the size once means a file cut inside the header is reported as this record;
    // comparing byte by byte then reports the offset of the first byte that differs.
    in.RequireRecord(record, expected.size());
    for (const std::uint8_t byte : expected) in.ExpectByte(field, byte);
}

void ReadIndexRecord(Reader& in, std::size_t& count_clouds) {
    in.RequireRecord("index record", kIndexRecordSize);
    in.ExpectInt32("count_wind", kIndexCountWind);
    in.ExpectInt32("count_visibility", kIndexCountVisibility);
    const std::size_t count_at = in.offset();
    const std::int32_t count = in.Int32();
    // The count is checked before it drives the cloud-record loop in ReadWeatherBlock, so a
    // corrupt count cannot make that loop read past what the format allows.
    if (count < 1 || count > static_cast<std::int32_t>(kMaxCloudLayers)) {
        in.Fail(count_at, "expected count_clouds 1..3, found " + std::to_string(count));
    }
    count_clouds = static_cast<std::size_t>(count);
    in.ExpectInt32("count_thermal", kIndexCountThermal);
    in.ExpectInt32("index record zero field", 0);
    in.ExpectHex32("index record spaces", static_cast<std::uint32_t>(kIndexSpaces));
    in.ExpectInt32("index record end", kIndexEnd);
}

WindLayer ReadWindRecord(Reader& in, float altitude) {
    // The record name depends only on whether `altitude` is exactly kWindAltitudes[0]; the
    // altitude field itself is then compared by its bits.
    in.RequireRecord(altitude == kWindAltitudes[0] ? "wind record at altitude 1000"
                                                   : "wind record at altitude 2000",
                     kWindRecordSize);
    in.ExpectFloat("wind altitude", altitude);
    WindLayer wind;
    wind.speed = in.Float32();
    wind.gusts = in.Float32();
    wind.direction = in.Float32();
    wind.direction_variation = in.Float32();
    in.ExpectInt32("wind turbulence", TURBULENCE_NONE);
    in.ExpectInt32("wind_sheer", WIND_SHEER_GRADUATE);
    return wind;
}

CloudLayer ReadCloudRecord(Reader& in) {
    in.RequireRecord("cloud record", kCloudRecordSize);
    CloudLayer cloud;
    // The fields are read in file order; the code fields reject values outside 0..255, and the
    // fixed constants between them must match bit for bit.
    cloud.type = in.Code("cloud type");
    cloud.lower = in.Float32();
    cloud.upper = in.Float32();
    in.ExpectFloat("cloud record constant", kCloudConstant);
    cloud.coverage = in.Code("coverage");
    in.ExpectInt32("cloud record zero field", 0);
    cloud.turbulence = in.Code("turbulence");
    cloud.precip = in.Code("precip");
    in.ExpectFloat("precip_base", kPrecipBase);
    cloud.precip_rate = in.Code("precip_rate");
    in.ExpectInt32("icing", ICING_NONE);
    return cloud;
}

WeatherBlock ReadWeatherBlock(Reader& in) {
    // The records must be read in exactly this order, because each read advances the shared
    // cursor.
    WeatherBlock block;
    std::size_t count_clouds = 0;
    ReadIndexRecord(in, count_clouds);
    for (std::size_t i = 0; i < block.winds.size(); ++i) {
        block.winds[i] = ReadWindRecord(in, kWindAltitudes[i]);
    }

    // One size check covers the variable visibility and the two fixed floats after it.
    in.RequireRecord("visibility record", kVisibilityRecordSize);
    block.visibility = in.Float32();
    in.ExpectFloat("visibility tops", kVisibilityTops);
    in.ExpectFloat("visibility base", kVisibilityBase);

    // The number of cloud records comes from this block's own index record, so blocks can differ
    // in length.
    for (std::size_t i = 0; i < count_clouds; ++i) block.clouds.push_back(ReadCloudRecord(in));

    in.RequireRecord("thermal start record", kThermalStartRecordSize);
    in.ExpectInt32("thermal start", 0);

    in.RequireRecord("thermal record", kThermalRecordSize);
    block.temperature = in.Float32();
    in.ExpectFloat("thermal constant", kThermalConstant);
    in.ExpectFloat("dew_point", kDewPoint);
    in.ExpectFloat("thermal altitude", kThermalAltitude);

    in.RequireRecord("thermal end record", kThermalEndRecordSize);
    // The pressure sits in the thermal end record, ahead of a repeat of the thermal constant.
    block.pressure = in.Float32();
    in.ExpectFloat("thermal end constant", kThermalConstant);
    return block;
}

}  // namespace

ThemeContents ReadTheme(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    ThemeContents theme;

    ReadFixedBytes(in, "first header", kFirstHeaderBytes, "first header byte");

    // Errors raised while reading the global block say so in their message.
    in.EnterGlobalBlock();
    theme.global = ReadWeatherBlock(in);

    in.EnterFileLevel();
    ReadFixedBytes(in, "grid header", kGridHeaderBytes, "grid header byte");

    // One slot for each cell block, filled below in row order.
    theme.cells.reserve(kCellBlockCount);
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            // Updated before each read, so any failure inside the block names this cell.
            in.EnterCell(x, y);
            theme.cells.push_back(ThemeCell{x, y, ReadWeatherBlock(in)});
        }
    }

    in.EnterFileLevel();
    // The format has nothing after the last cell, so any trailing bytes fail the read.
    if (in.remaining() > 0) {
        in.Fail(in.offset(), "expected the end of the file, found " +
                                 std::to_string(in.remaining()) + " more bytes");
    }
    return theme;
}

}  // namespace nimbrel
