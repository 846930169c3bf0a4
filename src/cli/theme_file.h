#pragma once

#include <QString>

#include "theme/theme_reader.h"

namespace nimbrel::cli {

// Reads and checks a whole theme file. Throws FileError when it cannot be read, and a
// std::runtime_error "PATH: offset N: ..." at the first byte that does not fit the format.
ThemeContents ReadThemeFile(const QString& file_name);

}  // namespace nimbrel::cli
