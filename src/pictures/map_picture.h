#pragma once

#include <QImage>
#include <QString>

#include "theme/weather_map.h"

namespace nimbrel {

// The file name of a map as a picture, in the words of `generate`'s options (--clouds-map,
// --height-map, --visibility-map): what `extract` writes and Ctrl+S suggests.
constexpr const char* MapPictureName(MapKind kind) {
    switch (kind) {
        case MapKind::Clouds:
            return "clouds.png";
        case MapKind::CloudHeight:
            return "height.png";
        case MapKind::Visibility:
            return "visibility.png";
    }
    return "";
}

// A map as a 64 x 64 picture, one pixel per cell, in the map's own colours.
QImage MapToImage(const WeatherMap& map);

// Writes the map as a 64 x 64 PNG that LoadMapImage (and so `--clouds-map` and its kin) reads
// back unchanged. The file is written beside its place and renamed over it, so a failure leaves
// an earlier file there whole. Throws FileError naming the path and the reason.
void SaveMapImage(const WeatherMap& map, const QString& path);

}  // namespace nimbrel
