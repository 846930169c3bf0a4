/*
 * Copies a WeatherMap::kSize-square piece of the source starting at (ox, oy); pixels beyond its
 * edge read as black.
 */
#include "map_cut.h"

namespace nimbrel {

WeatherMap CutMap(const WholePicture& source, int ox, int oy) {
    WeatherMap map;
    for (int j = 0; j < WeatherMap::kSize; ++j) {
        for (int i = 0; i < WeatherMap::kSize; ++i) map.Set(i, j, source.At(ox + i, oy + j));
    }
    return map;
}

}  // namespace nimbrel
