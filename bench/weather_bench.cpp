// Real weather made into a theme's inputs: 5,000 reports of stations spread over the map read,
// placed and made into the three maps and the settings, and the seed searched that blows from the
// place's wind. Together they are what `nimbrel-cli weather` adds to a theme's writing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "weather/area_weather.h"
#include "weather/metar.h"
#include "weather/station_table.h"

namespace nimbrel::weather {
namespace {

constexpr int kStations = 5000;

// Stations scattered over the 1024 km around 50 N 8 E, the first at the place itself.
std::string DenseTable() {
    std::mt19937 random(11);
    std::uniform_real_distribution<> latitude(45.4, 54.6);
    std::uniform_real_distribution<> longitude(0.8, 15.2);
    std::string table;
    for (int i = 0; i < kStations; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%c%03d\t%.5f\t%.5f\tStation %d\n", 'A' + i / 1000,
                      i % 1000, i == 0 ? 50.0 : latitude(random), i == 0 ? 8.0 : longitude(random),
                      i);
        table += line;
    }
    return table;
}

std::string Reports() {
    static const char* const kBodies[] = {
        "24012G25KT 9999 -SHRA FEW015 SCT030CB 08/04 Q1012 TEMPO 4000 TSRA",
        "31015G22KT 10SM FEW050 BKN250 M02/M13 A3012 RMK AO2 SLP200 T10221133",
        "04018G27KT 1 1/2SM -SN BR OVC008 M01/M02 A2985 RMK AO2",
        "18005MPS 1500 R24L/290050 -SN BR OVC004 M03/M04 Q0998 R24L/290050 NOSIG",
        "22010KT 0800 FG VV002 03/03 Q1011",
    };
    std::string text;
    for (int i = 0; i < kStations; ++i) {
        char head[32];
        std::snprintf(head, sizeof head, "%c%03d 1312%02dZ ", 'A' + i / 1000, i % 1000, i % 60);
        text += head;
        text += kBodies[i % 5];
        text += "\n";
    }
    return text;
}

const StationTable& Table() {
    static const StationTable table = StationTable::Parse(DenseTable(), "bench.tsv");
    return table;
}

const AreaCentre kCentre{{50, 8}, "A000", "Station 0"};

// Reading, placing, mapping and the seed search: the whole of what reports cost.
void BM_ReportsToThemeInputs(benchmark::State& state) {
    const std::string text = Reports();
    for (auto _ : state) {
        const AreaWeather area = MakeAreaWeather(kCentre, ReadMetarText(text), Table());
        benchmark::DoNotOptimize(ChooseSeed(area, 1));
    }
}
BENCHMARK(BM_ReportsToThemeInputs)->Unit(benchmark::kMillisecond);

void BM_MakeAreaWeather(benchmark::State& state) {
    const ReportSet set = ReadMetarText(Reports());
    for (auto _ : state) {
        const AreaWeather area = MakeAreaWeather(kCentre, set, Table());
        benchmark::DoNotOptimize(area.maps.clouds.At(0, 0));
    }
}
BENCHMARK(BM_MakeAreaWeather)->Unit(benchmark::kMillisecond);

// The search tries some 360 seeds on average; each starts a run through the global block.
void BM_ChooseSeed(benchmark::State& state) {
    const AreaWeather area = MakeAreaWeather(kCentre, ReadMetarText(Reports()), Table());
    std::uint64_t from = 1;
    for (auto _ : state) {
        from = ChooseSeed(area, from) + 1;
        benchmark::DoNotOptimize(from);
    }
}
BENCHMARK(BM_ChooseSeed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nimbrel::weather

BENCHMARK_MAIN();
