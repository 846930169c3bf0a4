#pragma once

#include <optional>
#include <string>

#include "theme/theme_settings.h"

namespace nimbrel {

// The settings file's name, in the program folder (or the folder `extract` writes).
inline constexpr const char* kSettingsFile = "nb.ini";

// What GO writes as a theme's thumbnail: the template picture as it is, or one drawn from the
// theme. Kept in the settings file as a 15th line "drawn", which readers of the fourteen lines
// pass over; a file without it (or with any other 15th line) means the template.
enum class Thumbnail { Template, Drawn };

// Writes the fourteen values, one per line with CR LF, texts in Windows-1252, then the line
// "drawn" for a drawn thumbnail. Throws FileError; the earlier file stays whole on failure.
void SaveSettings(const std::string& path, const ThemeSettings& settings,
                  Thumbnail thumbnail = Thumbnail::Template);

// Reads the settings file at `path` into `settings` (and the thumbnail's line into `thumbnail`,
// when given), if FileExists reports it. Lines read before a bad or missing one apply; the rest
// keep their values in `settings`. Returns a message naming the file and the line when the file
// was short, damaged or unreadable; nothing when all is well.
std::optional<std::string> LoadSettings(const std::string& path, ThemeSettings& settings,
                                        Thumbnail* thumbnail = nullptr);

}  // namespace nimbrel
