// Writes a complete, valid theme for the theme reader's seed corpus, made by the weather model
// from fixed maps, settings and seed, so that the fuzzer starts from a file that reads through.
//   make_theme_seed OUT.wtb
#include <cstdio>
#include <fstream>

#include "theme/generation.h"
#include "theme/random_source.h"
#include "theme/theme_run.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_theme_seed OUT.wtb\n");
        return 2;
    }
    // Diagonal grey ramps, so that blocks with one, two and three cloud layers all occur.
    nimbrel::MapSet maps;
    for (int y = 0; y < nimbrel::WeatherMap::kSize; ++y) {
        for (int x = 0; x < nimbrel::WeatherMap::kSize; ++x) {
            const auto grey = static_cast<std::uint32_t>((x + y) * 2);
            const std::uint32_t colour = grey | grey << 8 | grey << 16;
            maps.clouds.Set(x, y, colour);
            maps.cloud_height.Set(x, y, 0xFFFFFFu - colour);
            maps.visibility.Set(x, y, colour);
        }
    }
    nimbrel::ThemeSettings settings;
    settings.thunderstorm_probability = 3;
    settings.precipitation_probability = 5;
    settings.turbulent = 1;

    nimbrel::SeededRandom random(2004);
    nimbrel::GenerationState state = nimbrel::BeginGeneration(settings, random);
    const nimbrel::ThemeBytes theme = nimbrel::BuildTheme(maps, settings, state, random);

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(theme.view().data(), static_cast<std::streamsize>(theme.size));
    if (!out.flush()) {
        std::fprintf(stderr, "make_theme_seed: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
