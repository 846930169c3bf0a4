/*
 * Takes a place text and a reports file to an area's weather, and rewords the lower layers'
 * failures as std::runtime_error messages that name the station table, the report source and the
 * place. FindPlace yields the centre and ReadReportsFile the answer, and MakeAreaFromReports
 * combines both with the station table.
 */
#include "app/real_weather.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "host/file_system.h"
#include "theme/file_error.h"

namespace nimbrel {

weather::AreaCentre FindPlace(const std::string& around, const weather::StationTable& stations,
                              const std::string& table_path) {
    const std::optional<weather::AreaCentre> centre = weather::FindAreaCentre(around, stations);
    if (!centre) {
        throw std::runtime_error("unknown place \"" + around + "\": no station of " +
                                 ShownPath(table_path) + " has that code, and it is no LAT,LON");
    }
    return *centre;
}

fetch::ReportsAnswer ReadReportsFile(const std::string& path) {
    const std::string operation = "cannot read reports file";
    // Checked before reading, so a folder or device is refused with the same operation text as a
    // file that cannot be read.
    RequireOrdinaryFile(path, operation);
    return fetch::ReadAnyReports(ReadFileBytes(path, operation), ShownPath(path));
}

weather::AreaWeather MakeAreaFromReports(const weather::AreaCentre& centre,
                                         fetch::ReportsAnswer reports,
                                         const weather::StationTable& stations,
                                         const std::string& source_name,
                                         const std::string& around) {
    try {
        // `reports` is taken by value so that its set can be moved into MakeAreaWeather; only
        // NoUsableReport is reworded, and any other exception passes through unchanged.
        return weather::MakeAreaWeather(centre, std::move(reports.set), stations, reports.stations);
    } catch (const weather::NoUsableReport& error) {
        throw std::runtime_error("no usable report in " + source_name + " around " + around + ": " +
                                 error.what());
    }
}

}  // namespace nimbrel
