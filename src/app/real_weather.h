#pragma once

// The steps from a place and reports to an area's maps and settings that the window's "Real
// weather" and `nimbrel-cli weather` both take, with the same words for what goes wrong.

#include <string>

#include "fetch/reports_answer.h"
#include "weather/area_weather.h"
#include "weather/station_table.h"

namespace nimbrel {

// The place `around` names: a station of `stations` (read from `table_path`) or LAT,LON. Throws
// std::runtime_error for any other text:
//   unknown place "XXXX": no station of /opt/nimbrel/stations.tsv has that code, and it is no
//   LAT,LON
weather::AreaCentre FindPlace(const std::string& around, const weather::StationTable& stations,
                              const std::string& table_path);

// The reports of the file at `path`: the weather service's answer as saved, or METAR text. Throws
// FileError ("cannot read reports file") for a file that cannot be read or is no ordinary file,
// std::runtime_error for an answer that is not JSON.
fetch::ReportsAnswer ReadReportsFile(const std::string& path);

// The area around `centre` made from `reports`, which came from `source_name`; `around` is the
// place as the pilot gave it. Throws std::runtime_error when no report is usable:
//   no usable report in SOURCE around PLACE: no report of a station on the map
weather::AreaWeather MakeAreaFromReports(const weather::AreaCentre& centre,
                                         fetch::ReportsAnswer reports,
                                         const weather::StationTable& stations,
                                         const std::string& source_name, const std::string& around);

}  // namespace nimbrel
