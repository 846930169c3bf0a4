/*
 * Turns a WeatherMap into a 64 x 64 RGB32 image, converting each cell with FromMapColour, and
 * saves that image as a PNG through SavePng.
 */
#include "pictures/map_picture.h"

#include "pictures/bitmap_loader.h"
#include "pictures/picture_file.h"

namespace nimbrel {

QImage MapToImage(const WeatherMap& map) {
    QImage image(WeatherMap::kSize, WeatherMap::kSize, QImage::Format_RGB32);
    for (int y = 0; y < WeatherMap::kSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < WeatherMap::kSize; ++x) line[x] = FromMapColour(map.At(x, y));
    }
    return image;
}

void SaveMapImage(const WeatherMap& map, const QString& path) {
    SavePng(MapToImage(map), path, "cannot write map picture");
}

}  // namespace nimbrel
