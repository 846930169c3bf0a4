#include "theme_run.h"

#include <array>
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
    out = EncodeRunStart(blocks, state, random, out);
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            out = blocks.Encode(false, x, y, state, random, out);
        }
    }
    theme.size = static_cast<std::size_t>(out - theme.data.get());
    assert(theme.size <= kMaxThemeFileSize);
    return theme;
}

std::uint8_t* EncodeRunStart(const BlockBuilder& blocks, GenerationState& state,
                             RandomSource& random, std::uint8_t* out) {
    out = blocks.Encode(true, 0, 0, state, random, out);
    out = EncodeGridHeader(out);
    DrawWindDirection(state, random);
    return out;
}

namespace {

// The wind direction the run of `seed` draws, after the blocks before it.
int WindDrawnBy(const BlockBuilder& blocks, const ThemeSettings& settings, std::uint64_t seed) {
    SeededRandom random(seed);
    GenerationState state = BeginGeneration(settings, random);
    std::array<std::uint8_t, kMaxWeatherBlockSize + kGridHeaderSize> start;
    EncodeRunStart(blocks, state, random, start.data());
    return state.wind_direction;
}

}  // namespace

int DrawnWindDirection(const MapSet& maps, const ThemeSettings& settings, std::uint64_t seed) {
    return WindDrawnBy(BlockBuilder(maps, settings), settings, seed);
}

std::uint64_t SeedForWindDirection(const MapSet& maps, const ThemeSettings& settings,
                                   std::uint64_t from, int direction) {
    // A direction of 360, as reports give north, is the model's 0; none outside 0..359 is drawn.
    direction = (direction % 360 + 360) % 360;
    const BlockBuilder blocks(maps, settings);
    std::uint64_t seed = from;
    while (WindDrawnBy(blocks, settings, seed) != direction) ++seed;
    return seed;
}

void WriteThemeFile(const MapSet& maps, const ThemeSettings& settings,
                    const std::string& target_path, Replace replace, GenerationState& state,
                    RandomSource& random, ThemeFileOps& files) {
    const ThemeBytes theme = BuildTheme(maps, settings, state, random);
    const bool replaced = replace == Replace::Allowed && files.FileExists(target_path);
    files.WriteFile(target_path, theme.view(), replaced ? Replace::Allowed : Replace::Refused);
}

}  // namespace nimbrel
