#include "map_cut.h"

namespace nimbrel {

WeatherMap CutMap(const SourceBitmap& source, int ox, int oy) {
    WeatherMap map;
    for (int j = 0; j < WeatherMap::kSize; ++j) {
        for (int i = 0; i < WeatherMap::kSize; ++i) map.Set(i, j, source.At(ox + i, oy + j));
    }
    return map;
}

WeatherMap CutRandomMap(const SourceBitmap& source, int limit, RandomSource& random) {
    const int ox = random.RandomBetween(1, limit);
    const int oy = random.RandomBetween(1, limit);
    return CutMap(source, ox, oy);
}

MapSet CutStartupMaps(const SourceBitmap& clouds, const SourceBitmap& cloud_height,
                      const SourceBitmap& visibility, RandomSource& random) {
    MapSet maps;
    maps.clouds = CutRandomMap(clouds, kStartupCutLimit, random);
    maps.cloud_height = CutRandomMap(cloud_height, kStartupCutLimit, random);
    maps.visibility = CutRandomMap(visibility, kStartupCutLimit, random);
    return maps;
}

}  // namespace nimbrel
