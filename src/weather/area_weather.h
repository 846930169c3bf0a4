#pragma once

// Real weather made into a theme's inputs: the reports around a place become the three maps and
// the settings, as a pilot would see the area from the reports.
//
// The map is centred on the place, north up, x to the east and y to the south, 16 km a cell, the
// place at the corner shared by cells 31 and 32. A position is placed by its great-circle
// distance and initial bearing from the place (azimuthal equidistant, on a sphere of 6371 km).
// Each cell takes the weather of the nearest report, by great-circle distance from the cell's
// centre, so a cell that holds a station shows that station's report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "theme/theme_settings.h"
#include "theme/weather_map.h"
#include "weather/metar.h"
#include "weather/station_table.h"

namespace nimbrel::weather {

inline constexpr double kEarthRadiusKm = 6371;
inline constexpr double kCellKm = 16;
// The map's half width: 32 cells from the place to each edge.
inline constexpr double kAreaHalfWidthKm = 32 * kCellKm;
// Reports this far beyond the map's edges still count: the nearest report of an edge cell may
// lie just outside it.
inline constexpr double kAreaMarginKm = kCellKm;

// The place a theme is centred on: a station of the table, or a position given as "LAT,LON".
struct AreaCentre {
    Place position;
    std::string code;  // the station's; empty for a position
    std::string name;  // the station's name; empty for a position
};

// "EDDF" (any letter case) as the table has it, or "50.03,8.57"; nothing for anything else.
std::optional<AreaCentre> FindAreaCentre(std::string_view text, const StationTable& stations);

// The great-circle distance between two positions, in km.
double DistanceKm(const Place& from, const Place& to);
// The initial bearing from one position to the other, degrees clockwise from true north, 0..360.
double BearingDegrees(const Place& from, const Place& to);

// A position on the map: km east and south of the place.
struct MapPoint {
    double east_km = 0;
    double south_km = 0;
};
MapPoint ToMap(const Place& centre, const Place& position);
Place FromMap(const Place& centre, const MapPoint& point);

// What a report gives its cells.
struct CellWeather {
    int cloud_class = 0;       // row of the model's cloud classes (0 clear .. 7 cumulus 8/8)
    int clouds_level = 0;      // the legend's grey of that class
    int height_level = 0;      // of the cloud-height map
    int visibility_level = 0;  // of the visibility map, under kRealWeatherMinimalVisibility
};

// The minimal visibility of every theme made from reports: the lowest the slider allows, so that
// the visibility map reaches from 300 m to 50 km.
inline constexpr std::int32_t kRealWeatherMinimalVisibility = 100;
// The scale of cloud heights of every such theme: the whole height a level gives.
inline constexpr std::int32_t kRealWeatherCloudScale = 100;

// The cloud class, cloud height and visibility level a report gives. Layers based at 10,000 ft or
// higher are left to the cirrus the model always adds.
CellWeather WeatherOfReport(const Report& report);

// A report placed on the map.
struct PlacedReport {
    Report report;
    Station station;  // its position and name
    double distance_km = 0;
    double bearing_degrees = 0;
    MapPoint point;
    CellWeather weather;
};

// The report of `used` nearest each cell's centre on the globe (of two as near, the first), as
// indices, cells row by row.
std::vector<std::size_t> NearestReports(const Place& centre, const std::vector<PlacedReport>& used);

struct AreaWeather {
    AreaCentre centre;
    MapSet maps;
    ThemeSettings settings;
    std::vector<PlacedReport> used;  // nearest to the place first
    std::vector<LeftOut> left_out;   // as read, and the reports of unknown or far stations
    // The report the settings come from (an index of `used`): the place's own, else the nearest
    // to the place.
    std::size_t place_report = 0;
    // The place report's wind direction, 0..359, which the theme is to blow from; nothing for a
    // variable or calm wind.
    std::optional<int> wind_direction;
    // The newest report used, and the time span of the reports used, as "13 11:50" (day
    // hour:minute, UTC).
    Report newest;
    std::string first_time;
    std::string last_time;
};

// There is no report the area can use.
class NoUsableReport : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Makes the maps and the settings of the area around `centre` from the current reports of `set`
// (KeepCurrent is applied here). A report's station is looked up in `known`, the positions that
// came with the reports (a fetched answer's), first, then in `stations`; a report of a station in
// neither, or lying beyond the map and its margin, is left out with the reason. Throws
// NoUsableReport when none is left.
AreaWeather MakeAreaWeather(const AreaCentre& centre, ReportSet set, const StationTable& stations,
                            const std::vector<Station>& known = {});

// A seed from `from` upwards whose theme, made from the area's maps and settings, blows from the
// reported direction; `from` itself for a variable or calm wind.
std::uint64_t ChooseSeed(const AreaWeather& area, std::uint64_t from);

// The words of weather.txt: the place, the time span, each report used (station, name, distance
// and bearing, the decoded values, the class it gave) and each left out with its reason.
std::string DescribeArea(const AreaWeather& area, std::uint64_t seed);

}  // namespace nimbrel::weather
