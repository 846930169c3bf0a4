#pragma once

// What the thumbnail's reader of the template must give for any bytes: a 24-bit BMP of the
// template's size, or a FileError naming the template. Shared by the fuzz target and the tests
// that read the kept inputs (tests/robustness).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pictures/thumbnail.h"
#include "theme/file_error.h"
#include "theme/format.h"

namespace nimbrel::fuzz {

// A theme of clear sky; the template is what varies.
inline const ThemeContents& ClearTheme() {
    static const ThemeContents theme = [] {
        ThemeContents contents;
        for (int y = 0; y < kGridSize; ++y) {
            for (int x = 0; x < kGridSize; ++x) contents.cells.push_back({x, y, WeatherBlock{}});
        }
        return contents;
    }();
    return theme;
}

inline std::uint32_t Field32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value =
            value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Empty when the result is one of the two allowed; else what is wrong.
inline std::string CheckThumbnailTemplate(std::span<const std::uint8_t> template_bytes) {
    const std::string_view bytes(reinterpret_cast<const char*>(template_bytes.data()),
                                 template_bytes.size());
    std::string picture;
    try {
        picture = DrawThumbnail(ClearTheme(), "Muster.bmp", bytes);
    } catch (const FileError& error) {
        if (error.path() != "Muster.bmp") return "an error naming another file: " + error.path();
        if (error.reason().empty()) return "an error without a reason";
        return {};
    }
    if (picture.size() < 54 || picture.compare(0, 2, "BM") != 0) return "not a BMP";
    const std::uint32_t width = Field32(picture, 18);
    const std::uint32_t height = Field32(picture, 22);
    if (width == 0 || height == 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide) {
        return "a size beyond the limits: " + std::to_string(width) + " x " +
               std::to_string(height);
    }
    const std::uint64_t stride = (width * 3 + 3) / 4 * 4;
    if (picture.size() != 54 + stride * height || Field32(picture, 2) != picture.size()) {
        return "a file size that does not fit " + std::to_string(width) + " x " +
               std::to_string(height);
    }
    return {};
}

}  // namespace nimbrel::fuzz
