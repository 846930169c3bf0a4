// The pictures a pilot waits for: a theme drawn by `render`, a paint stroke across a map, and a
// map saved as a picture.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <random>

#include "pictures/map_picture.h"
#include "pictures/theme_picture.h"
#include "pictures/theme_to_be.h"
#include "theme/generation.h"
#include "ui/paint_tool.h"

namespace nimbrel {
namespace {

// A theme of every kind of cell: stratus, cumulus and clear in bands, rain in some.
ThemeContents BandedTheme() {
    ThemeContents theme;
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            WeatherBlock block;
            block.winds[0] = {20, 20, 270, 5};
            block.visibility = 1000.0 * x;
            block.temperature = y - 30;
            const std::int32_t types[] = {CLOUDS_STRATUS, CLOUDS_CUMULUS, CLOUDS_CIRRUS};
            const std::int32_t type = types[(x / 8) % 3];
            if (type != CLOUDS_CIRRUS) {
                block.clouds.push_back(
                    {type, 500.0 * (y % 8), 4000.0 + 100 * x, 2 + (x % 4) * 2, 0, y % 2, 1});
            }
            block.clouds.push_back({CLOUDS_CIRRUS, 11000, 12000, 3, 0, 0, 2});
            theme.cells.push_back({x, y, block});
        }
    }
    return theme;
}

void BM_RenderThemePicture(benchmark::State& state) {
    const ThemeContents theme = BandedTheme();
    const int cell_size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderThemePicture(theme, QStringLiteral("bench.wtb"), cell_size));
    }
}
BENCHMARK(BM_RenderThemePicture)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// The picture as `render` writes it: drawn, then encoded as PNG.
void BM_RenderAndEncode(benchmark::State& state) {
    const ThemeContents theme = BandedTheme();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.write(RenderThemePicture(theme, QStringLiteral("bench.wtb"), 4));
        state.counters["bytes"] = static_cast<double>(buffer.size());
    }
}
BENCHMARK(BM_RenderAndEncode)->Unit(benchmark::kMillisecond);

// One update of "Theme preview": the theme GO would write built in memory from the window's maps
// and settings, read back and drawn, at the cell sizes of screens at 100, 150 and 200 %.
// Live means under 16 ms, one frame.
void BM_ThemePreviewUpdate(benchmark::State& state) {
    std::mt19937 levels(11);
    MapSet maps;
    for (const MapKind kind : kMapKinds) {
        for (int y = 0; y < WeatherMap::kSize; ++y) {
            for (int x = 0; x < WeatherMap::kSize; ++x)
                maps[kind].Set(x, y, (levels() % 256) * 0x010101u);
        }
    }
    ThemeSettings settings;
    settings.thunderstorm_probability = 5;
    settings.precipitation_probability = 5;
    settings.turbulent = 1;
    const SeededRandom random(20261213);
    const int cell_size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            RenderThemeToBe(maps, settings, random, QStringLiteral("bench.wtb"), cell_size));
    }
}
BENCHMARK(BM_ThemePreviewUpdate)->Arg(4)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

// A stroke corner to corner with the largest brush, one drag event per cell.
void BM_PaintStrokeAcrossTheMap(benchmark::State& state) {
    const WeatherMap map;
    for (auto _ : state) {
        PaintStroke stroke(map, kMaxBrushRadius, 0xD6D6D6u, {0, 0});
        for (int i = 1; i < WeatherMap::kSize; ++i) stroke.ExtendTo({i, i});
        benchmark::DoNotOptimize(stroke.map());
    }
}
BENCHMARK(BM_PaintStrokeAcrossTheMap)->Unit(benchmark::kMicrosecond);

void BM_MapToPng(benchmark::State& state) {
    WeatherMap map;
    for (int y = 0; y < WeatherMap::kSize; ++y) {
        for (int x = 0; x < WeatherMap::kSize; ++x) map.Set(x, y, (x * 4) * 0x010101u);
    }
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(MapToImage(map));
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_MapToPng)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nimbrel

int main(int argc, char** argv) {
    // Text needs Qt's GUI side; the pictures are drawn off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
