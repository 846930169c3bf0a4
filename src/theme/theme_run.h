#pragma once

#include <string>

#include "generation.h"
#include "random_source.h"
#include "theme_settings.h"
#include "weather_map.h"

namespace nimbrel {

// The platform operations the writing run needs; src/host supplies the real ones.
class ThemeFileOps {
  public:
    virtual ~ThemeFileOps() = default;
    // True for an ordinary file at exactly that path (not a directory, not hidden or system).
    virtual bool FileExists(const std::string& path) = 0;
    // Makes the closed temporary file durable and puts it at `target`. With `replace` the file
    // at target is replaced atomically; without, an existing file there makes it fail. Throws
    // FileError; on failure the target holds what it held before.
    virtual void PutInPlace(const std::string& temporary, const std::string& target,
                            bool replace) = 0;
};

// Writes a whole theme to `temporary_path` block by block, then puts it at `target_path`,
// replacing a theme there that FileExists reports. Throws FileError naming the path and the
// reason; the target is then untouched and the temporary file removed.
void WriteThemeFile(const MapSet& maps, const ThemeSettings& settings,
                    const std::string& target_path, const std::string& temporary_path,
                    GenerationState& state, RandomSource& random, ThemeFileOps& files);

}  // namespace nimbrel
