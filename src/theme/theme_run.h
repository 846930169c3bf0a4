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

// Whether a file already at the target of a write may be replaced. Refused: any file there makes
// the write fail and stays as it was, also one that appears only while the new file is written.
enum class Replace { Allowed, Refused };

// The platform operations the writing run needs; src/host supplies the real ones.
class ThemeFileOps {
  public:
    virtual ~ThemeFileOps() = default;
    // True for an ordinary file at exactly that path (not a directory, not hidden or system).
    virtual bool FileExists(const std::string& path) = 0;
    // Puts `bytes` at `target` as a whole, durable file. Replace::Allowed replaces the file at
    // target atomically; Replace::Refused makes an existing file there fail the write. Throws
    // FileError; on failure the target holds what it held before and nothing is left beside it.
    virtual void WriteFile(const std::string& target, std::string_view bytes, Replace replace) = 0;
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

// The first blocks of every run after the first header: the global block, the grid header, and
// the one wind direction of all cells drawn after them. Lays them out at `out` and returns the end.
std::uint8_t* EncodeRunStart(const BlockBuilder& blocks, GenerationState& state,
                             RandomSource& random, std::uint8_t* out);

// The wind direction of every cell of the theme that the maps, the settings and `seed` make.
int DrawnWindDirection(const MapSet& maps, const ThemeSettings& settings, std::uint64_t seed);

// The first seed from `from` upwards (past the largest back to 0) whose run draws the wind
// direction `direction` (degrees, taken modulo 360): an exact search through the draws the run
// makes, so that the theme of that seed blows from there. About 360 seeds are tried on average.
std::uint64_t SeedForWindDirection(const MapSet& maps, const ThemeSettings& settings,
                                   std::uint64_t from, int direction);

// Builds a whole theme block by block and puts it at `target_path` in one write. This is where
// the program decides whether a theme is replaced: only when `replace` allows it and FileExists
// reports a theme there; anything else at the target (a folder, a hidden file, a theme refused
// or one that turns up meanwhile) fails the write. Throws FileError naming the path and the
// reason; the target is then untouched.
void WriteThemeFile(const MapSet& maps, const ThemeSettings& settings,
                    const std::string& target_path, Replace replace, GenerationState& state,
                    RandomSource& random, ThemeFileOps& files);

}  // namespace nimbrel
