/*
 * Turns a set of weather reports around a centre into a theme's three grey maps and its settings.
 * MakeAreaWeather looks up each report's station, first in the positions that came with the
 * reports and then in the table, and sets aside unknown or far stations. It then places each
 * remaining report on the map with ToMap, derives its CellWeather, and sorts the reports nearest
 * first. NearestReports then gives every cell its nearest report on the globe, and that report's
 * levels are written into the maps. Settings come from the place's own or the nearest report, with
 * gaps filled by nearer reports. ChooseSeed and DescribeArea work only on the finished
 * AreaWeather.
 */
#include "area_weather.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>

#include "theme/round_half_even.h"
#include "theme/theme_run.h"
#include "theme/weather_model.h"
#include "weather/text_format.h"

namespace nimbrel::weather {
namespace {

// Degrees to radians: multiply by it, or divide by it to go back.
constexpr double kRadian = std::numbers::pi / 180;
constexpr int kCells = WeatherMap::kSize;

// Layers based this high or higher are the cirrus the model adds anyway.
constexpr int kHighestLayerFt = 10000;

// Rows of the model's cloud classes (kCloudClasses).
constexpr int kClear = 0;
constexpr int kStratus6 = 1;
constexpr int kStratus8 = 2;
constexpr int kCumulus2 = 4;
constexpr int kCumulus4 = 5;
constexpr int kCumulus6 = 6;
constexpr int kCumulus8 = 7;
// Indexed by CellWeather::cloud_class in DescribeArea, so entries must stay in the row order of
// the model's classes.
constexpr const char* kClassNames[] = {"clear",       "stratus 6/8", "stratus 8/8", "stratus 8/8",
                                       "cumulus 2/8", "cumulus 4/8", "cumulus 6/8", "cumulus 8/8"};

// Cloud heights: towering clouds as tall as the scale allows, fair-weather cumulus half of it,
// stratus and fog as low as it goes.
constexpr int kConvectiveHeight = 255;
constexpr int kCumulusHeight = 128;
constexpr int kStratusHeight = 0;

// A point on the unit sphere; the dot product of two such points is the cosine of the angle
// between them, so a larger dot means a nearer point, with no acos needed.
struct Vector3 {
    double x, y, z;
};

// Latitude/longitude to a unit vector, with z toward the north pole; for example 0°, 0° gives (1,
// 0, 0).
Vector3 UnitVector(const Place& place) {
    const double latitude = place.latitude * kRadian;
    const double longitude = place.longitude * kRadian;
    return {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
            std::sin(latitude)};
}

double Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Ranks a layer's cover from 1 to 4. Unknown cover counts as the thinnest and an obscured sky as
// overcast; a value outside the cases falls to 1.
int CoverRank(Cover cover) {
    switch (cover) {
        case Cover::Few:
        case Cover::Unknown:
            return 1;
        case Cover::Scattered:
            return 2;
        case Cover::Broken:
            return 3;
        case Cover::Overcast:
        case Cover::Obscured:
            return 4;
    }
    return 1;
}

// Takes the densest rank among layers below kHighestLayerFt; precedence is cumulonimbus, then
// towering cumulus on a broken or denser layer, then cover alone. For example, SCT030 with
// BKN050TCU gives rank 3 and towering_dense, hence kCumulus6. A lone FEW020CB gives kStratus6, and
// no counted layer gives kClear. `convective` is set by any convection, even towering cumulus on a
// thin layer.
int CloudClassOfReport(const Report& report, bool& convective) {
    int greatest = 0;
    bool cumulonimbus = false;
    bool towering_dense = false;
    convective = false;
    for (const CloudLayer& layer : report.clouds) {
        // A layer with no reported base is counted, as if it were low.
        if (layer.base_ft && *layer.base_ft >= kHighestLayerFt) continue;
        const int rank = CoverRank(layer.cover);
        greatest = std::max(greatest, rank);
        cumulonimbus = cumulonimbus || layer.convection == Convection::Cumulonimbus;
        towering_dense =
            towering_dense || (layer.convection == Convection::ToweringCumulus && rank >= 3);
        convective = convective || layer.convection != Convection::None;
    }
    // The model puts its thunderstorms in stratus cells.
    if (cumulonimbus) return greatest == 4 ? kStratus8 : kStratus6;
    if (towering_dense) return greatest == 4 ? kCumulus8 : kCumulus6;
    switch (greatest) {
        case 1:
            return kCumulus2;
        case 2:
            return kCumulus4;
        case 3:
            return kStratus6;
        case 4:
            return kStratus8;
    }
    return kClear;
}

// The level whose visibility comes nearest the report's; for "10 km or more", the nearest that
// gives at least 10 km. A report without a visibility counts as 10 km or more.
int VisibilityLevelOf(const Report& report) {
    // With no visibility reported, the wanted value is 10,000 m and only levels of at least 10 km
    // qualify.
    const bool ten_or_more = report.visibility_10km_or_more || !report.visibility_m;
    const double wanted = report.visibility_m ? *report.visibility_m : 10000;
    int best = 0;
    double best_miss = std::numeric_limits<double>::infinity();
    // The strict `<` keeps the lowest level on a tie; should no level qualify, level 0 remains.
    for (int level = 0; level < kLevelCount; ++level) {
        const double visibility = LimitedVisibility(kRealWeatherMinimalVisibility, level);
        if (ten_or_more && visibility < 10000) continue;
        const double miss = std::fabs(visibility - wanted);
        if (miss < best_miss) {
            best_miss = miss;
            best = level;
        }
    }
    return best;
}

// A probability slider from the share of reports that show something: 0 when none does, else at
// least 1.
std::int32_t ProbabilityOf(std::size_t showing, std::size_t total) {
    // For example, 1 of 25 reports gives 0.4, which rounds to 0 and is lifted to 1. Then 5 of 8
    // gives 6.25 → 6, and 3 of 12 gives 2.5 → 2 by half-even rounding.
    if (showing == 0 || total == 0) return 0;
    return std::clamp(static_cast<std::int32_t>(RoundHalfEven(10.0 * static_cast<double>(showing) /
                                                              static_cast<double>(total))),
                      1, 10);
}

// The column (or row) of the map a point lies in, from its km east (or south) of the place: -1
// and 64 for the margins beyond the map's edges.
int CellOf(double km) {
    // With the map 512 km each side of the place, -512 km gives 0, 0 km gives 32, -0.1 km gives
    // 31, -520 km gives -1 and 520 km gives 64.
    return static_cast<int>(std::floor((km + kAreaHalfWidthKm) / kCellKm));
}

std::string PositionText(const Place& place) {
    // Hemisphere letters replace the signs, e.g. 50.03N 8.57E, or 33.95S 18.60W.
    return FormatText("%.2f%c %.2f%c", std::fabs(place.latitude), place.latitude < 0 ? 'S' : 'N',
                      std::fabs(place.longitude), place.longitude < 0 ? 'W' : 'E');
}

std::string TimeText(const Report& report) {
    // Day, hour and minute as "13 11:50"; no month or year.
    return FormatText("%02d %02d:%02d", report.day, report.hour, report.minute);
}

// A station's wind, visibility, weather and clouds as a report writes them.
std::string ReportValues(const Report& report) {
    std::string text;
    if (report.wind_speed_kt) {
        text += report.wind_direction
                    ? FormatText("wind %03d/%d", *report.wind_direction, *report.wind_speed_kt)
                    : FormatText("wind VRB/%d", *report.wind_speed_kt);
        if (report.gust_kt) text += FormatText("G%d", *report.gust_kt);
        text += " kt";
    } else {
        text += "wind missing";
    }
    if (report.visibility_m) {
        text += FormatText(", visibility %.0f m", *report.visibility_m);
        if (report.visibility_10km_or_more) text += " or more";
    } else {
        text += ", visibility missing";
    }
    if (!report.weather.empty()) text += ", weather";
    for (const std::string& weather : report.weather) text += " " + weather;
    text += report.clouds.empty() ? ", no cloud" : ", clouds";
    for (const CloudLayer& layer : report.clouds) {
        // The entry is picked by the cover's underlying integer value.
        static constexpr const char* kCovers[] = {"FEW", "SCT", "BKN", "OVC", "VV", "///"};
        text += " ";
        text += kCovers[static_cast<int>(layer.cover)];
        // Base in hundreds of feet, three digits: 2,500 ft gives "025"; an unknown base gives
        // "///".
        text += layer.base_ft ? FormatText("%03d", *layer.base_ft / 100) : "///";
        if (layer.convection == Convection::Cumulonimbus) text += "CB";
        if (layer.convection == Convection::ToweringCumulus) text += "TCU";
    }
    if (report.temperature_c) text += FormatText(", %d C", *report.temperature_c);
    if (report.qnh_hpa) text += FormatText(", QNH %.1f hPa", *report.qnh_hpa);
    return text;
}

}  // namespace

std::vector<std::size_t> NearestReports(const Place& centre,
                                        const std::vector<PlacedReport>& used) {
    // The reports are sorted into buckets of one cell, and the buckets searched ring by ring
    // outwards from the cell's own: a ring's reports lie at least (ring + 0.5) cells away on the
    // map, and the map stretches no distance by more than 0.3 % this near its centre (at 750 km,
    // 0.23 %), so once the nearest report found is nearer than that on the globe, no report
    // further out can be nearer. The search starts from the report nearest the cell before; where
    // that leaves more buckets to look through than there are reports, all are compared.
    constexpr int kMarginBuckets = 2;  // the margin, and a report right on its outer edge
    // A bucket index is the cell index plus kMarginBuckets, clamped to the bucket grid, so
    // stations in the margin and any beyond it fall into the outer buckets.
    constexpr int kBuckets = kCells + 2 * kMarginBuckets;
    std::vector<std::vector<std::size_t>> buckets(kBuckets * kBuckets);
    // Each report's unit vector is computed once here and reused for every cell.
    std::vector<Vector3> at(used.size());
    const auto bucket_of = [](double km) {
        return std::clamp(CellOf(km) + kMarginBuckets, 0, kBuckets - 1);
    };
    for (std::size_t i = 0; i < used.size(); ++i) {
        at[i] = UnitVector({used[i].station.latitude, used[i].station.longitude});
        buckets[static_cast<std::size_t>(bucket_of(used[i].point.south_km) * kBuckets +
                                         bucket_of(used[i].point.east_km))]
            .push_back(i);
    }
    constexpr double kStretch = 1.003;

    std::vector<std::size_t> nearest(kCells * kCells);
    // Not reset per cell: each cell starts from the previous cell's nearest report, which is
    // usually near and keeps the ring search short.
    std::size_t best = 0;
    for (int y = 0; y < kCells; ++y) {
        for (int x = 0; x < kCells; ++x) {
            // The centre of cell x lies (x − 31.5) cells east of the place, e.g. cell 0 at −504 km
            // and cell 63 at +504 km with 64 cells of 16 km.
            const Vector3 cell = UnitVector(FromMap(
                centre, {(x - kCells / 2 + 0.5) * kCellKm, (y - kCells / 2 + 0.5) * kCellKm}));
            // `used` must not be empty; MakeAreaWeather throws before calling when it is.
            double best_dot = Dot(cell, at[best]);
            const auto consider = [&](std::size_t i) {
                const double dot = Dot(cell, at[i]);
                // Equal dots keep the lower index, and since MakeAreaWeather sorts `used` nearest
                // the place first, that is the report nearer the place.
                if (dot > best_dot || (dot == best_dot && i < best)) {
                    best_dot = dot;
                    best = i;
                }
            };
            // The min keeps acos defined when rounding pushes a dot of two equal points just above
            // 1.
            const double best_km = kEarthRadiusKm * std::acos(std::min(1.0, best_dot));
            // The rings needed to pass the starting report's distance. For example, 40 km gives
            // ceil(40 × 1.003 / 16 − 0.5) = ceil(2.0075) = 3, a 7 × 7 block of 49 buckets.
            const double rings = std::ceil(best_km * kStretch / kCellKm - 0.5);
            // When that block holds at least as many buckets as there are reports, comparing every
            // report costs no more.
            if ((2 * rings + 1) * (2 * rings + 1) >= static_cast<double>(used.size())) {
                for (std::size_t i = 0; i < used.size(); ++i) consider(i);
            } else {
                const int cx = x + kMarginBuckets;
                const int cy = y + kMarginBuckets;
                for (int ring = 0; ring < kBuckets; ++ring) {
                    for (int by = std::max(cy - ring, 0); by <= std::min(cy + ring, kBuckets - 1);
                         ++by) {
                        // The ring's first and last rows whole, the rows between at both ends.
                        const bool edge_row = by == cy - ring || by == cy + ring;
                        const int step = edge_row ? 1 : 2 * ring;
                        for (int bx = cx - ring; bx <= cx + ring; bx += step) {
                            // Rows are clamped in the `by` loop; columns past the bucket grid are
                            // skipped here.
                            if (bx < 0 || bx >= kBuckets) continue;
                            for (const std::size_t i :
                                 buckets[static_cast<std::size_t>(by * kBuckets + bx)]) {
                                consider(i);
                            }
                        }
                    }
                    // Any report in the rings not yet searched lies at least (ring + 0.5) cells
                    // from the cell's centre on the map, and dividing by kStretch turns that into
                    // a least distance on the globe. With ring 0 that is 8 / 1.003 ≈ 7.98 km. The
                    // loop stops once the best report lies within it, as its dot is at least the
                    // cosine of that angle.
                    const double beyond_km = (ring + 0.5) * kCellKm / kStretch;
                    if (best_dot >= std::cos(beyond_km / kEarthRadiusKm)) break;
                }
            }
            nearest[static_cast<std::size_t>(y * kCells + x)] = best;
        }
    }
    return nearest;
}

std::optional<AreaCentre> FindAreaCentre(std::string_view text, const StationTable& stations) {
    // A station code is tried before parsing a position, so text the table knows is taken as a
    // station.
    if (const Station* station = stations.Find(text)) {
        return AreaCentre{{station->latitude, station->longitude}, station->code, station->name};
    }
    if (const std::optional<Place> place = ParsePlace(text)) return AreaCentre{*place, {}, {}};
    return std::nullopt;
}

// The haversine formula; one degree of latitude gives 6371 × π / 180 ≈ 111.2 km. The min keeps
// asin defined when rounding pushes the root just above 1.
double DistanceKm(const Place& from, const Place& to) {
    const double latitude1 = from.latitude * kRadian;
    const double latitude2 = to.latitude * kRadian;
    const double half_latitude = (latitude2 - latitude1) / 2;
    const double half_longitude = (to.longitude - from.longitude) * kRadian / 2;
    const double a = std::sin(half_latitude) * std::sin(half_latitude) +
                     std::cos(latitude1) * std::cos(latitude2) * std::sin(half_longitude) *
                         std::sin(half_longitude);
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

double BearingDegrees(const Place& from, const Place& to) {
    const double latitude1 = from.latitude * kRadian;
    const double latitude2 = to.latitude * kRadian;
    const double longitude = (to.longitude - from.longitude) * kRadian;
    const double bearing =
        std::atan2(std::sin(longitude) * std::cos(latitude2),
                   std::cos(latitude1) * std::sin(latitude2) -
                       std::sin(latitude1) * std::cos(latitude2) * std::cos(longitude)) /
        kRadian;
    // atan2 gives −180..180; negatives are shifted so due west is 270, while due east along the
    // equator gives 90.
    return bearing < 0 ? bearing + 360 : bearing;
}

MapPoint ToMap(const Place& centre, const Place& position) {
    const double distance = DistanceKm(centre, position);
    const double bearing = BearingDegrees(centre, position) * kRadian;
    // East is d·sin(bearing) and south −d·cos(bearing), so a point 100 km due north maps to (0,
    // −100).
    return {distance * std::sin(bearing), -distance * std::cos(bearing)};
}

Place FromMap(const Place& centre, const MapPoint& point) {
    const double angle = std::hypot(point.east_km, point.south_km) / kEarthRadiusKm;
    // Inverts ToMap: the angle is the map distance over the earth's radius, and the bearing is
    // recovered from atan2(east, north).
    const double bearing = std::atan2(point.east_km, -point.south_km);
    const double latitude1 = centre.latitude * kRadian;
    const double latitude2 = std::asin(std::sin(latitude1) * std::cos(angle) +
                                       std::cos(latitude1) * std::sin(angle) * std::cos(bearing));
    const double longitude =
        centre.longitude * kRadian +
        std::atan2(std::sin(bearing) * std::sin(angle) * std::cos(latitude1),
                   std::cos(angle) - std::sin(latitude1) * std::sin(latitude2));
    // Folds the longitude into −180..180 and turns −180 into 180, so the antimeridian always reads
    // 180.
    double longitude_degrees = std::remainder(longitude / kRadian, 360.0);
    if (longitude_degrees == -180) longitude_degrees = 180;
    return {latitude2 / kRadian, longitude_degrees};
}

CellWeather WeatherOfReport(const Report& report) {
    CellWeather weather;
    bool convective = false;
    weather.cloud_class = CloudClassOfReport(report, convective);
    weather.clouds_level = kCloudClassGreys[static_cast<std::size_t>(weather.cloud_class)];
    const CloudGroup group = kCloudClasses[static_cast<std::size_t>(weather.cloud_class)].group;
    // Convection wins over the class's group, so a towering-cumulus report gets the tallest clouds
    // even when its class is stratus.
    weather.height_level = convective                      ? kConvectiveHeight
                           : group == CloudGroup::kCumulus ? kCumulusHeight
                                                           : kStratusHeight;
    weather.visibility_level = VisibilityLevelOf(report);
    return weather;
}

AreaWeather MakeAreaWeather(const AreaCentre& centre, ReportSet set, const StationTable& stations,
                            const std::vector<Station>& known) {
    AreaWeather area;
    area.centre = centre;

    // The reports of stations on the map first; which of them are current is then decided among
    // themselves, so that a far station's clock cannot leave the area's reports out.
    std::map<std::string, const Station*, std::less<>> own;
    // Positions that came with the reports are keyed by code, and station_of tries them before the
    // table, so they take precedence over the table.
    for (const Station& station : known) own.emplace(station.code, &station);
    const auto station_of = [&](const Report& report) {
        const auto own_station = own.find(report.station);
        return own_station != own.end() ? own_station->second : stations.Find(report.station);
    };
    // The limit applies to each axis separately, so the accepted area is a square of ±528 km
    // around the place, not a circle.
    const double reach = kAreaHalfWidthKm + kAreaMarginKm;
    // Lines already set aside when reading come first in left_out, ahead of the reports set aside
    // here.
    ReportSet on_map{{}, std::move(set.left_out)};
    for (Report& report : set.reports) {
        const Station* station = station_of(report);
        if (station == nullptr) {
            on_map.left_out.push_back(
                {report.line, report.text,
                 "station " + report.station + " is not in the station table"});
            continue;
        }
        const MapPoint point = ToMap(centre.position, {station->latitude, station->longitude});
        // Written as a negated `<=` so that a NaN coordinate also fails and the report is set
        // aside.
        if (!(std::fabs(point.east_km) <= reach && std::fabs(point.south_km) <= reach)) {
            on_map.left_out.push_back(
                {report.line, report.text,
                 FormatText("station %s lies %.0f km from the place, beyond the map",
                            report.station.c_str(),
                            DistanceKm(centre.position, {station->latitude, station->longitude}))});
            continue;
        }
        on_map.reports.push_back(std::move(report));
    }
    KeepCurrent(on_map);
    area.left_out = std::move(on_map.left_out);

    // Indices into `minutes` are used as positions in on_map.reports, so the timeline is taken in
    // report order.
    const std::vector<std::int64_t> minutes = Timeline(on_map.reports);
    if (!minutes.empty()) {
        // minmax_element returns the first of equal oldest times and the last of equal newest
        // times.
        const auto [oldest, newest] = std::minmax_element(minutes.begin(), minutes.end());
        area.first_time =
            TimeText(on_map.reports[static_cast<std::size_t>(oldest - minutes.begin())]);
        area.newest = on_map.reports[static_cast<std::size_t>(newest - minutes.begin())];
        area.last_time = TimeText(area.newest);
    }
    for (Report& report : on_map.reports) {
        // The first pass kept only reports whose station was found, so this lookup finds one
        // again.
        const Station& station = *station_of(report);
        const Place position{station.latitude, station.longitude};
        PlacedReport placed;
        placed.station = station;
        placed.distance_km = DistanceKm(centre.position, position);
        placed.bearing_degrees = BearingDegrees(centre.position, position);
        placed.point = ToMap(centre.position, position);
        placed.weather = WeatherOfReport(report);
        placed.report = std::move(report);
        area.used.push_back(std::move(placed));
    }
    // Thrown after placing, so it covers reports that were all unknown, too far or not current.
    if (area.used.empty()) throw NoUsableReport("no report of a station on the map");
    // Sorting by distance, then station code, puts the nearest report at index 0; that index is
    // the default place_report and wins ties in NearestReports.
    std::stable_sort(area.used.begin(), area.used.end(),
                     [](const PlacedReport& a, const PlacedReport& b) {
                         return std::tie(a.distance_km, a.report.station) <
                                std::tie(b.distance_km, b.report.station);
                     });

    const std::vector<std::size_t> nearest = NearestReports(centre.position, area.used);
    for (int y = 0; y < kCells; ++y) {
        for (int x = 0; x < kCells; ++x) {
            const CellWeather& weather =
                area.used[nearest[static_cast<std::size_t>(y * kCells + x)]].weather;
            area.maps.clouds.Set(x, y, GreyOfLevel(weather.clouds_level));
            area.maps.cloud_height.Set(x, y, GreyOfLevel(weather.height_level));
            area.maps.visibility.Set(x, y, GreyOfLevel(weather.visibility_level));
        }
    }

    // The settings: from the place's own report, or the nearest; a value it lacks from the
    // nearest report that has it.
    for (std::size_t i = 0; i < area.used.size(); ++i) {
        // place_report stays 0, the nearest report, for a position centre or a station with no
        // report used.
        if (!centre.code.empty() && area.used[i].report.station == centre.code) {
            area.place_report = i;
            break;
        }
    }
    // The place report leads, then all reports nearest first; the place report appears twice,
    // which only repeats a check that already failed.
    std::vector<const Report*> by_nearness = {&area.used[area.place_report].report};
    for (const PlacedReport& placed : area.used) by_nearness.push_back(&placed.report);
    // Returns the first report in that order that the predicate accepts, or null when none does.
    const auto first_with = [&](auto has) -> const Report* {
        for (const Report* report : by_nearness) {
            if (has(*report)) return report;
        }
        return nullptr;
    };

    ThemeSettings& settings = area.settings;
    settings.minimal_visibility = kRealWeatherMinimalVisibility;
    settings.cloud_height_scale = kRealWeatherCloudScale;
    settings.temperature_different = 0;
    settings.pressure_different = 0;
    settings.visibility_unlimited = 0;
    // A value no report has leaves its setting as it was.
    if (const Report* r = first_with([](const Report& r) { return r.temperature_c.has_value(); })) {
        settings.average_temperature = SliderPosition(*r->temperature_c, kSliderRanges[3]);
    }
    if (const Report* r = first_with([](const Report& r) { return r.qnh_hpa.has_value(); })) {
        settings.average_pressure = SliderPosition(*r->qnh_hpa, kSliderRanges[4]);
    }
    if (const Report* r = first_with([](const Report& r) { return r.wind_speed_kt.has_value(); })) {
        settings.wind = SliderPosition(*r->wind_speed_kt, kSliderRanges[6]);
        // Turbulence comes from a gust on the same report that gave the wind.
        settings.turbulent = r->gust_kt.has_value();
        // A calm or variable wind leaves wind_direction empty, and a reported 360 becomes 0.
        if (r->wind_direction && *r->wind_speed_kt > 0)
            area.wind_direction = *r->wind_direction % 360;
    } else {
        settings.turbulent = 0;
    }
    std::size_t storms = 0;
    std::size_t precipitation = 0;
    for (const PlacedReport& placed : area.used) {
        const Report& report = placed.report;
        // A report counts once, whether it reports a thunderstorm or a cumulonimbus layer or both.
        storms += report.thunderstorm ||
                  std::any_of(report.clouds.begin(), report.clouds.end(), [](const CloudLayer& l) {
                      return l.convection == Convection::Cumulonimbus;
                  });
        precipitation += report.precipitation;
    }
    settings.thunderstorm_probability = ProbabilityOf(storms, area.used.size());
    settings.precipitation_probability = ProbabilityOf(precipitation, area.used.size());

    const std::string place_name =
        centre.code.empty() ? PositionText(centre.position) : centre.code;
    settings.title = centre.code.empty() ? place_name : centre.code + " " + centre.name;
    settings.description =
        FormatText("Real weather from %zu METAR reports, day %s to %s UTC", area.used.size(),
                   area.first_time.c_str(), area.last_time.c_str());
    std::string name = place_name;
    // Spaces are dropped, so a position gives "50.03N8.57E", and a name with the newest report's
    // time becomes e.g. "EDDF-131150".
    std::erase(name, ' ');
    settings.file_name =
        name + FormatText("-%02d%02d%02d", area.newest.day, area.newest.hour, area.newest.minute);
    return area;
}

std::uint64_t ChooseSeed(const AreaWeather& area, std::uint64_t from) {
    // Without a wind direction there is nothing to match, so the seed passes through unchanged.
    if (!area.wind_direction) return from;
    return SeedForWindDirection(area.maps, area.settings, from, *area.wind_direction);
}

std::string DescribeArea(const AreaWeather& area, std::uint64_t seed) {
    const AreaCentre& centre = area.centre;
    const ThemeSettings& s = area.settings;
    std::string text = "Place: ";
    text += centre.code.empty()
                ? PositionText(centre.position)
                : centre.code + " " + centre.name + " (" + PositionText(centre.position) + ")";
    text += FormatText("\nReports: %zu used, %zu left out, day %s to %s UTC\n", area.used.size(),
                       area.left_out.size(), area.first_time.c_str(), area.last_time.c_str());
    text += FormatText("Settings from: %s (a value it lacks from the nearest report that has it)\n",
                       area.used[area.place_report].report.station.c_str());
    text += FormatText(
        "Settings: minimal visibility %d m, thunderstorms %d, precipitation %d, temperature %d C, "
        "pressure %d hPa, cloud scale %d, wind %d kt%s\n",
        s.minimal_visibility, s.thunderstorm_probability, s.precipitation_probability,
        s.average_temperature, s.average_pressure, s.cloud_height_scale, s.wind,
        IsChecked(s.turbulent) ? ", turbulent" : "");
    text += area.wind_direction
                ? FormatText("Wind from %03d degrees: seed %llu\n", *area.wind_direction,
                             static_cast<unsigned long long>(seed))
                : FormatText("Wind variable or calm: seed %llu\n",
                             static_cast<unsigned long long>(seed));
    text +=
        "\nReports used, nearest first (station, name, distance, bearing, cell: what it "
        "gives)\n";
    for (const PlacedReport& placed : area.used) {
        text +=
            FormatText("%s %s, %.0f km, %03.0f deg, cell (%d, %d): ", placed.report.station.c_str(),
                       TimeText(placed.report).c_str(), placed.distance_km, placed.bearing_degrees,
                       CellOf(placed.point.east_km), CellOf(placed.point.south_km));
        text += placed.station.name + ": " + ReportValues(placed.report) + " -> " +
                kClassNames[placed.weather.cloud_class] + "\n";
    }
    if (!area.left_out.empty()) text += "\nLeft out\n";
    for (const LeftOut& left : area.left_out) {
        // Each line left out is listed with its line number, its reason and its text.
        text += FormatText("line %d: ", left.line) + left.reason + ": " + left.text + "\n";
    }
    return text;
}

}  // namespace nimbrel::weather
