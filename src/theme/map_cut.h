#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "random_source.h"
#include "weather_map.h"

namespace nimbrel {

// A source picture as plain colours 0x00BBGGRR, row by row.
struct WholePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colours;

    // Pixels beyond the edge read as black (level 0).
    std::uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)];
    }
};

// The 64 x 64 piece of `source` whose top-left pixel is (ox, oy), copied one to one.
WeatherMap CutMap(const WholePicture& source, int ox, int oy);

// The cuts below take any source with a CutMap(source, ox, oy): a WholePicture held in memory, or a
// picture that reads its pieces from a file.

// A piece at a random place: ox = RandomBetween(1, limit), then oy = RandomBetween(1, limit).
// Start-up cuts use 1210, the "Matrix" click 1215.
inline constexpr int kStartupCutLimit = 1210;
inline constexpr int kClickCutLimit = 1215;
template <typename Source>
WeatherMap CutRandomMap(const Source& source, int limit, RandomSource& random) {
    const int ox = random.RandomBetween(1, limit);
    const int oy = random.RandomBetween(1, limit);
    return CutMap(source, ox, oy);
}

// The three maps of a start: clouds, cloud height, visibility, in that order, two draws each. A
// null source stands for a map given whole: it is left empty and draws nothing.
template <typename Source>
MapSet CutStartupMaps(const std::array<const Source*, 3>& sources, RandomSource& random) {
    MapSet maps;
    WeatherMap* in_order[] = {&maps.clouds, &maps.cloud_height, &maps.visibility};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i] != nullptr)
            *in_order[i] = CutRandomMap(*sources[i], kStartupCutLimit, random);
    }
    return maps;
}

}  // namespace nimbrel
