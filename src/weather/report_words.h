#pragma once

// Reports told in plain words, as a pilot reads them aloud: what came, from when, how old, and the
// place's own weather.

#include <cstdint>
#include <string>

#include "weather/area_weather.h"
#include "weather/metar.h"

namespace nimbrel::weather {

// A report's wind, visibility, present weather, clouds, temperature and QNH, one line each:
//   Wind from 240° at 12 kt, gusting 25 kt
//   Visibility 10 km or more
//   Weather -SHRA
//   Clouds: few at 1500 ft, scattered cumulonimbus at 3000 ft
//   Temperature 8 °C, dew point 4 °C
//   QNH 1012 hPa
// A value the report lacks is named as not reported; the weather line is left out without any.
std::string ReportInWords(const Report& report);

// The report's time in Unix seconds: its observation time where it came with one, else the latest
// time of its day, hour and minute (a report's day names no month) no more than a day after
// `now_unix`, which allows for a clock behind the reports'. A 30th at the start of March is
// January's.
std::int64_t ReportUnixTime(const Report& report, std::int64_t now_unix);

// How old something of `seconds` is: "less than a minute old", "35 minutes old", "5 hours 12
// minutes old", "3 days old". A negative age (a clock behind the reports') counts as none.
std::string AgeInWords(std::int64_t seconds);

// What came for the area at `now_unix`: how many reports were used and left out, from when to when
// (UTC) and how old the newest is; then whose report the settings come from (the place's own, or
// the nearest, with its distance and bearing) and that report in words.
std::string AreaInWords(const AreaWeather& area, std::int64_t now_unix);

}  // namespace nimbrel::weather
