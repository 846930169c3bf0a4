#include "weather/area_weather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "theme/random_source.h"
#include "theme/theme_reader.h"
#include "theme/theme_run.h"
#include "weather/metar.h"
#include "weather/station_table.h"

namespace nimbrel::weather {
namespace {

int Level(std::uint32_t colour) {
    return static_cast<int>(colour & 0xFF);
}

// The visibility a level of the visibility map gives at a minimal visibility of 100 m.
double VisibilityOfLevel100(int level) {
    return 50100 - level * 195.3125;
}

// A small area on the equator: the place at 0 N 0 E, stations to the east, north and south-west,
// one too far for the map, one whose report is too old.
const char* const kTable =
    "# code\tlatitude\tlongitude\tname\n"
    "XCEN\t0.0\t0.0\tCentre\n"
    "XEAS\t-0.05\t1.0\tEast Field\n"
    "XNOR\t1.0\t-0.05\tNorth Field\n"
    "XSWS\t-2.0\t-2.0\tSouth-west Field\n"
    "XOLD\t3.0\t3.0\tOld Field\n"
    "XFAR\t10.0\t10.0\tFar Field\n";

const char* const kReports =
    "XCEN 131250Z 27015G28KT 4000 -RA BKN008 OVC015 12/10 Q1009\n"
    "XEAS 131250Z 09005KT 9999 FEW030 SCT045CB 20/15 Q1011\n"
    "XEAS 131150Z 09005KT 9999 OVC030 20/15 Q1011\n"  // older than the one above
    "XNOR 131220Z 00000KT 0800 FG SCT020TCU 05/05 Q1012\n"
    "XSWS 131150Z VRB02KT CAVOK 25/10 Q1015\n"
    "XOLD 130900Z 18005KT 9999 OVC010 10/08 Q1020\n"  // 3 h 50 before the newest
    "XFAR 131250Z 18005KT 9999 OVC010 10/08 Q1020\n"
    "ZZZZ 131250Z 18005KT 9999 OVC010 10/08 Q1020\n"
    "XCEN 1312\n";

class SmallAreaTest : public testing::Test {
  protected:
    StationTable table_ = StationTable::Parse(kTable, "small.tsv");
    AreaWeather area_ =
        MakeAreaWeather(*FindAreaCentre("xcen", table_), ReadMetarText(kReports), table_);
};

TEST_F(SmallAreaTest, StationCellsShowTheirOwnReport) {
    struct Case {
        const char* station;
        int x, y;
        int clouds;  // the legend's grey
        int height;
    };
    for (const Case c : {
             Case{"XCEN", 32, 32, 66, 0},     // OVC below 10,000 ft: stratus 8/8, kept low
             Case{"XCEN", 31, 31, 66, 0},     // the place is the corner of four cells
             Case{"XEAS", 38, 32, 49, 255},   // SCT with CB: stratus 6/8, as tall as it goes
             Case{"XNOR", 31, 25, 156, 255},  // SCT with TCU: cumulus 4/8, tall
             Case{"XSWS", 18, 45, 0, 0},      // CAVOK: clear
         }) {
        EXPECT_EQ(Level(area_.maps.clouds.At(c.x, c.y)), c.clouds) << c.station;
        EXPECT_EQ(Level(area_.maps.cloud_height.At(c.x, c.y)), c.height) << c.station;
    }
}

TEST_F(SmallAreaTest, StationCellsShowTheReportedVisibilityWithinALevel) {
    struct Case {
        int x, y;
        double reported;
        bool ten_km_or_more;
    };
    for (const Case c : {Case{32, 32, 4000, false}, Case{31, 25, 800, false},
                         Case{38, 32, 10000, true}, Case{18, 45, 10000, true}}) {
        const double shown = VisibilityOfLevel100(Level(area_.maps.visibility.At(c.x, c.y)));
        EXPECT_LE(std::fabs(shown - c.reported), 195.3125) << c.x << "," << c.y;
        if (c.ten_km_or_more) {
            EXPECT_GE(shown, 10000) << c.x << "," << c.y;
        }
    }
    EXPECT_EQ(area_.settings.minimal_visibility, 100);
}

TEST_F(SmallAreaTest, EachCellTakesTheNearestReport) {
    // Cell 34's centre lies 41 km from XCEN and 71 km from XEAS; cell 35's 57 km and 55 km.
    EXPECT_EQ(Level(area_.maps.clouds.At(34, 32)), 66);
    EXPECT_EQ(Level(area_.maps.clouds.At(35, 32)), 49);
    // The far corners: north-east nearest XEAS and XNOR's side, south-west XSWS's clear sky.
    EXPECT_EQ(Level(area_.maps.clouds.At(0, 63)), 0);
    EXPECT_EQ(Level(area_.maps.clouds.At(63, 32)), 49);
    EXPECT_EQ(Level(area_.maps.clouds.At(31, 0)), 156);
}

TEST_F(SmallAreaTest, SettingsComeFromThePlacesReportAndTheShares) {
    const ThemeSettings& s = area_.settings;
    EXPECT_EQ(s.average_temperature, 12);
    EXPECT_EQ(s.average_pressure, 1009);
    EXPECT_EQ(s.wind, 15);
    EXPECT_EQ(s.turbulent, 1);  // gusts
    // One report in four has a CB, one in four rain: 2.5 rounds to 2.
    EXPECT_EQ(s.thunderstorm_probability, 2);
    EXPECT_EQ(s.precipitation_probability, 2);
    EXPECT_EQ(s.temperature_different, 0);
    EXPECT_EQ(s.pressure_different, 0);
    EXPECT_EQ(s.visibility_unlimited, 0);
    EXPECT_EQ(s.cloud_height_scale, 100);
    EXPECT_EQ(s.title, "XCEN Centre");
    EXPECT_EQ(s.description, "Real weather from 4 METAR reports, day 13 11:50 to 13 12:50 UTC");
    EXPECT_EQ(s.file_name, "XCEN-131250");
    ASSERT_TRUE(area_.wind_direction);
    EXPECT_EQ(*area_.wind_direction, 270);
}

TEST_F(SmallAreaTest, ReportsThatCannotCountAreLeftOutWithTheirReason) {
    ASSERT_EQ(area_.used.size(), 4u);
    EXPECT_EQ(area_.used[0].report.station, "XCEN");
    const std::string described = DescribeArea(area_, 7);
    for (const char* expected : {
             "line 3: superseded by XEAS 131250Z (line 2): XEAS 131150Z",
             "line 6: more than 3 hours older than the newest report, XCEN 131250Z (line 1): XOLD",
             "line 7: station XFAR lies 1569 km from the place, beyond the map: XFAR",
             "line 8: station ZZZZ is not in the station table: ZZZZ",
             "line 9: no observation time: '1312' is not ddhhmmZ: XCEN 1312\n",
             "XEAS 13 12:50, 111 km, 093 deg, cell (38, 32): East Field: wind 090/5 kt",
             "-> stratus 6/8",
             "Wind from 270 degrees: seed 7",
         }) {
        EXPECT_NE(described.find(expected), std::string::npos) << expected << "\n" << described;
    }
}

TEST_F(SmallAreaTest, TheSeedChosenMakesAThemeBlowingFromTheReportedDirection) {
    const std::uint64_t seed = ChooseSeed(area_, 5000);
    EXPECT_GE(seed, 5000u);
    SeededRandom random(seed);
    GenerationState state = BeginGeneration(area_.settings, random);
    const ThemeBytes bytes = BuildTheme(area_.maps, area_.settings, state, random);
    const ThemeContents theme =
        ReadTheme({reinterpret_cast<const std::uint8_t*>(bytes.data.get()), bytes.size});
    for (const ThemeCell& cell : theme.cells) {
        ASSERT_EQ(cell.block.winds[0].direction, 270);
    }
}

TEST(AreaWeather, VariableOrCalmWindTakesTheSeedAsItIs) {
    const StationTable table = StationTable::Parse(kTable, "small.tsv");
    const AreaWeather area =
        MakeAreaWeather(*FindAreaCentre("0,0", table),
                        ReadMetarText("XSWS 131150Z VRB02KT CAVOK 25/10 Q1015\n"), table);
    EXPECT_FALSE(area.wind_direction);
    EXPECT_EQ(ChooseSeed(area, 42), 42u);
    EXPECT_EQ(area.settings.title, "0.00N 0.00E");
    // The only report lies 314 km away: every cell shows it.
    EXPECT_EQ(Level(area.maps.clouds.At(32, 32)), 0);
    EXPECT_EQ(area.settings.average_temperature, 25);
}

// Which reports are current is decided among those on the map: a far station reporting hours
// later leaves none of the area's out.
TEST(AreaWeather, AFarStationsLaterReportLeavesTheAreasReportsIn) {
    const StationTable table = StationTable::Parse(kTable, "small.tsv");
    const AreaWeather area = MakeAreaWeather(
        *FindAreaCentre("XCEN", table),
        ReadMetarText("XFAR 131950Z 18005KT 9999 OVC010 10/08 Q1020\n"
                      "XCEN 131250Z 27015G28KT 4000 -RA BKN008 OVC015 12/10 Q1009\n"),
        table);
    ASSERT_EQ(area.used.size(), 1u);
    EXPECT_EQ(area.used[0].report.station, "XCEN");
    ASSERT_EQ(area.left_out.size(), 1u);
    EXPECT_EQ(area.left_out[0].line, 1);
    EXPECT_EQ(area.left_out[0].reason, "station XFAR lies 1569 km from the place, beyond the map");
    EXPECT_EQ(area.settings.file_name, "XCEN-131250");
}

TEST(AreaWeather, NoUsableReportIsAnError) {
    const StationTable table = StationTable::Parse(kTable, "small.tsv");
    for (const char* reports : {"", "ZZZZ 131250Z 18005KT 9999 OVC010 10/08 Q1020\n",
                                "XFAR 131250Z 18005KT 9999 OVC010 10/08 Q1020\n", "garbage\n"}) {
        EXPECT_THROW(MakeAreaWeather(*FindAreaCentre("XCEN", table), ReadMetarText(reports), table),
                     NoUsableReport)
            << reports;
    }
    EXPECT_FALSE(FindAreaCentre("EDDF", table));
    EXPECT_FALSE(FindAreaCentre("91,0", table));
}

// What each report gives a cell: the class by the rules pilots read clouds with, layers from
// 10,000 ft up left to the model's cirrus.
TEST(AreaWeather, ReportCloudsGiveTheLegendsClasses) {
    struct Case {
        const char* clouds;
        int grey;
        int height;
    };
    for (const Case c : {
             Case{"SKC", 0, 0},
             Case{"NSC", 0, 0},
             Case{"FEW020", 123, 128},
             Case{"SCT030", 156, 128},
             Case{"FEW020 SCT040", 156, 128},
             Case{"BKN010", 49, 0},
             Case{"FEW005 BKN010 OVC020", 66, 0},
             Case{"VV002", 66, 0},
             Case{"BKN030TCU", 181, 255},
             Case{"OVC020TCU", 214, 255},
             Case{"SCT030CB", 49, 255},
             Case{"BKN020 OVC040CB", 66, 255},
             Case{"BKN120", 0, 0},
             Case{"FEW040 BKN100 OVC250", 123, 128},
         }) {
        const Report report =
            DecodeMetar(std::string("XCEN 131250Z 27010KT 9999 ") + c.clouds + " 10/05 Q1013");
        const CellWeather weather = WeatherOfReport(report);
        EXPECT_EQ(weather.clouds_level, c.grey) << c.clouds;
        EXPECT_EQ(weather.height_level, c.height) << c.clouds;
    }
}

TEST(AreaWeather, MapPositionsFollowDistanceAndBearing) {
    // 1 degree of latitude on a sphere of 6371 km: 111.19 km.
    const MapPoint north = ToMap({0, 0}, {1, 0});
    EXPECT_NEAR(north.east_km, 0, 1e-9);
    EXPECT_NEAR(north.south_km, -111.195, 0.001);
    const MapPoint west = ToMap({50, 8}, {50, 7});
    EXPECT_NEAR(west.east_km, -71.473, 0.001);
    EXPECT_NEAR(west.south_km, -0.478, 0.001);
    EXPECT_NEAR(DistanceKm({50.05, 8.6}, {48.35, 11.78334}), 298.67, 0.01);  // EDDF to EDDM
    EXPECT_NEAR(BearingDegrees({50.05, 8.6}, {48.35, 11.78334}), 128.05, 0.01);
    const Place back = FromMap({50, 8}, west);
    EXPECT_NEAR(back.latitude, 50, 1e-9);
    EXPECT_NEAR(back.longitude, 7, 1e-9);
}

// The search through buckets finds what comparing every report finds, for sparse and dense
// areas, by the test's own great-circle distance.
TEST(AreaWeather, NearestReportsIsTheNearestOnTheGlobe) {
    const Place centre{50, 8};
    std::mt19937 random(5);
    for (const std::size_t count :
         {std::size_t{1}, std::size_t{7}, std::size_t{300}, std::size_t{3000}}) {
        std::vector<PlacedReport> used(count);
        for (PlacedReport& placed : used) {
            placed.station.latitude = 50 + std::uniform_real_distribution<>(-4.7, 4.7)(random);
            placed.station.longitude = 8 + std::uniform_real_distribution<>(-7.5, 7.5)(random);
            placed.point = ToMap(centre, {placed.station.latitude, placed.station.longitude});
        }
        const std::vector<std::size_t> nearest = NearestReports(centre, used);
        ASSERT_EQ(nearest.size(), 4096u);
        for (int y = 0; y < 64; y += 3) {
            for (int x = 0; x < 64; x += 3) {
                const Place cell = FromMap(centre, {(x - 31.5) * 16, (y - 31.5) * 16});
                const auto km = [&](std::size_t i) {
                    const double p1 = cell.latitude * std::numbers::pi / 180;
                    const double p2 = used[i].station.latitude * std::numbers::pi / 180;
                    const double dl =
                        (used[i].station.longitude - cell.longitude) * std::numbers::pi / 180;
                    return 6371 *
                           std::acos(std::clamp(std::sin(p1) * std::sin(p2) +
                                                    std::cos(p1) * std::cos(p2) * std::cos(dl),
                                                -1.0, 1.0));
                };
                std::size_t best = 0;
                for (std::size_t i = 1; i < count; ++i) {
                    if (km(i) < km(best)) best = i;
                }
                const std::size_t found = nearest[static_cast<std::size_t>(y * 64 + x)];
                ASSERT_NEAR(km(found), km(best), 1e-6)
                    << count << " reports, cell " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace nimbrel::weather
