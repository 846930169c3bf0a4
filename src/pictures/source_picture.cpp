/*
 * Opens a source bitmap either as a file whose pixel rows are read on demand or as a whole decoded
 * picture. Open tries ReadRowLayout first. When that accepts the header and the file is long
 * enough for every row, the open QFile and its Rows layout are kept, and Piece seeks to each row
 * of a piece. Otherwise the picture is loaded whole and Piece hands it to CutMap. Width, Height
 * and Piece each branch on which of the two was set.
 */
#include "pictures/source_picture.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pictures/bitmap_loader.h"
#include "pictures/bmp_header.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

using bmp::LittleEndian;

// Blue, green, red as stored in a BMP, as a map colour.
std::uint32_t BgrColour(const unsigned char* bytes) {
    // Blue lands in the top byte: for bytes 10, 20, 30 the result is 0x0A141E. Palette entries and
    // 24-bit pixels use the same packing, so both paths give the same colours.
    return std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
}

}  // namespace

// Where the pixel rows of an uncompressed BMP lie, and how to turn their bytes into colours.
struct SourcePicture::Rows {
    int width = 0;
    int height = 0;
    bool top_down = false;
    int bytes_per_pixel = 0;  // 1: an index into `palette`; 3: blue, green, red
    std::int64_t first_row = 0;
    std::int64_t stride = 0;
    std::array<std::uint32_t, 256> palette{};  // map colours; missing entries black

    // Bottom-up files store the last picture row first: with height 100, y = 0 reads the row at
    // first_row + 99 * stride.
    std::int64_t RowOffset(int y) const {
        return first_row + stride * (top_down ? y : height - 1 - y);
    }
};

namespace {

// The layout of `file` when it is a BMP whose pieces can be read on their own: no compression,
// 8 bits with a palette of at most 256 colours or 24 bits, and its rows where its header says.
// Anything else (other formats, rarer BMP kinds) is left to Qt's image reader.
bool ReadRowLayout(QFile& file, SourcePicture::Rows& rows) {
    // 14 bytes of file header plus the 40-byte BITMAPINFOHEADER. The larger header kinds accepted
    // below begin with the same 40 bytes, so these offsets hold for all of them.
    const QByteArray head = file.read(14 + 40);
    if (head.size() < 14 + 40 || !head.startsWith("BM")) return false;
    const std::uint32_t info_size = LittleEndian(head, 14, 4);
    const auto width = static_cast<std::int32_t>(LittleEndian(head, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(head, 22, 4));
    const std::uint32_t planes = LittleEndian(head, 26, 2);
    const std::uint32_t bits = LittleEndian(head, 28, 2);
    const std::uint32_t compression = LittleEndian(head, 30, 4);
    const std::uint32_t colours_used = LittleEndian(head, 46, 4);
    const std::uint32_t pixels_at = LittleEndian(head, 10, 4);
    const bool known_header = info_size == 40 || info_size == 52 || info_size == 56 ||
                              info_size == 108 || info_size == 124;
    // INT32_MIN is refused because std::abs cannot represent its negation.
    if (!known_header || planes != 1 || compression != 0 || width <= 0 || height == 0 ||
        height == INT32_MIN || (bits != 8 && bits != 24)) {
        return false;
    }
    const std::uint32_t palette_size = bits == 8 ? (colours_used ? colours_used : 256) : 0;
    if (palette_size > 256 || (bits == 24 && colours_used != 0)) return false;
    const std::uint32_t palette_at = 14 + info_size;
    // The palette must end before the pixels begin: a 40-byte header with 256 entries needs pixels
    // at 14 + 40 + 1024 = 1078 or later.
    if (pixels_at < palette_at + 4 * palette_size) return false;
    if (palette_size > 0) {
        if (!file.seek(palette_at)) return false;
        const QByteArray palette = file.read(4 * palette_size);
        if (palette.size() != static_cast<qsizetype>(4 * palette_size)) return false;
        const auto* entry = reinterpret_cast<const unsigned char*>(palette.constData());
        for (std::uint32_t i = 0; i < palette_size; ++i, entry += 4) {
            rows.palette[i] = BgrColour(entry);  // the fourth byte is unused
        }
    }
    rows.width = width;
    rows.height = std::abs(height);
    rows.top_down = height < 0;
    rows.bytes_per_pixel = static_cast<int>(bits / 8);
    rows.first_row = pixels_at;
    rows.stride =
        static_cast<std::int64_t>(bmp::RowStride(static_cast<std::uint64_t>(width), bits));
    return true;
}

}  // namespace

SourcePicture::SourcePicture() = default;
SourcePicture::SourcePicture(SourcePicture&&) noexcept = default;
SourcePicture& SourcePicture::operator=(SourcePicture&&) noexcept = default;
SourcePicture::~SourcePicture() = default;

SourcePicture SourcePicture::Open(const QString& path) {
    SourcePicture picture;
    picture.path_ = path;
    auto file = std::make_unique<QFile>(path);
    OpenPictureFile(*file, QIODevice::Unbuffered);
    auto rows = std::make_unique<Rows>();
    if (ReadRowLayout(*file, *rows)) {
        // Checked once at open, so a file shorter than its own rows fails here with CutShort
        // rather than partway through Piece.
        const std::int64_t needed = rows->first_row + rows->stride * rows->height;
        if (file->size() < needed) {
            throw bmp::CutShort(path, static_cast<std::uint64_t>(file->size()),
                                static_cast<std::uint64_t>(needed));
        }
        picture.file_ = std::move(file);
        picture.rows_ = std::move(rows);
        return picture;
    }
    picture.whole_ = LoadWholePicture(path);
    return picture;
}

int SourcePicture::Width() const {
    return rows_ ? rows_->width : whole_.width;
}

int SourcePicture::Height() const {
    return rows_ ? rows_->height : whole_.height;
}

WeatherMap SourcePicture::Piece(int ox, int oy) const {
    if (!file_) return CutMap(whole_, ox, oy);
    WeatherMap map;
    // Columns are clipped to the picture. With ox = -10 and width 100, first is 0 and end is 54,
    // so one read of 54 pixels per row fills map columns 10 to 63.
    const int first = std::max(ox, 0);
    const int end = std::min(ox + WeatherMap::kSize, rows_->width);
    if (first >= end) return map;
    const int span = (end - first) * rows_->bytes_per_pixel;
    // Sized for a full row of 24-bit pixels, the widest span a piece can read.
    std::array<char, WeatherMap::kSize * 3> bytes;
    for (int j = 0; j < WeatherMap::kSize; ++j) {
        const int y = oy + j;
        if (y < 0 || y >= rows_->height) continue;
        const std::int64_t at = rows_->RowOffset(y) + std::int64_t{first} * rows_->bytes_per_pixel;
        // A failed seek or short read means the file changed after Open; Qt's error text is used
        // when it has one.
        if (!file_->seek(at) || file_->read(bytes.data(), span) != span) {
            const std::string reason = file_->error() != QFileDevice::NoError
                                           ? file_->errorString().toStdString()
                                           : "the file is cut short";
            throw FileError(bmp::kReadBitmap, path_.toStdString(), reason);
        }
        const auto* pixel = reinterpret_cast<const unsigned char*>(bytes.data());
        for (int x = first; x < end; ++x) {
            std::uint32_t colour;
            if (rows_->bytes_per_pixel == 1) {
                colour = rows_->palette[*pixel++];
            } else {
                colour = BgrColour(pixel);
                pixel += 3;
            }
            map.Set(x - ox, j, colour);
        }
    }
    return map;
}

}  // namespace nimbrel
