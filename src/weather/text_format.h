#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace nimbrel::weather {

// The words of a line about reports, printf-style; a line longer than 255 bytes is cut there.
template <typename... Values>
std::string FormatText(const char* format, Values... values) {
    std::array<char, 256> buffer;
    const int size = std::snprintf(buffer.data(), buffer.size(), format, values...);
    return std::string(buffer.data(), static_cast<std::size_t>(std::clamp(
                                          size, 0, static_cast<int>(buffer.size()) - 1)));
}

}  // namespace nimbrel::weather
