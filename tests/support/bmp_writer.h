#pragma once

// BMP files built byte by byte, as other programs write them: 24-bit colour or 8-bit with a
// palette, bottom-up or top-down (a negative height), rows padded to four bytes.

#include <QByteArray>
#include <QRgb>
#include <cstdint>
#include <functional>
#include <vector>

namespace nimbrel::test {

struct BmpLayout {
    int width = 0;
    int height = 0;
    int bits = 24;  // 24: the value is a QRgb; 8: the value is an index into the palette
    bool top_down = false;
    std::vector<QRgb> palette;  // 8 bits: written as is, however many entries it has
};

inline QByteArray BmpBytes(const BmpLayout& layout,
                           const std::function<std::uint32_t(int x, int y)>& value) {
    auto put = [](QByteArray& bytes, std::uint32_t number, int size) {
        for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((number >> (8 * i)) & 0xFF));
    };
    const int stride = (layout.width * layout.bits + 31) / 32 * 4;
    const int palette_size = layout.bits == 8 ? static_cast<int>(layout.palette.size()) * 4 : 0;
    const int offset = 14 + 40 + palette_size;
    QByteArray bytes("BM");
    put(bytes, static_cast<std::uint32_t>(offset + stride * layout.height), 4);
    put(bytes, 0, 4);
    put(bytes, static_cast<std::uint32_t>(offset), 4);
    put(bytes, 40, 4);
    put(bytes, static_cast<std::uint32_t>(layout.width), 4);
    put(bytes, static_cast<std::uint32_t>(layout.top_down ? -layout.height : layout.height), 4);
    put(bytes, 1, 2);
    put(bytes, static_cast<std::uint32_t>(layout.bits), 2);
    put(bytes, 0, 4);  // no compression
    put(bytes, static_cast<std::uint32_t>(stride * layout.height), 4);
    put(bytes, 2835, 4);
    put(bytes, 2835, 4);
    put(bytes, layout.bits == 8 ? static_cast<std::uint32_t>(layout.palette.size()) : 0, 4);
    put(bytes, 0, 4);
    if (layout.bits == 8) {
        for (QRgb colour : layout.palette) {
            put(bytes, static_cast<std::uint32_t>(qBlue(colour)), 1);
            put(bytes, static_cast<std::uint32_t>(qGreen(colour)), 1);
            put(bytes, static_cast<std::uint32_t>(qRed(colour)), 1);
            put(bytes, 0, 1);
        }
    }
    for (int row = 0; row < layout.height; ++row) {
        const int y = layout.top_down ? row : layout.height - 1 - row;
        const qsizetype start = bytes.size();
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t v = value(x, y);
            if (layout.bits == 8) {
                put(bytes, v, 1);
            } else {
                put(bytes, static_cast<std::uint32_t>(qBlue(v)), 1);
                put(bytes, static_cast<std::uint32_t>(qGreen(v)), 1);
                put(bytes, static_cast<std::uint32_t>(qRed(v)), 1);
            }
        }
        while (bytes.size() - start < stride) bytes.append('\0');
    }
    return bytes;
}

inline std::vector<QRgb> GreyPalette() {
    std::vector<QRgb> palette;
    for (int level = 0; level < 256; ++level) palette.push_back(qRgb(level, level, level));
    return palette;
}

}  // namespace nimbrel::test
