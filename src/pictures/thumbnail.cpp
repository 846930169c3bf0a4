#include "pictures/thumbnail.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>

#include "pictures/bmp_header.h"
#include "pictures/theme_picture.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

constexpr const char* kDrawThumbnail = "cannot draw thumbnail";
constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;   // BITMAPINFOHEADER
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

void Put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The file header, the BITMAPINFOHEADER and the rows from the bottom up, each row blue, green,
// red per pixel and padded to whole 32-bit words.
std::string Bmp24(const QImage& image) {
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());
    const auto stride = static_cast<std::uint32_t>(bmp::RowStride(width, 24));
    const std::uint32_t pixel_bytes = stride * height;
    const std::uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes;
    std::string out;
    out.reserve(offset + pixel_bytes);
    out += "BM";
    Put32(out, offset + pixel_bytes);
    Put32(out, 0);  // reserved
    Put32(out, offset);
    Put32(out, kInfoHeaderBytes);
    Put32(out, width);
    Put32(out, height);  // positive: bottom-up
    Put16(out, 1);       // planes
    Put16(out, 24);      // bits per pixel
    Put32(out, 0);       // BI_RGB, uncompressed
    Put32(out, pixel_bytes);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0);  // colours used: no palette
    Put32(out, 0);  // important colours
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.push_back(static_cast<char>(qBlue(row[x])));
            out.push_back(static_cast<char>(qGreen(row[x])));
            out.push_back(static_cast<char>(qRed(row[x])));
        }
        out.append(stride - width * 3, '\0');
    }
    return out;
}

}  // namespace

std::string DrawThumbnail(const ThemeContents& theme, const std::string& template_path,
                          std::string_view template_bytes) {
    // Only the size is read: the header, never the pixels. The simulator shows BMP pictures, so
    // the template is read as one and as nothing else.
    QByteArray bytes = QByteArray::fromRawData(template_bytes.data(),
                                               static_cast<qsizetype>(template_bytes.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        const QString reason = reader.canRead() ? QStringLiteral("the picture's size is unreadable")
                                                : reader.errorString();
        throw FileError(kDrawThumbnail, template_path, reason.toStdString());
    }
    if (size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide) {
        throw FileError(kDrawThumbnail, template_path,
                        "the template is " + std::to_string(size.width()) + " x " +
                            std::to_string(size.height()) + " pixels; a thumbnail is drawn up to " +
                            std::to_string(kMaxThumbnailSide) + " x " +
                            std::to_string(kMaxThumbnailSide));
    }
    return Bmp24(RenderCloudsPicture(theme, size));
}

}  // namespace nimbrel
