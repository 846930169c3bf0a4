#pragma once

#include <optional>
#include <string>

#include "theme/theme_settings.h"

namespace nimbrel {

// The settings file's path: the program folder's nb.ini.
std::string SettingsPath();

// Writes the fourteen values, one per line with CR LF, texts in Windows-1252. Throws FileError;
// the earlier file stays whole on failure.
void SaveSettings(const std::string& path, const ThemeSettings& settings);

// Reads the settings file at `path` into `settings`, if FileExists reports it. Lines read before
// a bad or missing one apply; the rest keep their values in `settings`. Returns a message naming
// the file and the line when the file was short, damaged or unreadable; nothing when all is well.
std::optional<std::string> LoadSettings(const std::string& path, ThemeSettings& settings);

}  // namespace nimbrel
