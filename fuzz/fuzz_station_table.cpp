// Arbitrary bytes as the weather stations' table: it reads, or names the file and a line of it.
// What reads holds only stations a theme can be placed at, each found again by its code.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "weather/station_table.h"

namespace {

// The path handed to Parse, so that an error's path() can be compared with it; a StationTableError
// naming any other path is a finding.
constexpr const char* kPath = "stations.tsv";

// Returns empty when the bytes either parse into well-formed stations or fail with a
// StationTableError that names kPath and a line within the input in a one-line message; otherwise
// the first problem met, in the table's order.
std::string Check(std::string_view bytes) {
    using nimbrel::weather::Station;
    using nimbrel::weather::StationTable;
    using nimbrel::weather::StationTableError;
    try {
        const StationTable table = StationTable::Parse(bytes, kPath);
        for (const Station& station : table.stations()) {
            if (station.code.size() != 4) return "a code not of four characters";
            for (const char c : station.code) {
                if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                    return "a code not of upper-case letters and digits";
            }
            // Written as negated ranges so that a NaN latitude, which fails every comparison, is
            // reported as well.
            if (!(station.latitude >= -90 && station.latitude <= 90)) return "a latitude beyond";
            if (!(station.longitude >= -180 && station.longitude <= 180))
                return "a longitude beyond";
            if (station.name.empty()) return "an empty name";
            // Compares addresses: Find must return this very entry of stations(), not another
            // entry that has an equal code.
            if (table.Find(station.code) != &station) return "a station not found by its code";
        }
    } catch (const StationTableError& error) {
        if (error.path() != kPath)
            return std::string("an error naming another file: ") + error.what();
        const std::size_t lines =
            static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n') + 1);
        if (error.line() == 0 || error.line() > lines) {
            return "an error on line " + std::to_string(error.line()) + " of " +
                   std::to_string(lines) + ": " + error.what();
        }
        if (std::string_view(error.what()).find('\n') != std::string_view::npos)
            return "an error of two lines";
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = Check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "station table: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
