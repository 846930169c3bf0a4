#pragma once

// Reads a theme file back into its blocks, checking every size and every fixed field on the way.
// Meant for files of any origin: it never reads outside the given bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "format.h"

namespace nimbrel {

// The bytes at `offset` are not what the format has there. what() reads e.g.
//   offset 130: expected grid header byte 0x02, found 0x07
class ThemeFormatError : public std::runtime_error {
  public:
    ThemeFormatError(std::size_t offset, const std::string& problem)
        : std::runtime_error("offset " + std::to_string(offset) + ": " + problem),
          offset_(offset),
          problem_(problem) {}

    std::size_t offset() const { return offset_; }
    const std::string& problem() const { return problem_; }

  private:
    std::size_t offset_;
    std::string problem_;
};

struct ThemeCell {
    int x = 0;
    int y = 0;
    WeatherBlock block;
};

struct ThemeContents {
    WeatherBlock global;
    std::vector<ThemeCell> cells;  // kCellBlockCount of them, y outer, x inner
};

// Parses a whole theme file. Throws ThemeFormatError at the first byte that does not fit.
ThemeContents ReadTheme(std::span<const std::uint8_t> bytes);

}  // namespace nimbrel
