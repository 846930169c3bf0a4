// A whole theme written and put in place, against the floor: the same number of bytes written in
// one piece and put in place the same way. Both place over an earlier file, as GO does when a
// theme of that name exists.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "host/file_system.h"
#include "theme/format.h"
#include "theme/generation.h"
#include "theme/theme_run.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// A folder of its own beside the system's temporary files, removed at the end.
class BenchFolder {
  public:
    BenchFolder()
        : path_(fs::temp_directory_path() /
                ("nimbrel-bench-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// Maps with every kind of cell, so the blocks have one, two and three cloud records.
MapSet MixedMaps() {
    std::mt19937 levels(11);
    MapSet maps;
    for (WeatherMap* map : {&maps.clouds, &maps.cloud_height, &maps.visibility}) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) map->Set(x, y, (levels() % 256) * 0x010101u);
        }
    }
    return maps;
}

ThemeSettings BenchSettings() {
    ThemeSettings settings;
    settings.thunderstorm_probability = 5;
    settings.precipitation_probability = 5;
    settings.turbulent = 1;
    return settings;
}

void WriteTheme(const std::string& target, RandomSource& random) {
    static const MapSet maps = MixedMaps();
    static const ThemeSettings settings = BenchSettings();
    HostThemeFileOps files;
    GenerationState state = BeginGeneration(settings, random);
    WriteThemeFile(maps, settings, target, Replace::Allowed, state, random, files);
}

void BM_WriteThemeFile(benchmark::State& state) {
    BenchFolder folder;
    const std::string target = folder.File("storm.wtb");
    SeededRandom random(1);
    WriteTheme(target, random);  // the earlier theme
    for (auto _ : state) WriteTheme(target, random);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(target)));
}

void BM_WriteFloor(benchmark::State& state) {
    BenchFolder folder;
    const std::string target = folder.File("storm.wtb");
    SeededRandom random(1);
    WriteTheme(target, random);
    const std::string bytes(fs::file_size(target), '\x5A');
    for (auto _ : state)
        WriteNewFile(target, bytes, Replace::Allowed, "cannot write the floor's file");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The share of the run that is not the file: every block built and encoded into memory.
void BM_BuildThemeInMemory(benchmark::State& state) {
    const MapSet maps = MixedMaps();
    const ThemeSettings settings = BenchSettings();
    SeededRandom random(1);
    for (auto _ : state) {
        GenerationState generation = BeginGeneration(settings, random);
        const ThemeBytes theme = BuildTheme(maps, settings, generation, random);
        benchmark::DoNotOptimize(theme.data.get());
    }
}

BENCHMARK(BM_WriteThemeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildThemeInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nimbrel

// The theme and its floor are compared by their medians of seven repetitions, run interleaved at
// random, so that a change in the machine's load or the disk's pace falls on both alike. Options
// given on the command line come after these and win.
int main(int argc, char** argv) {
    std::vector<char*> arguments = {argv[0]};
    std::string repetitions = "--benchmark_repetitions=7";
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.end(), {repetitions.data(), interleaved.data(), aggregates.data()});
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
