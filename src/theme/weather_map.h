#pragma once

#include <array>
#include <cstdint>

namespace nimbrel {

// One 64 x 64 map of the area. A colour is 0x00BBGGRR; x runs left to right, y top to bottom.
class WeatherMap {
  public:
    static constexpr int kSize = 64;

    WeatherMap() { cells_.fill(0); }

    std::uint32_t At(int x, int y) const { return cells_[Index(x, y)]; }
    void Set(int x, int y, std::uint32_t colour) { cells_[Index(x, y)] = colour & 0x00FFFFFFu; }
    void Fill(std::uint32_t colour) { cells_.fill(colour & 0x00FFFFFFu); }

    friend bool operator==(const WeatherMap&, const WeatherMap&) = default;

  private:
    static constexpr int Index(int x, int y) { return y * kSize + x; }
    std::array<std::uint32_t, kSize * kSize> cells_;
};

// The sample the generator takes from a map colour: its blue component, the grey level of a grey.
constexpr int BlueLevel(std::uint32_t colour) {
    return static_cast<int>((colour / 65536u) & 255u);
}

// The grey of a level: the colour a map picture holds for it.
constexpr std::uint32_t GreyOfLevel(int level) {
    return static_cast<std::uint32_t>(level) * 0x010101u;
}

// The three maps of a theme, by name.
enum class MapKind { Clouds, CloudHeight, Visibility };
inline constexpr std::array<MapKind, 3> kMapKinds = {MapKind::Clouds, MapKind::CloudHeight,
                                                     MapKind::Visibility};

// The three maps of a theme.
struct MapSet {
    WeatherMap clouds;
    WeatherMap cloud_height;
    WeatherMap visibility;

    WeatherMap& operator[](MapKind kind) {
        return kind == MapKind::Clouds        ? clouds
               : kind == MapKind::CloudHeight ? cloud_height
                                              : visibility;
    }
    const WeatherMap& operator[](MapKind kind) const { return const_cast<MapSet&>(*this)[kind]; }
    friend bool operator==(const MapSet&, const MapSet&) = default;
};

}  // namespace nimbrel
