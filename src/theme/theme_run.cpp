#include "theme_run.h"

#include <cassert>

#include "format.h"

namespace nimbrel {

// The blocks go into memory in file order, so the theme is written in one piece: it is about a
// megabyte, and one large write costs the system less than several smaller ones. The room for the
// largest theme is taken once and left as it comes: every byte of what is kept is laid out.
ThemeBytes BuildTheme(const MapSet& maps, const ThemeSettings& settings, GenerationState& state,
                      RandomSource& random) {
    ThemeBytes theme{std::make_unique_for_overwrite<std::uint8_t[]>(kMaxThemeFileSize)};
    const BlockBuilder blocks(maps, settings);
    std::uint8_t* out = EncodeFirstHeader(theme.data.get());
    out = blocks.Encode(true, 0, 0, state, random, out);
    out = EncodeGridHeader(out);
    DrawWindDirection(state, random);
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            out = blocks.Encode(false, x, y, state, random, out);
        }
    }
    theme.size = static_cast<std::size_t>(out - theme.data.get());
    assert(theme.size <= kMaxThemeFileSize);
    return theme;
}

void WriteThemeFile(const MapSet& maps, const ThemeSettings& settings,
                    const std::string& target_path, Replace replace, GenerationState& state,
                    RandomSource& random, ThemeFileOps& files) {
    const ThemeBytes theme = BuildTheme(maps, settings, state, random);
    const bool replaced = replace == Replace::Allowed && files.FileExists(target_path);
    files.WriteFile(target_path, theme.view(), replaced ? Replace::Allowed : Replace::Refused);
}

}  // namespace nimbrel
