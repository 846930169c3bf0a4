#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "theme/theme_reader.h"

namespace nimbrel {

// The thumbnail template in the program folder, copied as each theme's thumbnail.
inline constexpr const char* kTemplateBitmap = "Muster.bmp";

// A local date and time to the whole second.
struct LocalDateTime {
    int year, month, day, hour, minute, second;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

LocalDateTime LocalNow();

// Sets a file's creation, last-access and last-write times, given as local times. False when the
// file cannot be opened for writing or the times cannot be set. Where the platform keeps no
// settable creation time (POSIX), that one is left alone.
bool SetFileTimes(const std::string& path, const LocalDateTime& creation,
                  const LocalDateTime& last_access, const LocalDateTime& last_write);

// Draws a thumbnail from the theme written: the picture file's bytes, given the template's path
// and bytes (the picture takes its size from the template).
using ThumbnailDrawer = std::function<std::string(
    const ThemeContents& theme, const std::string& template_path, std::string_view template_bytes)>;

// Writes the descriptor (target path with ".wt") and the thumbnail (with ".bmp") beside the theme.
// The thumbnail is the template `Muster.bmp` of `program_folder`, whose times are first set to
// now: copied unchanged, or with `draw_thumbnail` drawn from the theme file read back. A thumbnail
// path that names the template itself (a theme called Muster beside it, by any spelling) leaves
// the template as it is, drawn or not. Throws FileError naming the operation, the path and the
// system's reason.
void WriteCompanionFiles(const std::string& target_path, const std::string& program_folder,
                         const std::string& title, const std::string& description,
                         const ThumbnailDrawer& draw_thumbnail = {});

}  // namespace nimbrel
