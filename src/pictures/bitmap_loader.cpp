#include "pictures/bitmap_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pictures/bmp_header.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

using bmp::kReadBitmap;
using bmp::LittleEndian;

// Qt's reader takes a BMP whose pixel rows are cut off and shows the missing rows black. A
// damaged source bitmap should say so rather than quietly shape the weather: an uncompressed BMP
// must hold all the rows its header announces.
void CheckBitmapComplete(QFile& file, const QString& path) {
    const QByteArray header = file.peek(34);
    if (header.size() < 34 || !header.startsWith("BM")) return;
    const std::uint32_t compression = LittleEndian(header, 30, 4);
    if (compression != 0 && compression != 3) return;  // uncompressed, or with bit masks
    const auto width = static_cast<std::int32_t>(LittleEndian(header, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(header, 22, 4));
    const std::uint64_t bits = LittleEndian(header, 28, 2);
    const std::uint64_t row =
        bmp::RowStride(static_cast<std::uint64_t>(width < 0 ? 0 : width), bits);
    const std::uint64_t rows =
        static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)));
    const std::uint64_t needed = LittleEndian(header, 10, 4) + row * rows;
    const auto size = static_cast<std::uint64_t>(file.size());
    if (size < needed) throw bmp::CutShort(path, size, needed);
}

// Opens the file first, so a missing or locked file reports the system's reason rather than
// the image reader's guess at a format.
QImage ReadImage(const QString& path) {
    QFile file(path);
    OpenPictureFile(file);
    CheckBitmapComplete(file, path);
    QImageReader reader(&file);
    QImage image = reader.read();
    if (image.isNull()) {
        throw FileError(kReadBitmap, path.toStdString(), reader.errorString().toStdString());
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void OpenPictureFile(QFile& file, QIODevice::OpenMode mode) {
    const QString path = file.fileName();
    // Looked at before opening: a FIFO or a device would hold the program in open() for ever.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        throw FileError(kReadBitmap, path.toStdString(), "not an ordinary file");
    }
    if (!file.open(QIODevice::ReadOnly | mode)) {
        throw FileError(kReadBitmap, path.toStdString(), file.errorString().toStdString());
    }
}

WholePicture LoadWholePicture(const QString& path) {
    const QImage image = ReadImage(path);
    WholePicture bitmap;
    bitmap.width = image.width();
    bitmap.height = image.height();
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
