/*
 * Turns picture files into the program's colour grids. ReadImage opens and decodes a file and
 * brings it to 32-bit RGB, and the two loaders then walk it row by row, converting each pixel with
 * ToMapColour. LoadSourceBitmap keeps a picture of any size as a flat row-major list. LoadMapImage
 * accepts only a picture of exactly a map's size. Each failure surfaces as a FileError that names
 * the path.
 */
#include "ui/bitmap_loader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include "theme/file_error.h"

namespace nimbrel {

namespace {

constexpr const char* kReadBitmap = "cannot read bitmap";

// Opens the file first, so a missing or locked file reports the system's reason rather than
// the image reader's guess at a format.
QImage ReadImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(kReadBitmap, path.toStdString(), file.errorString().toStdString());
    }
    QImageReader reader(&file);
    QImage image = reader.read();
    if (image.isNull()) {
        throw FileError(kReadBitmap, path.toStdString(), reader.errorString().toStdString());
    }
    // Converting to RGB32 makes every scan line an array of QRgb, one per pixel, whatever the
    // file's own format; the reinterpret_cast in both loaders depends on it.
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

SourceBitmap LoadSourceBitmap(const QString& path) {
    const QImage image = ReadImage(path);
    SourceBitmap bitmap;
    bitmap.width = image.width();
    bitmap.height = image.height();
    // Reserved for width × height colours, the product taken in size_t so that a large picture
    // cannot overflow int.
    bitmap.colours.reserve(static_cast<std::size_t>(bitmap.width) *
                           static_cast<std::size_t>(bitmap.height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) bitmap.colours.push_back(ToMapColour(line[x]));
    }
    return bitmap;
}

WeatherMap LoadMapImage(const QString& path) {
    const QImage image = ReadImage(path);
    if (image.width() != WeatherMap::kSize || image.height() != WeatherMap::kSize) {
        throw FileError(kReadBitmap, path.toStdString(),
                        "the picture is " + std::to_string(image.width()) + " x " +
                            std::to_string(image.height()) + " pixels, a map is 64 x 64");
    }
    WeatherMap map;
    for (int y = 0; y < WeatherMap::kSize; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < WeatherMap::kSize; ++x) map.Set(x, y, ToMapColour(line[x]));
    }
    return map;
}

}  // namespace nimbrel
