#include "theme_run.h"

#include <string_view>

#include "format.h"

namespace nimbrel {
namespace {

// Builds the blocks in file order into memory, so the theme is written in one piece: it is about a
// megabyte, and one large write costs the system less than several smaller ones.
ByteStream BuildTheme(const MapSet& maps, const ThemeSettings& settings, GenerationState& state,
                      RandomSource& random) {
    ByteStream stream;
    stream.reserve(kMaxThemeFileSize);

    WriteFirstHeader(stream);
    WriteWeatherBlock(stream, BuildWeatherBlock(maps, settings, true, 0, 0, state, random));
    WriteGridHeader(stream);
    DrawWindDirection(state, random);
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            WriteWeatherBlock(stream,
                              BuildWeatherBlock(maps, settings, false, x, y, state, random));
        }
    }
    return stream;
}

}  // namespace

void WriteThemeFile(const MapSet& maps, const ThemeSettings& settings,
                    const std::string& target_path, GenerationState& state, RandomSource& random,
                    ThemeFileOps& files) {
    const ByteStream stream = BuildTheme(maps, settings, state, random);
    const bool replace = files.FileExists(target_path);
    files.WriteFile(target_path,
                    std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()),
                    replace);
}

}  // namespace nimbrel
