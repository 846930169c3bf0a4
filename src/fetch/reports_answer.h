#pragma once

// The aviation weather service's answer for METAR reports: a JSON array of report objects, each
// with the station's code (`icaoId`), its position (`lat`, `lon`, degrees), its name, the report's
// text (`rawOb`) and the observation's time (`obsTime`, Unix seconds). A fetched answer is kept as
// reports.json, so the same reports can be made into a theme again without the service.

#include <string>
#include <string_view>
#include <vector>

#include "weather/metar.h"
#include "weather/station_table.h"

namespace nimbrel::fetch {

struct ReportsAnswer {
    // The reports read, in the answer's order, each with `line` its 1-based place in the array.
    // An object that cannot be used goes to left_out with that number and the reason.
    weather::ReportSet set;
    // The stations the answer placed: one for each report whose object gives a position within
    // -90..90 and -180..180 and a code of four letters or digits, under the report's own code.
    std::vector<weather::Station> stations;
};

// Reads an answer. `source_name` names where it came from in the error of an answer that is not
// JSON, or not a JSON array: a std::runtime_error of one line with the parser's reason and the
// offset of the fault. Anything else gives what could be read of it.
ReportsAnswer ReadReportsAnswer(std::string_view json, const std::string& source_name);

// Reads reports as a pilot may have them: the service's answer (a JSON array, known by its first
// character) with its positions, or METAR text, one report a line, placed by the stations' table.
ReportsAnswer ReadAnyReports(std::string_view bytes, const std::string& source_name);

}  // namespace nimbrel::fetch
