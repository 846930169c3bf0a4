#pragma once

#include <QFile>
#include <QRgb>
#include <QString>
#include <cstdint>

#include "host/companion_files.h"
#include "theme/map_cut.h"
#include "theme/weather_map.h"

namespace nimbrel {

// Opens a picture file for reading (with `mode` added). Throws FileError naming the file and the
// reason when it is missing, unreadable or not an ordinary file.
void OpenPictureFile(QFile& file, QIODevice::OpenMode mode = {});

// Reads a source bitmap with Qt's image reader. Throws FileError naming the file and the reason
// when it is missing, unreadable or not a picture.
WholePicture LoadWholePicture(const QString& path);

// Reads a 64 x 64 picture as a map (a map a pilot painted). Throws FileError when it is missing,
// not a picture, or not 64 x 64.
WeatherMap LoadMapImage(const QString& path);

// A Qt colour (0xAARRGGBB) as a map colour (0x00BBGGRR), and back (opaque).
constexpr std::uint32_t ToMapColour(QRgb pixel) {
    return static_cast<std::uint32_t>(qBlue(pixel)) << 16 |
           static_cast<std::uint32_t>(qGreen(pixel)) << 8 | static_cast<std::uint32_t>(qRed(pixel));
}
constexpr QRgb FromMapColour(std::uint32_t colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// The names of the source bitmaps, looked up in the current folder.
inline constexpr const char* kCloudsBitmap = "clouds.bmp";
inline constexpr const char* kCloudHeightBitmap = "cloudshgt.bmp";
inline constexpr const char* kVisibilityBitmap = "view.bmp";

}  // namespace nimbrel
