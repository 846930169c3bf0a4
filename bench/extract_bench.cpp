// A theme opened for editing, as `nimbrel-cli extract` and the window open one: read, the inputs
// found, and with the run's seed the probabilities found by remaking the theme. The seeded cases
// are the slow ones: each candidate is a theme made until it parts from the file.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "host/file_system.h"
#include "host/theme_opening.h"
#include "theme/generation.h"
#include "theme/random_source.h"
#include "theme/theme_run.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

std::uint32_t Grey(int level) {
    return static_cast<std::uint32_t>(level) * 0x010101u;
}

// Random maps of every kind of cell, or (late_stratus) cumulus everywhere but the last row, which
// is stratus: every thunderstorm candidate then makes the same blocks until that row.
MapSet Maps(bool late_stratus) {
    std::mt19937 levels(11);
    MapSet maps;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int clouds =
                late_stratus ? (y == 63 ? 30 : 200) : static_cast<int>(levels() % 256);
            maps.clouds.Set(x, y, Grey(clouds));
            maps.cloud_height.Set(x, y, Grey(static_cast<int>(levels() % 256)));
            maps.visibility.Set(x, y, Grey(static_cast<int>(levels() % 256)));
        }
    }
    return maps;
}

// A theme file made with seed 11, whose first draw gives the turbulence code 0, so that
// "turbulent" is tried both ways. Removed at the end.
class ThemeFile {
  public:
    explicit ThemeFile(bool late_stratus)
        : path_((fs::temp_directory_path() /
                 ("nimbrel-extract-bench-" + std::to_string(std::random_device{}()) + ".wtb"))
                    .string()) {
        ThemeSettings settings;
        settings.thunderstorm_probability = 5;
        settings.precipitation_probability = 5;
        settings.turbulent = 1;
        SeededRandom random(kSeed);
        GenerationState state = BeginGeneration(settings, random);
        WriteFileReplacing(path_, BuildTheme(Maps(late_stratus), settings, state, random).view(),
                           "cannot write the bench's theme");
    }
    ~ThemeFile() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    const std::string& path() const { return path_; }

    static constexpr std::uint64_t kSeed = 11;

  private:
    std::string path_;
};

void Extract(benchmark::State& state, bool late_stratus, std::optional<std::uint64_t> seed,
             bool remakes) {
    const ThemeFile theme(late_stratus);
    for (auto _ : state) {
        const ExtractedTheme extracted = ExtractThemeFile(theme.path(), seed);
        if (extracted.remade_exactly != remakes) state.SkipWithError("not as expected");
        benchmark::DoNotOptimize(extracted.maps.clouds.At(0, 0));
    }
}

BENCHMARK_CAPTURE(Extract, without_seed, false, std::nullopt, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Extract, with_seed, false, ThemeFile::kSeed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Extract, with_seed_stratus_in_the_last_row, true, ThemeFile::kSeed, true)
    ->Unit(benchmark::kMillisecond);
// No candidate remakes the theme: every one is tried.
BENCHMARK_CAPTURE(Extract, with_another_seed, false, ThemeFile::kSeed + 1, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Extract, with_another_seed_stratus_in_the_last_row, true, ThemeFile::kSeed + 1,
                  false)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nimbrel

BENCHMARK_MAIN();
