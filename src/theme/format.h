#pragma once

// The binary weather theme (.wtb): its codes, fixed fields, record sizes, the in-memory block and
// the writers that lay the records out byte by byte, little-endian, with nothing between them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace nimbrel {

// Turbulence, in the wind records (always none) and the cloud records.
inline constexpr std::int32_t TURBULENCE_NONE = 0;
inline constexpr std::int32_t TURBULENCE_LIGHT = 1;
inline constexpr std::int32_t TURBULENCE_MODERATE = 2;
inline constexpr std::int32_t TURBULENCE_HEAVY = 3;
inline constexpr std::int32_t TURBULENCE_SEVERE = 4;

// Wind sheer; only the first is ever written.
inline constexpr std::int32_t WIND_SHEER_GRADUATE = 0;
inline constexpr std::int32_t WIND_SHEER_MODERATE = 1;
inline constexpr std::int32_t WIND_SHEER_STEEP = 2;
inline constexpr std::int32_t WIND_SHEER_SHARP = 3;

// Cloud types.
inline constexpr std::int32_t CLOUDS_CIRRUS = 1;
inline constexpr std::int32_t CLOUDS_STRATUS = 8;
inline constexpr std::int32_t CLOUDS_CUMULUS = 9;
inline constexpr std::int32_t CLOUDS_THUNDERSTORM = 10;

// Precipitation types.
inline constexpr std::int32_t PRECIPITATION_NONE = 0;
inline constexpr std::int32_t PRECIPITATION_RAIN = 1;
inline constexpr std::int32_t PRECIPITATION_SNOW = 2;

// Precipitation rates.
inline constexpr std::int32_t PRECIPITATION_RATE_VERY_LIGHT = 0;
inline constexpr std::int32_t PRECIPITATION_RATE_LIGHT = 1;
inline constexpr std::int32_t PRECIPITATION_RATE_MODERATE = 2;
inline constexpr std::int32_t PRECIPITATION_RATE_HEAVY = 3;
inline constexpr std::int32_t PRECIPITATION_RATE_VERY_HEAVY = 4;

// Icing; only the first is ever written.
inline constexpr std::int32_t ICING_NONE = 0;
inline constexpr std::int32_t ICING_TRACE = 1;
inline constexpr std::int32_t ICING_LIGHT = 2;
inline constexpr std::int32_t ICING_MODERATE = 3;
inline constexpr std::int32_t ICING_SEVERE = 4;

// The grid of cell blocks that follows the global block.
inline constexpr int kGridSize = 64;
inline constexpr int kCellBlockCount = kGridSize * kGridSize;
inline constexpr int kBlockCount = kCellBlockCount + 1;
inline constexpr std::size_t kMaxCloudLayers = 3;

// Record sizes in bytes.
inline constexpr std::size_t kFirstHeaderSize = 6;
inline constexpr std::size_t kGridHeaderSize = 18;
inline constexpr std::size_t kIndexRecordSize = 28;
inline constexpr std::size_t kWindRecordSize = 28;
inline constexpr std::size_t kVisibilityRecordSize = 12;
inline constexpr std::size_t kCloudRecordSize = 44;
inline constexpr std::size_t kThermalStartRecordSize = 4;
inline constexpr std::size_t kThermalRecordSize = 16;
inline constexpr std::size_t kThermalEndRecordSize = 8;
// A block without its cloud records: index, two winds, visibility, the three thermal records.
inline constexpr std::size_t kBlockFixedSize = kIndexRecordSize + 2 * kWindRecordSize +
                                               kVisibilityRecordSize + kThermalStartRecordSize +
                                               kThermalRecordSize + kThermalEndRecordSize;
static_assert(kBlockFixedSize == 124);

constexpr std::size_t WeatherBlockSize(std::size_t cloud_records) {
    return kBlockFixedSize + kCloudRecordSize * cloud_records;
}
inline constexpr std::size_t kMaxWeatherBlockSize = WeatherBlockSize(kMaxCloudLayers);

// A whole file whose blocks hold `cloud_records` cloud records in all.
constexpr std::size_t ThemeFileSize(std::size_t cloud_records) {
    return kFirstHeaderSize + kGridHeaderSize + kBlockCount * kBlockFixedSize +
           kCloudRecordSize * cloud_records;
}
inline constexpr std::size_t kMinThemeFileSize = ThemeFileSize(kBlockCount);
inline constexpr std::size_t kMaxThemeFileSize = ThemeFileSize(kMaxCloudLayers * kBlockCount);

// The fixed bytes of the two headers.
inline constexpr std::array<std::uint8_t, kFirstHeaderSize> kFirstHeaderBytes = {0x09, 0x00, 0x00,
                                                                                 0x00, 0x01, 0xFD};
inline constexpr std::int32_t count_x = kGridSize;
inline constexpr std::int32_t count_y = kGridSize;
inline constexpr std::int16_t kGridHeaderUnknown = 193;  // the grid header's `unknown` field
inline constexpr std::array<std::uint8_t, kGridHeaderSize> kGridHeaderBytes = {
    0x02, 0xFD, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
    0x00, 0x01, 0x00, 0xC1, 0x00, 0x00, 0x00, 0x00, 0x00};

// The fixed fields inside a block.
inline constexpr std::int32_t kIndexCountWind = 1;  // one, although two wind records follow
inline constexpr std::int32_t kIndexCountVisibility = 1;
inline constexpr std::int32_t kIndexCountThermal = 1;
inline constexpr std::int32_t kIndexSpaces = 0x20202020;
inline constexpr std::int32_t kIndexEnd = 127;
inline constexpr std::array<float, 2> kWindAltitudes = {1000.0f, 2000.0f};
inline constexpr float kVisibilityTops = 0.0f;
inline constexpr float kVisibilityBase = 15000.0f;
inline constexpr float kCloudConstant = 30.48f;  // bytes 0A D7 F3 41
inline constexpr float kPrecipBase = -450.0f;    // bytes 00 00 E1 C3
inline constexpr float kThermalConstant = 3.0f;  // in the thermal and the thermal end record
inline constexpr float kDewPoint = 12.0f;
inline constexpr float kThermalAltitude = 1000.0f;
inline constexpr double kUnlimitedVisibility = -1.0;

struct WindLayer {
    double speed = 0;
    double gusts = 0;
    double direction = 0;
    double direction_variation = 0;

    friend bool operator==(const WindLayer&, const WindLayer&) = default;
};

// One cloud layer. The file stores `lower` in its field named `tops` and `upper` in `base`.
struct CloudLayer {
    std::int32_t type = CLOUDS_CIRRUS;
    double lower = 0;
    double upper = 0;
    std::int32_t coverage = 0;
    std::int32_t turbulence = TURBULENCE_NONE;
    std::int32_t precip = PRECIPITATION_NONE;
    std::int32_t precip_rate = PRECIPITATION_RATE_VERY_LIGHT;

    friend bool operator==(const CloudLayer&, const CloudLayer&) = default;
};

// The one to three cloud layers of a block, in writing order, held inside the block itself.
class CloudLayers {
  public:
    void push_back(const CloudLayer& layer) {
        if (size_ == kMaxCloudLayers)
            throw std::length_error("a block holds at most 3 cloud layers");
        layers_[size_++] = layer;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const CloudLayer& operator[](std::size_t i) const { return layers_[i]; }
    CloudLayer& operator[](std::size_t i) { return layers_[i]; }
    const CloudLayer* begin() const { return layers_.data(); }
    const CloudLayer* end() const { return layers_.data() + size_; }

    friend bool operator==(const CloudLayers& a, const CloudLayers& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (!(a.layers_[i] == b.layers_[i])) return false;
        }
        return true;
    }

  private:
    std::array<CloudLayer, kMaxCloudLayers> layers_{};
    std::size_t size_ = 0;
};

// The values of one block that vary; the writer supplies every fixed field.
struct WeatherBlock {
    std::array<WindLayer, 2> winds{};  // at altitude 1000, then 2000
    double visibility = 0;             // kUnlimitedVisibility for unlimited
    CloudLayers clouds;
    double temperature = 0;
    double pressure = 0;

    friend bool operator==(const WeatherBlock&, const WeatherBlock&) = default;
};

// The stream the writers append to. The caller owns it and drains it into a file in large pieces.
using ByteStream = std::vector<std::uint8_t>;

// The float32 field encoder: the value's IEEE 754 single-precision bytes, least significant first.
std::array<std::uint8_t, 4> MKS(float value);

void WriteFirstHeader(ByteStream& stream);
void WriteGridHeader(ByteStream& stream);
// The block's records: index, wind 1000, wind 2000, visibility, one cloud record per layer,
// thermal start, thermal, thermal end. The block must hold 1..3 layers with codes 0..255.
void WriteWeatherBlock(ByteStream& stream, const WeatherBlock& block);

// The same records laid out at `out`, which has room for them (kFirstHeaderSize,
// kGridHeaderSize, WeatherBlockSize of the block's layers); each returns the end of what it laid.
std::uint8_t* EncodeFirstHeader(std::uint8_t* out);
std::uint8_t* EncodeGridHeader(std::uint8_t* out);
std::uint8_t* EncodeWeatherBlock(std::uint8_t* out, const WeatherBlock& block);

}  // namespace nimbrel
