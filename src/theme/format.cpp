#include "format.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

namespace nimbrel {
namespace {

static_assert(std::numeric_limits<float>::is_iec559, "the file's floats are IEEE 754 single");
static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");

// The fields of records, little-endian, written through a pointer into room made for them.
class Record {
  public:
    explicit Record(std::uint8_t* out) : out_(out) {}
    std::uint8_t* end() const { return out_; }

    void PutByte(std::uint8_t value) { *out_++ = value; }

    void PutInt16(std::int16_t value) {
        const auto bits = static_cast<std::uint16_t>(value);
        out_[0] = static_cast<std::uint8_t>(bits);
        out_[1] = static_cast<std::uint8_t>(bits >> 8);
        out_ += 2;
    }

    void PutInt32(std::int32_t value) { PutBits32(static_cast<std::uint32_t>(value)); }

    void PutFloat(float value) { PutBits32(std::bit_cast<std::uint32_t>(value)); }

    // Every number of a block is held in double; the file holds it in single precision.
    void PutFloat(double value) { PutFloat(static_cast<float>(value)); }

  private:
    // A value's bytes in memory are already in the file's order.
    void PutBits32(std::uint32_t bits) {
        std::memcpy(out_, &bits, sizeof bits);
        out_ += sizeof bits;
    }

    std::uint8_t* out_;
};

// Makes room for `size` bytes at the end of the stream and lays them out through `fill`.
template <typename Fill>
void Append(ByteStream& stream, std::size_t size, Fill fill) {
    const std::size_t start = stream.size();
    stream.resize(start + size);
    Record out(stream.data() + start);
    fill(out);
    assert(out.end() == stream.data() + stream.size());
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
    Append(stream, kFirstHeaderSize, [](Record& out) {
        out.PutInt32(9);
        out.PutByte(1);
        out.PutByte(0xFD);
    });
}

void WriteGridHeader(ByteStream& stream) {
    Append(stream, kGridHeaderSize, [](Record& out) {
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
    Append(stream, WeatherBlockSize(block.clouds.size()), [&](Record& out) {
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
