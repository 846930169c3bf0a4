/*
 * Turns a parsed weather report and an area summary into plain text lines. Each helper builds one
 * line without a line end, and ReportInWords joins them with "\n" in a fixed order, adding the
 * weather line only when the report has groups. ReportUnixTime places a report's day, hour and
 * minute in a calendar month by trying months from the next one backwards against the clock.
 * AreaInWords uses it with AgeInWords for its header line, then hands the chosen report to
 * ReportInWords. All numbers go through FormatText, which cuts any one piece at 255 bytes.
 */
#include "report_words.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "weather/text_format.h"

namespace nimbrel::weather {
namespace {

constexpr const char* kDegree = "\xC2\xB0";  // UTF-8, as every text of the program

std::string WindWords(const Report& report) {
    // Without a speed the whole line is "not reported", even when a direction or gust is present.
    if (!report.wind_speed_kt) return "Wind not reported";
    const int speed = *report.wind_speed_kt;
    // A calm wind is told without its direction or gust.
    if (speed == 0) return "Wind calm";
    // The direction is padded to three digits, so 90 becomes "090"; a report without a direction
    // reads as variable.
    std::string text = report.wind_direction ? FormatText("Wind from %03d%s at %d kt",
                                                          *report.wind_direction, kDegree, speed)
                                             : FormatText("Wind variable at %d kt", speed);
    // A gust is added only to a line that has a speed, never to a calm or missing wind.
    if (report.gust_kt) text += FormatText(", gusting %d kt", *report.gust_kt);
    return text;
}

std::string VisibilityWords(const Report& report) {
    // The 10 km flag is checked first, so it wins over any metre value.
    if (report.visibility_10km_or_more) return "Visibility 10 km or more";
    if (!report.visibility_m) return "Visibility not reported";
    const double metres = *report.visibility_m;
    // Below 5000 m the value is whole metres: 800 gives "Visibility 800 m".
    if (metres < 5000) return FormatText("Visibility %.0f m", metres);
    // Kilometres to a tenth, without a trailing ".0".
    const double tenths = std::round(metres / 100);
    // Worked through: 7250 m is 72.5 tenths, rounded to 73, remainder 3, so "7.3 km"; 8000 m is 80
    // tenths, remainder 0, so "8 km".
    return std::fmod(tenths, 10) == 0 ? FormatText("Visibility %.0f km", tenths / 10)
                                      : FormatText("Visibility %.1f km", tenths / 10);
}

std::string LayerWords(const CloudLayer& layer) {
    // The cover's numeric value picks the word, so this list has to follow the order of Cover's
    // enumerators, one word each.
    static constexpr const char* kCovers[] = {
        "few", "scattered", "broken", "overcast", "sky obscured", "clouds of unknown amount"};
    std::string text = kCovers[static_cast<int>(layer.cover)];
    // The convection word follows the cover: "broken cumulonimbus at 3000 ft".
    if (layer.convection == Convection::Cumulonimbus) text += " cumulonimbus";
    if (layer.convection == Convection::ToweringCumulus) text += " towering cumulus";
    // A missing base ends the phrase here, for an obscured sky as well.
    if (!layer.base_ft) return text + " at an unknown height";
    // For an obscured sky the base is told as vertical visibility: "sky obscured, vertical
    // visibility 200 ft".
    if (layer.cover == Cover::Obscured)
        return text + FormatText(", vertical visibility %d ft", *layer.base_ft);
    return text + FormatText(" at %d ft", *layer.base_ft);
}

std::string CloudWords(const Report& report) {
    // CAVOK wins over any layers the report also lists.
    if (report.cavok) return "Clouds: none below 5000 ft (CAVOK)";
    if (report.clouds.empty()) return "Clouds: none";
    std::string text = "Clouds: ";
    for (std::size_t i = 0; i < report.clouds.size(); ++i) {
        // Layers are joined by ", " in the order the report gives them.
        if (i > 0) text += ", ";
        text += LayerWords(report.clouds[i]);
    }
    return text;
}

std::string TemperatureWords(const Report& report) {
    // A missing temperature still lets the dew point follow: "Temperature not reported, dew point
    // 4 °C".
    std::string text = report.temperature_c
                           ? FormatText("Temperature %d %sC", *report.temperature_c, kDegree)
                           : std::string("Temperature not reported");
    if (report.dew_point_c) text += FormatText(", dew point %d %sC", *report.dew_point_c, kDegree);
    return text;
}

std::string PressureWords(const Report& report) {
    // The pressure is rounded to whole hectopascals: 1012.6 gives "QNH 1013 hPa".
    return report.qnh_hpa ? FormatText("QNH %.0f hPa", *report.qnh_hpa) : "QNH not reported";
}

// The date's midnight in UTC plus hour and minute, counted in seconds since the Unix epoch.
std::int64_t UnixOf(std::chrono::year_month_day date, int hour, int minute) {
    const std::chrono::sys_seconds time =
        std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute);
    return time.time_since_epoch().count();
}

}  // namespace

std::string ReportInWords(const Report& report) {
    // Every line but the last ends with "\n", so the text as a whole has no trailing line end.
    std::string text = WindWords(report) + "\n" + VisibilityWords(report) + "\n";
    if (!report.weather.empty()) {
        text += "Weather";
        // Weather groups are kept as given, one space apart: "Weather -SHRA BR".
        for (const std::string& group : report.weather) text += " " + group;
        text += "\n";
    }
    return text + CloudWords(report) + "\n" + TemperatureWords(report) + "\n" +
           PressureWords(report);
}

std::int64_t ReportUnixTime(const Report& report, std::int64_t now_unix) {
    // An observed time wins; the loop below only guesses the month for reports that lack one.
    if (report.observed_unix) return *report.observed_unix;
    using namespace std::chrono;
    constexpr std::int64_t kDay = 24 * 60 * 60;
    // Today's UTC date, from the clock in `now_unix`.
    const year_month_day today{floor<days>(sys_seconds(seconds(now_unix)))};
    const year_month this_month = today.year() / today.month();
    // From next month back: the first that has the day and is not ahead by more than a day.
    for (int step = 1; step >= -2; --step) {
        const year_month_day date =
            (this_month + months(step)) / day(static_cast<unsigned>(report.day));
        // ok() is false for a day the month lacks, such as 31 April or 30 February.
        if (!date.ok()) continue;
        const std::int64_t time = UnixOf(date, report.hour, report.minute);
        // Months are tried from late to early, so the first that fits is the latest possible time.
        if (time <= now_unix + kDay) return time;
    }
    // Only a day that no month has (a 32nd) gets here; the reader gives none.
    return now_unix;
}

std::string AgeInWords(std::int64_t seconds) {
    // A negative age is clamped to 0, and the division drops spare seconds: 119 s is 1 minute.
    const std::int64_t minutes = std::max<std::int64_t>(seconds, 0) / 60;
    if (minutes == 0) return "less than a minute old";
    if (minutes == 1) return "1 minute old";
    // Minutes from 2 to 119, so plural "minutes" is always right here.
    if (minutes < 120) return FormatText("%lld minutes old", static_cast<long long>(minutes));
    // From 120 minutes up to 47 hours 59 minutes: 2000 minutes gives "33 hours 20 minutes old".
    if (minutes < 48 * 60) {
        return FormatText("%lld hours %lld minutes old", static_cast<long long>(minutes / 60),
                          static_cast<long long>(minutes % 60));
    }
    // From 48 hours on, whole days rounded down: 4000 minutes gives "2 days old".
    return FormatText("%lld days old", static_cast<long long>(minutes / (24 * 60)));
}

std::string AreaInWords(const AreaWeather& area, std::int64_t now_unix) {
    // "1 report used" without the plural s, "3 reports used" with it.
    std::string text =
        FormatText("%zu report%s used", area.used.size(), area.used.size() == 1 ? "" : "s");
    // The left-out count shows only when something was left out.
    if (!area.left_out.empty()) text += FormatText(", %zu left out", area.left_out.size());
    // first_time and last_time are used as given; the newest report's age uses the same `now_unix`
    // as its time.
    text += ", from day " + area.first_time + " to day " + area.last_time + " UTC, the newest " +
            AgeInWords(now_unix - ReportUnixTime(area.newest, now_unix)) + ".\n\n";
    // place_report picks, from the used reports, the one whose settings are told.
    const PlacedReport& own = area.used[area.place_report];
    const std::string station =
        own.report.station + (own.station.name.empty() ? "" : " " + own.station.name);
    // With an empty centre code the report is always told as the nearest, never as the place's
    // own.
    const bool place_own = !area.centre.code.empty() && own.report.station == area.centre.code;
    text += place_own
                ? station + FormatText(", day %02d %02d:%02d UTC:\n", own.report.day,
                                       own.report.hour, own.report.minute)
                : FormatText("No report of the place itself; the nearest, %.0f km at %03.0f%s: ",
                             own.distance_km, own.bearing_degrees, kDegree) +
                      station +
                      FormatText(", day %02d %02d:%02d UTC:\n", own.report.day, own.report.hour,
                                 own.report.minute);
    return text + ReportInWords(own.report);
}

}  // namespace nimbrel::weather
