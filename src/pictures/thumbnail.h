#pragma once

#include <string>
#include <string_view>

#include "theme/theme_reader.h"

namespace nimbrel {

// The largest template side a thumbnail is drawn at; the simulator's list shows small pictures.
inline constexpr int kMaxThumbnailSide = 2048;

// A theme's thumbnail drawn from its weather: the clouds as `render` draws them (colour of the
// lowest layer, precipitation and thunderstorm marks), stretched over the size of the template
// picture, as an uncompressed 24-bit BMP with rows bottom-up. `template_bytes` is the template file
// read whole. Throws FileError("cannot draw thumbnail", template_path, reason) when the template
// is not a BMP picture whose size can be read, or has a side beyond kMaxThumbnailSide.
std::string DrawThumbnail(const ThemeContents& theme, const std::string& template_path,
                          std::string_view template_bytes);

}  // namespace nimbrel
