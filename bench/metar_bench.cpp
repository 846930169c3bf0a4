// Reading METAR reports: a cycle file of every station reporting within the hour (some five
// thousand reports, each after its date line), choosing the current ones, and one line grown long
// (the reader's work grows with the text, no faster).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "weather/metar.h"

namespace nimbrel::weather {
namespace {

// `count` reports of different stations, minutes apart, in the shapes stations send.
std::string CycleFile(int count) {
    static const char* const kBodies[] = {
        "24012G25KT 9999 -SHRA FEW015 SCT030CB 08/04 Q1012 TEMPO 4000 TSRA",
        "31015G22KT 10SM FEW050 BKN250 M02/M13 A3012 RMK AO2 SLP200 T10221133",
        "04018G27KT 1 1/2SM -SN BR OVC008 M01/M02 A2985 RMK AO2",
        "18005MPS 1500 R24L/290050 -SN BR OVC004 M03/M04 Q0998 R24L/290050 NOSIG",
        "AUTO /////KT ////NDV // BKN/// OVC012/// ////// M01/// Q////",
    };
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int minute = i % 60;
        char head[64];
        std::snprintf(head, sizeof head, "2026/12/13 12:%02d\n%c%03d 1312%02dZ ", minute,
                      'A' + i / 1000 % 26, i % 1000, minute);
        text += head;
        text += kBodies[i % 5];
        text += "=\n\n";
    }
    return text;
}

void BM_ReadCycleFile(benchmark::State& state) {
    const std::string text = CycleFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ReportSet set = ReadMetarText(text);
        benchmark::DoNotOptimize(set.reports.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadCycleFile)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_KeepCurrent(benchmark::State& state) {
    const ReportSet read = ReadMetarText(CycleFile(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        ReportSet set = read;
        state.ResumeTiming();
        KeepCurrent(set);
        benchmark::DoNotOptimize(set.reports.data());
    }
}
BENCHMARK(BM_KeepCurrent)->Arg(5000)->Unit(benchmark::kMillisecond);

// One report whose groups never end: cloud layers after cloud layers.
void BM_LongLine(benchmark::State& state) {
    std::string line = "EDDF 131250Z 24012KT 9999";
    while (line.size() < static_cast<std::size_t>(state.range(0))) line += " BKN030";
    for (auto _ : state) {
        Report report = DecodeMetar(line);
        benchmark::DoNotOptimize(report.clouds.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_LongLine)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nimbrel::weather

BENCHMARK_MAIN();
