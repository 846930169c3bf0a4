#pragma once

#include <string>

#include "theme/theme_settings.h"
#include "theme/weather_map.h"

namespace nimbrel {

// Writes what makes a theme as the files `generate` takes: the three maps as pictures
// (MapPictureName) and the settings file nb.ini, into `folder`, made with the folders above it
// when missing. Files of these names there are replaced, each whole or not at all. Throws
// FileError naming the path and the reason.
void WriteInputsFolder(const std::string& folder, const MapSet& maps,
                       const ThemeSettings& settings);

// The names WriteInputsFolder writes, in its order, one space between them.
std::string InputsFolderFiles();

}  // namespace nimbrel
