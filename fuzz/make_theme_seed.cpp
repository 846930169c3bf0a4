// Writes a complete, valid theme for the theme reader's seed corpus, made by the weather model
// from fixed maps, settings and seed, so that the fuzzer starts from a file that reads through; and
// for the extraction the same theme behind a descriptor and a zero byte (SplitExtractionInput).
//   make_theme_seed OUT.wtb [OUT_EXTRACTION.bin]
#include <cstdio>
#include <fstream>
#include <string>

#include "theme/generation.h"
#include "theme/random_source.h"
#include "theme/theme_run.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_theme_seed OUT.wtb [OUT_EXTRACTION.bin]\n");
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

    const std::string descriptor =
        "[Main]\r\nTitle = \"F\xF6hn\"\r\nDescription = \"Gusts\"\r\nVersion = 9.00\r\n";
    for (int i = 1; i < argc; ++i) {
        std::ofstream out(argv[i], std::ios::binary | std::ios::trunc);
        if (i == 2)
            out.write(descriptor.data(), static_cast<std::streamsize>(descriptor.size() + 1));
        out.write(theme.view().data(), static_cast<std::streamsize>(theme.size));
        if (!out.flush()) {
            std::fprintf(stderr, "make_theme_seed: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
