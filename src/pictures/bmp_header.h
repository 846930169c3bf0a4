#pragma once

// Reading the header fields of a BMP file, shared by the readers in this folder.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>

#include "theme/file_error.h"

namespace nimbrel::bmp {

inline constexpr const char* kReadBitmap = "cannot read bitmap";

inline std::uint32_t LittleEndian(const QByteArray& bytes, int offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

// The bytes of one pixel row of an uncompressed BMP: padded to whole 32-bit words.
inline std::uint64_t RowStride(std::uint64_t width, std::uint64_t bits) {
    return (width * bits + 31) / 32 * 4;
}

// An uncompressed BMP that holds fewer bytes than its rows need.
inline FileError CutShort(const QString& path, std::uint64_t size, std::uint64_t needed) {
    return FileError(kReadBitmap, path.toStdString(),
                     "the file is cut short (" + std::to_string(size) + " of " +
                         std::to_string(needed) + " bytes)");
}

}  // namespace nimbrel::bmp
