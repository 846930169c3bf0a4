#pragma once

// Opening a theme again: the maps and the settings that make a theme, found from the theme's own
// blocks by running the weather model backwards.
//
// What the file holds comes back as it is: the average temperature and pressure (the global
// block), the wind, "unlimited" (a visibility of -1), "turbulent" (a non-zero turbulence code),
// and every cell's cloud class (from its layers and their coverage; a class-3 and a class-4 cell
// make the same blocks, and both come back as the legend's class-3 grey). The levels of the
// cloud-height and visibility maps, the minimal visibility, the cloud-height scale and the two
// "different" boxes are chosen among the few candidates so that every block's visibility,
// temperature, pressure and cloud tops come out as in the file.
//
// The thunderstorm and precipitation probabilities are not held by the file. Without a seed they
// are estimated: each is the slider position under which the thunderstorm layers seen among the
// stratus cells, and the rain and snow of the stratus layers cell after cell, are most likely.
// With the seed of the run that made the theme, the candidates (and "turbulent" when the code
// drawn was 0) are tried from the likeliest down, and the first that remakes the file byte for
// byte is kept; when none does, the estimates stay.

#include <cstdint>
#include <optional>
#include <span>

#include "theme_settings.h"
#include "weather_map.h"

namespace nimbrel {

struct ExtractedTheme {
    // Grey maps (colour = level * 0x010101), as a map picture holds them.
    MapSet maps;
    // The fourteen values; file_name, title and description stay empty, since the theme file holds
    // none of them (ExtractThemeFile in src/host fills them in).
    ThemeSettings settings;
    // Every block's cloud layers (count, group, class coverage, tops), visibility, temperature,
    // pressure, wind speed and gusts come out of `maps` and `settings` as in the file. False for
    // a theme the weather model cannot have made (another program's, or one changed by hand): the
    // maps and settings are then the nearest found.
    bool inputs_exact = false;
    // A seed was given, and the theme that `maps` and `settings` make with it is the file byte for
    // byte. Always false without a seed.
    bool remade_exactly = false;
};

// Reads `bytes` with ReadTheme, which throws ThemeFormatError (offset and problem) for anything
// that is not a theme, and finds the inputs that make it. Never throws for a theme ReadTheme
// takes, whatever its values. With `seed`, takes well under a second.
ExtractedTheme ExtractTheme(std::span<const std::uint8_t> bytes,
                            std::optional<std::uint64_t> seed = std::nullopt);

}  // namespace nimbrel
