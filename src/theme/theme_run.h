#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    // Puts `bytes` at `target` as a whole, durable file. With `replace` the file at target is
    // replaced atomically; without, an existing file there makes it fail. Throws FileError; on
    // failure the target holds what it held before and nothing is left beside it.
    virtual void WriteFile(const std::string& target, std::string_view bytes, bool replace) = 0;
};

// A whole theme's bytes, in file order.
struct ThemeBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;

    std::string_view view() const { return {reinterpret_cast<const char*>(data.get()), size}; }
};

// Builds a whole theme block by block in memory: first header, global block, grid header, the
// wind direction drawn, then the cells row by row.
ThemeBytes BuildTheme(const MapSet& maps, const ThemeSettings& settings, GenerationState& state,
                      RandomSource& random);

// Builds a whole theme block by block and puts it at `target_path` in one write, replacing a
// theme there that FileExists reports. Throws FileError naming the path and the reason; the
// target is then untouched.
void WriteThemeFile(const MapSet& maps, const ThemeSettings& settings,
                    const std::string& target_path, GenerationState& state, RandomSource& random,
                    ThemeFileOps& files);

}  // namespace nimbrel
