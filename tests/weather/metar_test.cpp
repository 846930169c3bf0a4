// The METAR reader on reports shaped as stations around the world send them: what each decodes
// to, what makes one unreadable, and which of a set are current.

#include "weather/metar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace nimbrel::weather {
namespace {

using ::testing::HasSubstr;

constexpr double kHpaTolerance = 0.05;
constexpr double kMetreTolerance = 0.001;

// What a report should decode to; every field left as it is means "missing".
struct Decoded {
    const char* line = "";
    std::optional<int> direction = {}, speed = {}, gust = {};
    std::optional<double> visibility_m = {};
    bool ten_km = false;
    std::vector<std::string> weather = {};
    bool thunder = false, precipitation = false;
    std::vector<CloudLayer> clouds = {};
    bool cavok = false;
    std::optional<int> temperature = {}, dew_point = {};
    std::optional<double> qnh = {};
};

void PrintTo(const Decoded& c, std::ostream* out) {
    *out << c.line;
}

void ExpectNear(const std::optional<double>& actual, const std::optional<double>& expected,
                double tolerance, const char* what) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, tolerance) << what;
    }
}

constexpr auto kNone = Convection::None;

class DecodeMetarTest : public ::testing::TestWithParam<Decoded> {};

TEST_P(DecodeMetarTest, DecodesWhatAThemeUses) {
    const Decoded& c = GetParam();
    const Report report = DecodeMetar(c.line);
    EXPECT_EQ(report.wind_direction, c.direction);
    EXPECT_EQ(report.wind_speed_kt, c.speed);
    EXPECT_EQ(report.gust_kt, c.gust);
    ExpectNear(report.visibility_m, c.visibility_m, kMetreTolerance, "visibility");
    EXPECT_EQ(report.visibility_10km_or_more, c.ten_km);
    EXPECT_EQ(report.weather, c.weather);
    EXPECT_EQ(report.thunderstorm, c.thunder);
    EXPECT_EQ(report.precipitation, c.precipitation);
    EXPECT_EQ(report.clouds, c.clouds);
    EXPECT_EQ(report.cavok, c.cavok);
    EXPECT_EQ(report.temperature_c, c.temperature);
    EXPECT_EQ(report.dew_point_c, c.dew_point);
    ExpectNear(report.qnh_hpa, c.qnh, kHpaTolerance, "QNH");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DecodeMetarTest,
    ::testing::Values(
        // Europe: showers now, a thunderstorm only in the trend.
        Decoded{.line = "EDDF 131250Z 24012G25KT 9999 -SHRA FEW015 SCT030CB 08/04 Q1012 TEMPO "
                        "4000 TSRA",
                .direction = 240,
                .speed = 12,
                .gust = 25,
                .visibility_m = 10000.0,
                .ten_km = true,
                .weather = {"-SHRA"},
                .precipitation = true,
                .clouds = {{Cover::Few, 1500, kNone},
                           {Cover::Scattered, 3000, Convection::Cumulonimbus}},
                .temperature = 8,
                .dew_point = 4,
                .qnh = 1012.0},
        // United States: statute miles, inches of mercury, remarks.
        Decoded{.line = "KJFK 131251Z 31015G22KT 10SM FEW050 BKN250 M02/M13 A3012 RMK AO2 "
                        "SLP200 T10221133",
                .direction = 310,
                .speed = 15,
                .gust = 22,
                .visibility_m = 16093.44,
                .ten_km = true,
                .clouds = {{Cover::Few, 5000, kNone}, {Cover::Broken, 25000, kNone}},
                .temperature = -2,
                .dew_point = -13,
                .qnh = 1019.98},
        Decoded{.line = "KBOS 131254Z 04018G27KT 1 1/2SM -SN BR OVC008 M01/M02 A2985 RMK AO2",
                .direction = 40,
                .speed = 18,
                .gust = 27,
                .visibility_m = 2414.016,
                .weather = {"-SN", "BR"},
                .precipitation = true,
                .clouds = {{Cover::Overcast, 800, kNone}},
                .temperature = -1,
                .dew_point = -2,
                .qnh = 1010.84},
        Decoded{.line = "KSEA 131253Z VRB03KT M1/4SM FG VV001 05/05 A3001",
                .speed = 3,
                .visibility_m = 402.336,
                .weather = {"FG"},
                .clouds = {{Cover::Obscured, 100, kNone}},
                .temperature = 5,
                .dew_point = 5,
                .qnh = 1016.26},
        Decoded{.line = "KDEN 131253Z 00000KT P6SM SKC 10/M10 A2992",
                .speed = 0,
                .visibility_m = 9656.064,
                .ten_km = true,
                .temperature = 10,
                .dew_point = -10,
                .qnh = 1013.21},
        Decoded{.line = "CYUL 131300Z 05010KT 3SM -FZDZ OVC005 M01/M02 A2990",
                .direction = 50,
                .speed = 10,
                .visibility_m = 4828.032,
                .weather = {"-FZDZ"},
                .precipitation = true,
                .clouds = {{Cover::Overcast, 500, kNone}},
                .temperature = -1,
                .dew_point = -2,
                .qnh = 1012.53},
        // Russia and China: metres per second, a runway's state before and after the pressure.
        Decoded{.line = "UUEE 131230Z 18005MPS 1500 R24L/290050 -SN BR OVC004 M03/M04 Q0998 "
                        "R24L/290050 NOSIG",
                .direction = 180,
                .speed = 10,
                .visibility_m = 1500.0,
                .weather = {"-SN", "BR"},
                .precipitation = true,
                .clouds = {{Cover::Overcast, 400, kNone}},
                .temperature = -3,
                .dew_point = -4,
                .qnh = 998.0},
        Decoded{.line = "METAR ZBAA 131300Z 36004MPS CAVOK M05/M19 Q1031 NOSIG=",
                .direction = 360,
                .speed = 8,
                .visibility_m = 10000.0,
                .ten_km = true,
                .cavok = true,
                .temperature = -5,
                .dew_point = -19,
                .qnh = 1031.0},
        // Kilometres per hour; the least visibility to one side is not the prevailing one;
        // showers nearby and blowing snow are no precipitation here.
        Decoded{.line = "LOWW 131250Z 27036KMH 6000 1500NE VCSH BLSN SCT020TCU M02/M06 Q1020",
                .direction = 270,
                .speed = 19,
                .visibility_m = 6000.0,
                .weather = {"VCSH", "BLSN"},
                .clouds = {{Cover::Scattered, 2000, Convection::ToweringCumulus}},
                .temperature = -2,
                .dew_point = -6,
                .qnh = 1020.0},
        // Thunder nearby counts; a CB layer stays a cloud.
        Decoded{.line = "FAOR 131300Z 33008KT 9999 VCTS FEW030CB 24/12 Q1018",
                .direction = 330,
                .speed = 8,
                .visibility_m = 10000.0,
                .ten_km = true,
                .weather = {"VCTS"},
                .thunder = true,
                .clouds = {{Cover::Few, 3000, Convection::Cumulonimbus}},
                .temperature = 24,
                .dew_point = 12,
                .qnh = 1018.0},
        // A storm: three-digit speeds, runway visual ranges, vertical visibility, a CB whose
        // amount the station could not tell; then recent weather, wind shear and the sea, and
        // no pressure group.
        Decoded{.line = "SPECI LFPG 131310Z COR 270105G120KT 240V300 0400 R27L/P2000 R09R/0650N "
                        "R24/1200V1800U +TSGRRA VCFG VV002 //////CB 12/10 RETSRA WS ALL RWY "
                        "WS R27L W15/S4",
                .direction = 270,
                .speed = 105,
                .gust = 120,
                .visibility_m = 400.0,
                .weather = {"+TSGRRA", "VCFG"},
                .thunder = true,
                .precipitation = true,
                .clouds = {{Cover::Obscured, 200, kNone},
                           {Cover::Unknown, std::nullopt, Convection::Cumulonimbus}},
                .temperature = 12,
                .dew_point = 10},
        // An automatic station missing wind, visibility, weather, heights, types, the dew point
        // and the pressure.
        Decoded{.line = "METAR EGPD 131250Z AUTO /////KT ////NDV // BKN/// OVC012/// VV/// "
                        "////// M01/// Q////=",
                .clouds = {{Cover::Broken, std::nullopt, kNone},
                           {Cover::Overcast, 1200, kNone},
                           {Cover::Obscured, std::nullopt, kNone}},
                .temperature = -1},
        // Trends without a pressure group before them: nothing of them counts.
        Decoded{.line = "EGLL 131250Z 24010KT 9999NDV FEW030 BECMG 0500 FG BKN002",
                .direction = 240,
                .speed = 10,
                .visibility_m = 10000.0,
                .ten_km = true,
                .clouds = {{Cover::Few, 3000, kNone}}},
        Decoded{.line = "LFPO 131300Z 20008KT 8000 BKN012 TEMPO 0500 FG OVC002",
                .direction = 200,
                .speed = 8,
                .visibility_m = 8000.0,
                .clouds = {{Cover::Broken, 1200, kNone}}},
        // Cut short: after the wind, and right after the time.
        Decoded{.line = "EDDF 131250Z 24012KT", .direction = 240, .speed = 12},
        Decoded{.line = "EDDF 131250Z"}));

TEST(DecodeMetar, KeepsTheHeadAndTheTextAsRead) {
    const Report report = DecodeMetar("  METAR EDDF 131250Z AUTO 24012KT 9999 Q1012 =\r");
    EXPECT_EQ(report.station, "EDDF");
    EXPECT_EQ(report.day, 13);
    EXPECT_EQ(report.hour, 12);
    EXPECT_EQ(report.minute, 50);
    EXPECT_EQ(report.text, "METAR EDDF 131250Z AUTO 24012KT 9999 Q1012");
    EXPECT_EQ(report.line, 0);
    EXPECT_FALSE(report.observed_unix);
}

struct Unreadable {
    std::string line;
    const char* reason;
};

void PrintTo(const Unreadable& c, std::ostream* out) {
    *out << c.line;
}

class UnreadableMetarTest : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableMetarTest, NamesWhatIsWrong) {
    try {
        const Report report = DecodeMetar(GetParam().line);
        ADD_FAILURE() << "read as a report of " << report.station;
    } catch (const ReportError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, UnreadableMetarTest,
    ::testing::Values(
        Unreadable{"", "no station"}, Unreadable{"METAR", "no station"},
        Unreadable{"eddf 131250Z 24012KT", "no station: 'eddf'"},
        Unreadable{"EDDF 24012KT 9999", "no observation time: '24012KT'"},
        Unreadable{"EDDF", "no observation time"},
        Unreadable{"EDDF 321250Z 24012KT", "no such observation time: '321250Z'"},
        Unreadable{"EDDF 131260Z", "no such observation time"},
        Unreadable{"EDDF 131250Z NIL=", "NIL"},
        Unreadable{"EDDF 131250Z 24012KT 9999 FOO Q1012", "unreadable group 'FOO'"},
        Unreadable{"EDDF 131250Z 24012KT 9999 FEW015 -RA Q1012", "group '-RA' out of its place"},
        Unreadable{"EDDF 131250Z 9999 24012KT", "group '24012KT' out of its place"},
        Unreadable{"EDDF 131250Z 24012KT 9999 8000", "group '8000' out of its place"},
        Unreadable{"EDDF 131250Z 37012KT 9999", "wind from 370 degrees"},
        Unreadable{"EDDF 131250Z 24012G5KT 9999", "unreadable wind group"},
        Unreadable{"KJFK 131251Z 31015KT 1/0SM", "unreadable visibility '1/0SM'"},
        Unreadable{std::string("EDDF 131250Z 24012KT\0 9999", 26), "(0x00) at column 21"},
        Unreadable{"EDDF 131250Z 24012KT \x1B 9999", "(0x1B) at column 22"}));

TEST(ReadMetarText, ReadsACycleFileLineByLine) {
    const std::string text =
        "2026/12/13 12:50\r\n"
        "EDDF 131250Z 24012KT 9999 FEW015 08/04 Q1012=\r\n"
        "\r\n"
        "2026/12/13 12:51\r\n"
        "KJFK 131251Z 31015G22KT 10SM\r\n"
        "EDDF 1312\r\n"
        "   \t\n"
        "ZBAA 131300Z 36004MPS CAVOK M05/M19 Q1031 NOSIG";
    const ReportSet set = ReadMetarText(text);

    ASSERT_EQ(set.reports.size(), 3u);
    EXPECT_EQ(set.reports[0].station, "EDDF");
    EXPECT_EQ(set.reports[0].line, 2);
    EXPECT_EQ(set.reports[0].text, "EDDF 131250Z 24012KT 9999 FEW015 08/04 Q1012");
    EXPECT_EQ(set.reports[1].station, "KJFK");
    EXPECT_EQ(set.reports[1].line, 5);
    EXPECT_EQ(set.reports[2].station, "ZBAA");
    EXPECT_EQ(set.reports[2].line, 8);

    ASSERT_EQ(set.left_out.size(), 1u);
    EXPECT_EQ(set.left_out[0].line, 6);
    EXPECT_EQ(set.left_out[0].text, "EDDF 1312");
    EXPECT_EQ(set.left_out[0].reason, "no observation time: '1312' is not ddhhmmZ");
}

// A report of a set, given by its line; `unix` when the caller knows the time.
struct Line {
    std::string text;
    std::optional<std::int64_t> unix = std::nullopt;
};

struct Current {
    const char* name;
    std::vector<Line> lines;
    std::vector<int> kept;      // lines, in order
    std::vector<int> left_out;  // lines, in order
    const char* reason_of_first_left_out = "";
};

void PrintTo(const Current& c, std::ostream* out) {
    *out << c.name;
}

class KeepCurrentTest : public ::testing::TestWithParam<Current> {};

TEST_P(KeepCurrentTest, KeepsTheNewestOfEachStationWithinThreeHours) {
    const Current& c = GetParam();
    std::string text;
    for (const Line& line : c.lines) text += line.text + "\n";
    ReportSet set = ReadMetarText(text);
    ASSERT_TRUE(set.left_out.empty()) << set.left_out[0].reason;
    ASSERT_EQ(set.reports.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) set.reports[i].observed_unix = c.lines[i].unix;

    KeepCurrent(set);
    std::vector<int> kept, left_out;
    for (const Report& report : set.reports) kept.push_back(report.line);
    for (const LeftOut& dropped : set.left_out) left_out.push_back(dropped.line);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(left_out, c.left_out);
    if (!set.left_out.empty()) {
        EXPECT_EQ(set.left_out[0].reason, c.reason_of_first_left_out);
        EXPECT_EQ(set.left_out[0].text, c.lines[set.left_out[0].line - 1].text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, KeepCurrentTest,
    ::testing::Values(
        Current{"NewestOfEachStation",
                {{"EDDF 131220Z 24012KT"},
                 {"KJFK 131151Z 31015KT"},
                 {"EDDF 131250Z 24014KT"},
                 {"EDDF 131250Z COR 24015KT"},
                 {"EDDF 131150Z 24010KT"}},
                {2, 4},
                {1, 3, 5},
                "superseded by EDDF 131250Z (line 4)"},
        // Three hours behind the newest still counts; a minute more does not.
        Current{"ThreeHourWindow",
                {{"EDDF 130950Z 24012KT"}, {"EGLL 131250Z 24010KT"}, {"LFPG 130949Z 27008KT"}},
                {1, 2},
                {3},
                "more than 3 hours older than the newest report, EGLL 131250Z (line 2)"},
        // Day 31 is before day 1; day 20 is of the month before, not the newest.
        Current{"MonthBoundary",
                {{"EGLL 312200Z 24010KT"},
                 {"EDDF 010050Z 24012KT"},
                 {"LFPG 311950Z 27008KT"},
                 {"KJFK 202300Z 31015KT"}},
                {1, 2},
                {3, 4},
                "more than 3 hours older than the newest report, EDDF 010050Z (line 2)"},
        // Without a known time, a month seen to reach day 30 only is taken to end on it.
        Current{
            "MonthBoundaryDay30", {{"EGLL 302300Z 24010KT"}, {"EDDF 010050Z 24012KT"}}, {1, 2}, {}},
        // A known time sets the calendar: 2026-03-01 00:50 UTC. February 2026 ends on the 28th,
        // so a day 30 is January's.
        Current{"KnownTimeInFebruary2026",
                {{"EDDF 010050Z 24012KT", 1772326200},
                 {"EGLL 282300Z 24010KT"},
                 {"LFPG 302300Z 27008KT"}},
                {1, 2},
                {3},
                "more than 3 hours older than the newest report, EDDF 010050Z (line 1)"},
        // 2024 is a leap year: 2024-03-01 00:50 UTC, and February's 29th is 1 h 50 before it.
        Current{"KnownTimeInFebruary2024",
                {{"EDDF 010050Z 24012KT", 1709254200}, {"EGLL 292300Z 24010KT"}},
                {1, 2},
                {}},
        // Known times win over the day and time written: the EGLL report written as the newer is
        // in truth 3 h 01 older (2026-12-13 12:50 and 09:49 UTC).
        Current{"KnownTimesWin",
                {{"EDDF 131250Z 24012KT", 1797166200}, {"EGLL 131255Z 24010KT", 1797155340}},
                {1},
                {2},
                "more than 3 hours older than the newest report, EDDF 131250Z (line 1)"}));

TEST(KeepCurrent, KeepsReasonsOfTheReaderAndOrdersByLine) {
    ReportSet set = ReadMetarText(
        "EDDF 131150Z 24012KT\n"
        "EDDF 13125\n"
        "EDDF 131250Z 24014KT\n");
    KeepCurrent(set);
    ASSERT_EQ(set.reports.size(), 1u);
    EXPECT_EQ(set.reports[0].wind_speed_kt, 14);
    ASSERT_EQ(set.left_out.size(), 2u);
    EXPECT_EQ(set.left_out[0].line, 1);
    EXPECT_EQ(set.left_out[0].reason, "superseded by EDDF 131250Z (line 3)");
    EXPECT_EQ(set.left_out[1].line, 2);
    EXPECT_EQ(set.left_out[1].reason, "no observation time: '13125' is not ddhhmmZ");
}

}  // namespace
}  // namespace nimbrel::weather
