// Reports in plain words: each part of a report as a pilot reads it, the age of the newest report
// from its day, hour and minute, and the words on what came for an area.

#include "weather/report_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "weather/area_weather.h"
#include "weather/metar.h"
#include "weather/station_table.h"

namespace nimbrel::weather {
namespace {

TEST(ReportWordsTest, EachPartOfAReportInPlainWords) {
    const struct {
        const char* report;
        const char* words;
    } cases[] = {
        {"EDDF 131250Z 24012G25KT 9999 -SHRA FEW015 SCT030CB 08/04 Q1012",
         "Wind from 240\xC2\xB0 at 12 kt, gusting 25 kt\n"
         "Visibility 10 km or more\n"
         "Weather -SHRA\n"
         "Clouds: few at 1500 ft, scattered cumulonimbus at 3000 ft\n"
         "Temperature 8 \xC2\xB0"
         "C, dew point 4 \xC2\xB0"
         "C\n"
         "QNH 1012 hPa"},
        {"KJFK 131251Z VRB03KT 1 1/2SM BR VCTS BKN008TCU OVC015 M02/M03 A2992",
         "Wind variable at 3 kt\n"
         "Visibility 2414 m\n"
         "Weather BR VCTS\n"
         "Clouds: broken towering cumulus at 800 ft, overcast at 1500 ft\n"
         "Temperature -2 \xC2\xB0"
         "C, dew point -3 \xC2\xB0"
         "C\n"
         "QNH 1013 hPa"},
        {"LFPG 131300Z 00000KT CAVOK 21/12 Q1020",
         "Wind calm\n"
         "Visibility 10 km or more\n"
         "Clouds: none below 5000 ft (CAVOK)\n"
         "Temperature 21 \xC2\xB0"
         "C, dew point 12 \xC2\xB0"
         "C\n"
         "QNH 1020 hPa"},
        {"EGLL 131250Z 8000 NSC",
         "Wind not reported\n"
         "Visibility 8 km\n"
         "Clouds: none\n"
         "Temperature not reported\n"
         "QNH not reported"},
        {"ESSA 131250Z 18008MPS 0150 FG VV001 //////CB 01/01 Q////",
         "Wind from 180\xC2\xB0 at 16 kt\n"
         "Visibility 150 m\n"
         "Weather FG\n"
         "Clouds: sky obscured, vertical visibility 100 ft, clouds of unknown amount "
         "cumulonimbus at an unknown height\n"
         "Temperature 1 \xC2\xB0"
         "C, dew point 1 \xC2\xB0"
         "C\n"
         "QNH not reported"},
        {"EDDH 131250Z 27005KT 6500 SCT045",
         "Wind from 270\xC2\xB0 at 5 kt\n"
         "Visibility 6.5 km\n"
         "Clouds: scattered at 4500 ft\n"
         "Temperature not reported\n"
         "QNH not reported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EQ(ReportInWords(DecodeMetar(c.report)), c.words);
    }
}

// 2024-06-13 12:50 UTC, and the turn of March 2024.
constexpr std::int64_t kJune13At1250 = 1718283000;
constexpr std::int64_t kMarch1At0010 = 1709251800;

TEST(ReportWordsTest, ReportTimeIsTheLatestOfItsDayHourAndMinuteUpToADayAhead) {
    const struct {
        const char* what;
        const char* report;
        std::int64_t now;
        std::int64_t time;
    } cases[] = {
        {"this month", "EDDF 131220Z 24012KT", kJune13At1250, 1718281200},
        {"a little ahead of the clock", "EDDF 131255Z 24012KT", kJune13At1250, 1718283300},
        {"yesterday", "EDDF 122350Z 24012KT", kJune13At1250, 1718236200},
        {"last month's end, over a leap day", "EDDF 292350Z 24012KT", kMarch1At0010, 1709250600},
        {"the 30th, which February lacks, is January's", "EDDF 302350Z 24012KT", kMarch1At0010,
         1706658600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReportUnixTime(DecodeMetar(c.report), c.now), c.time);
    }
    Report observed = DecodeMetar("EDDF 131220Z 24012KT");
    observed.observed_unix = 42;
    EXPECT_EQ(ReportUnixTime(observed, kJune13At1250), 42) << "the time that came with it";
}

TEST(ReportWordsTest, AgeInWords) {
    const struct {
        std::int64_t seconds;
        const char* words;
    } cases[] = {
        {-300, "less than a minute old"},
        {59, "less than a minute old"},
        {60, "1 minute old"},
        {35 * 60 + 59, "35 minutes old"},
        {119 * 60, "119 minutes old"},
        {120 * 60, "2 hours 0 minutes old"},
        {(5 * 60 + 12) * 60, "5 hours 12 minutes old"},
        {47 * 3600 + 59 * 60, "47 hours 59 minutes old"},
        {48 * 3600, "2 days old"},
        {(3 * 24 + 23) * 3600, "3 days old"},
    };
    for (const auto& c : cases) EXPECT_EQ(AgeInWords(c.seconds), c.words) << c.seconds;
}

class AreaWordsTest : public ::testing::Test {
  protected:
    StationTable stations_ = StationTable::Parse(
        "EDDF\t50.033\t8.570\tFrankfurt/Main\n"
        "EDDS\t48.690\t9.222\tStuttgart\n",
        "stations.tsv");
};

TEST_F(AreaWordsTest, CountTimeSpanAgeAndThePlacesOwnReport) {
    const AreaWeather area =
        MakeAreaWeather(*FindAreaCentre("EDDF", stations_),
                        ReadMetarText("EDDF 131250Z 24012KT 9999 FEW015 08/04 Q1012\n"
                                      "EDDS 131220Z 03005KT 3000 BR OVC004 05/04 Q1015\n"
                                      "XXXX\n"),
                        stations_);
    EXPECT_EQ(AreaInWords(area, kJune13At1250 + 35 * 60),
              "2 reports used, 1 left out, from day 13 12:20 to day 13 12:50 UTC, the newest 35 "
              "minutes old.\n\n"
              "EDDF Frankfurt/Main, day 13 12:50 UTC:\n"
              "Wind from 240\xC2\xB0 at 12 kt\n"
              "Visibility 10 km or more\n"
              "Clouds: few at 1500 ft\n"
              "Temperature 8 \xC2\xB0"
              "C, dew point 4 \xC2\xB0"
              "C\n"
              "QNH 1012 hPa");
}

// A position, or a station without a report of its own, takes the nearest report.
TEST_F(AreaWordsTest, WithoutTheirOwnReportTheNearestIsNamedWithDistanceAndBearing) {
    const AreaWeather area = MakeAreaWeather(
        *FindAreaCentre("EDDF", stations_),
        ReadMetarText("EDDS 131220Z 03005KT 3000 BR OVC004 05/04 Q1015\n"), stations_);
    EXPECT_EQ(AreaInWords(area, kJune13At1250),
              "1 report used, from day 13 12:20 to day 13 12:20 UTC, the newest 30 minutes old.\n\n"
              "No report of the place itself; the nearest, 157 km at 162\xC2\xB0: EDDS Stuttgart, "
              "day 13 12:20 UTC:\n"
              "Wind from 030\xC2\xB0 at 5 kt\n"
              "Visibility 3000 m\n"
              "Weather BR\n"
              "Clouds: overcast at 400 ft\n"
              "Temperature 5 \xC2\xB0"
              "C, dew point 4 \xC2\xB0"
              "C\n"
              "QNH 1015 hPa");
}

}  // namespace
}  // namespace nimbrel::weather
