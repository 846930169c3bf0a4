#include "format.h"

#include <bit>
#include <limits>

namespace nimbrel {
namespace {

static_assert(std::numeric_limits<float>::is_iec559, "the file's floats are IEEE 754 single");

// The fields of records, little-endian, into a buffer that holds them. A header or a whole block
// goes to the stream in one piece, which keeps encoding cheap beside the writing of the file.
class Record {
  public:
    explicit Record(std::uint8_t* out) : out_(out) {}
    std::uint8_t* end() const { return out_; }

    void PutByte(std::uint8_t value) { *out_++ = value; }

    void PutInt16(std::int16_t value) {
        const auto bits = static_cast<std::uint16_t>(value);
        *out_++ = static_cast<std::uint8_t>(bits);
        *out_++ = static_cast<std::uint8_t>(bits >> 8);
    }

    void PutInt32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        *out_++ = static_cast<std::uint8_t>(bits);
        *out_++ = static_cast<std::uint8_t>(bits >> 8);
        *out_++ = static_cast<std::uint8_t>(bits >> 16);
        *out_++ = static_cast<std::uint8_t>(bits >> 24);
    }

    void PutFloat(float value) {
        for (std::uint8_t byte : MKS(value)) *out_++ = byte;
    }

    // Every number of a block is held in double; the file holds it in single precision.
    void PutFloat(double value) { PutFloat(static_cast<float>(value)); }

  private:
    std::uint8_t* out_;
};

// Lays out up to N bytes through `fill` and appends them to the stream in one piece.
template <std::size_t N, typename Fill>
void Append(ByteStream& stream, Fill fill) {
    std::array<std::uint8_t, N> buffer;
    Record out(buffer.data());
    fill(out);
    stream.insert(stream.end(), buffer.data(), out.end());
}

void WriteIndexRecord(Record& out, std::size_t count_clouds) {
    out.PutInt32(kIndexCountWind);
    out.PutInt32(kIndexCountVisibility);
    out.PutInt32(static_cast<std::int32_t>(count_clouds));
    out.PutInt32(kIndexCountThermal);
    out.PutInt32(0);
    out.PutInt32(kIndexSpaces);
    out.PutInt32(kIndexEnd);
}

void WriteWindRecord(Record& out, float altitude, const WindLayer& wind) {
    out.PutFloat(altitude);
    out.PutFloat(wind.speed);
    out.PutFloat(wind.gusts);
    out.PutFloat(wind.direction);
    out.PutFloat(wind.direction_variation);
    out.PutInt32(TURBULENCE_NONE);
    out.PutInt32(WIND_SHEER_GRADUATE);
}

void WriteVisibilityRecord(Record& out, double visibility) {
    out.PutFloat(visibility);
    out.PutFloat(kVisibilityTops);
    out.PutFloat(kVisibilityBase);
}

void WriteCloudRecord(Record& out, const CloudLayer& cloud) {
    out.PutInt32(cloud.type);
    out.PutFloat(cloud.lower);  // the field named `tops`
    out.PutFloat(cloud.upper);  // the field named `base`
    out.PutFloat(kCloudConstant);
    out.PutInt32(cloud.coverage);
    out.PutInt32(0);
    out.PutInt32(cloud.turbulence);
    out.PutInt32(cloud.precip);
    out.PutFloat(kPrecipBase);
    out.PutInt32(cloud.precip_rate);
    out.PutInt32(ICING_NONE);
}

void WriteThermalRecords(Record& out, double temperature, double pressure) {
    out.PutInt32(0);  // thermal start

    out.PutFloat(temperature);
    out.PutFloat(kThermalConstant);
    out.PutFloat(kDewPoint);
    out.PutFloat(kThermalAltitude);

    out.PutFloat(pressure);  // thermal end
    out.PutFloat(kThermalConstant);
}

}  // namespace

std::array<std::uint8_t, 4> MKS(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

void WriteFirstHeader(ByteStream& stream) {
    Append<kFirstHeaderSize>(stream, [](Record& out) {
        out.PutInt32(9);
        out.PutByte(1);
        out.PutByte(0xFD);
    });
}

void WriteGridHeader(ByteStream& stream) {
    Append<kGridHeaderSize>(stream, [](Record& out) {
        out.PutByte(2);
        out.PutByte(0xFD);
        out.PutInt32(count_x);
        out.PutInt32(count_y);
        out.PutInt16(1);
        out.PutInt16(kGridHeaderUnknown);
        out.PutInt32(0);
    });
}

void WriteWeatherBlock(ByteStream& stream, const WeatherBlock& block) {
    Append<kMaxWeatherBlockSize>(stream, [&](Record& out) {
        WriteIndexRecord(out, block.clouds.size());
        for (std::size_t i = 0; i < block.winds.size(); ++i) {
            WriteWindRecord(out, kWindAltitudes[i], block.winds[i]);
        }
        WriteVisibilityRecord(out, block.visibility);
        for (const CloudLayer& cloud : block.clouds) WriteCloudRecord(out, cloud);
        WriteThermalRecords(out, block.temperature, block.pressure);
    });
}

}  // namespace nimbrel
