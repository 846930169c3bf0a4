#pragma once

// The records of a theme file laid out field by field, little-endian, through a pointer into room
// made for them: the one place that knows their layout. Inline, so that a run laying blocks out as
// their values are made keeps the values in registers on their way into the file.

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "format.h"

namespace nimbrel {

static_assert(std::numeric_limits<float>::is_iec559, "the file's floats are IEEE 754 single");
static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");

namespace records {

// A record's fields, one after the other.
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

inline void WriteIndexRecord(Record& out, std::size_t count_clouds) {
    out.PutInt32(kIndexCountWind);
    out.PutInt32(kIndexCountVisibility);
    out.PutInt32(static_cast<std::int32_t>(count_clouds));
    out.PutInt32(kIndexCountThermal);
    out.PutInt32(0);
    out.PutInt32(kIndexSpaces);
    out.PutInt32(kIndexEnd);
}

inline void WriteWindRecord(Record& out, float altitude, const WindLayer& wind) {
    out.PutFloat(altitude);
    out.PutFloat(wind.speed);
    out.PutFloat(wind.gusts);
    out.PutFloat(wind.direction);
    out.PutFloat(wind.direction_variation);
    out.PutInt32(TURBULENCE_NONE);
    out.PutInt32(WIND_SHEER_GRADUATE);
}

inline void WriteVisibilityRecord(Record& out, double visibility) {
    out.PutFloat(visibility);
    out.PutFloat(kVisibilityTops);
    out.PutFloat(kVisibilityBase);
}

inline void WriteCloudRecord(Record& out, const CloudLayer& cloud) {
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

inline void WriteThermalRecords(Record& out, double temperature, double pressure) {
    out.PutInt32(0);  // thermal start

    out.PutFloat(temperature);
    out.PutFloat(kThermalConstant);
    out.PutFloat(kDewPoint);
    out.PutFloat(kThermalAltitude);

    out.PutFloat(pressure);  // thermal end
    out.PutFloat(kThermalConstant);
}

}  // namespace records

// Lays a block's records out as its values come, in file order: Begin with the number of cloud
// layers, the two winds, the visibility, each cloud layer, then End with the temperature and the
// pressure. The room must hold WeatherBlockSize of that number of layers.
class BlockRecords {
  public:
    explicit BlockRecords(std::uint8_t* out) : out_(out) {}
    std::uint8_t* end() const { return out_; }

    void Begin(std::size_t cloud_layers) {
        Lay([&](records::Record& out) { records::WriteIndexRecord(out, cloud_layers); });
#ifndef NDEBUG
        clouds_left_ = cloud_layers;
#endif
    }
    void Winds(const std::array<WindLayer, 2>& winds) {
        Lay([&](records::Record& out) {
            for (std::size_t i = 0; i < winds.size(); ++i) {
                records::WriteWindRecord(out, kWindAltitudes[i], winds[i]);
            }
        });
    }
    void Visibility(double visibility) {
        Lay([&](records::Record& out) { records::WriteVisibilityRecord(out, visibility); });
    }
    void Cloud(const CloudLayer& cloud) {
#ifndef NDEBUG
        assert(clouds_left_-- > 0);
#endif
        Lay([&](records::Record& out) { records::WriteCloudRecord(out, cloud); });
    }
    void End(double temperature, double pressure) {
        assert(clouds_left_ == 0);
        Lay([&](records::Record& out) {
            records::WriteThermalRecords(out, temperature, pressure);
        });
    }

  private:
    // Each record through a pointer of its own: the bytes it lays might be anything as far as the
    // compiler knows, and so would make it reload a pointer kept in this object after each one.
    template <typename Write>
    void Lay(Write write) {
        records::Record out(out_);
        write(out);
        out_ = out.end();
    }

    std::uint8_t* out_;
#ifndef NDEBUG
    std::size_t clouds_left_ = 0;
#endif
};

}  // namespace nimbrel
