/*
 * Reads the weather service's JSON answer, an array of report objects, through ReadReportsAnswer
 * and checks the two things it yields. One is a report set whose reports keep their place in the
 * answer as their line, obsTime as their time and the fields parsed from the raw report text. The
 * other is a list of stations with the positions the answer gave. The first test hands those
 * stations to MakeAreaWeather with an empty station table, to show that the answer alone can place
 * every report. Objects that cannot be used are left out with a line and a reason, while text that
 * is no array at all throws, naming the source.
 */
#include "fetch/reports_answer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "weather/area_weather.h"
#include "weather/metar.h"
#include "weather/station_table.h"

namespace nimbrel::fetch {
namespace {

using ::testing::HasSubstr;
using weather::Station;

// Three reports as the service answers them, fields in its order, one of a station no table
// lists (XQZT). Its code is given in lower case, as the service never does but a hand-edited
// file might.
const char* const kAnswer = R"([
  {"icaoId": "EDDF", "receiptTime": "2026-12-13 12:52:10", "obsTime": 1797166200,
   "reportTime": "2026-12-13 12:50:00", "temp": 8, "dewp": 4, "wdir": 240, "wspd": 12,
   "rawOb": "METAR EDDF 131250Z 24012KT 9999 FEW015 08/04 Q1012 NOSIG",
   "lat": 50.033, "lon": 8.571, "elev": 112, "name": "Frankfurt/Main Intl, HE, DE"},
  {"icaoId": "xqzt", "obsTime": 1797165000,
   "rawOb": "XQZT 131230Z 23008KT 6000 -RA BKN012 07/05 Q1013",
   "lat": 50.2, "lon": 8.9, "name": "Nowhere Field"},
  {"icaoId": "EDDS", "obsTime": 1797166500,
   "rawOb": "EDDS 131255Z 22010KT 0800 FG VV002 03/03 Q1011",
   "lat": 48.69, "lon": 9.222, "name": "Stuttgart Arpt, BW, DE"}
])";

TEST(ReportsAnswer, KeepsEachReportWithItsTimeAndPlacesItsStation) {
    // The second argument is the source name; it shows up in thrown messages, as the refusal test
    // below checks.
    const ReportsAnswer answer = ReadReportsAnswer(kAnswer, "reports.json");
    // ASSERT rather than EXPECT, because the loop below indexes all three reports.
    ASSERT_EQ(answer.set.reports.size(), 3u);
    EXPECT_TRUE(answer.set.left_out.empty());
    const struct {
        const char* station;
        // The report's 1-based place in the answer array, which stands where a file's line number
        // would.
        int line;
        // Taken from obsTime, not from the raw text's day and time group.
        std::int64_t observed;
        // Taken from the raw text: 131250Z gives 12 and 50, the same moment as obsTime 1797166200.
        int hour, minute;
    } expected[] = {
        {"EDDF", 1, 1797166200, 12, 50},
        {"XQZT", 2, 1797165000, 12, 30},
        {"EDDS", 3, 1797166500, 12, 55},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const weather::Report& report = answer.set.reports[i];
        // The answer's lower-case xqzt is read as XQZT.
        EXPECT_EQ(report.station, expected[i].station);
        EXPECT_EQ(report.line, expected[i].line);
        // observed_unix is optional, so a present value is compared by wrapping the expected
        // number.
        EXPECT_EQ(report.observed_unix, std::optional<std::int64_t>(expected[i].observed));
        EXPECT_EQ(report.hour, expected[i].hour);
        EXPECT_EQ(report.minute, expected[i].minute);
    }
    EXPECT_EQ(answer.set.reports[0].wind_direction, 240);
    // The answer has no visibility field for EDDS, so this comes from rawOb, where 0800 gives 800
    // m.
    EXPECT_EQ(answer.set.reports[2].visibility_m, 800.0);
    // Each station keeps the answer's lat, lon and name in the order of the reports, and XQZT is
    // listed though no table knows it.
    EXPECT_EQ(answer.stations,
              (std::vector<Station>{{"EDDF", 50.033, 8.571, "Frankfurt/Main Intl, HE, DE"},
                                    {"XQZT", 50.2, 8.9, "Nowhere Field"},
                                    {"EDDS", 48.69, 9.222, "Stuttgart Arpt, BW, DE"}}));

    // With no table at all, the answer's own positions place the reports: XQZT lies 30 km from
    // Frankfurt, north-east.
    const weather::AreaWeather area =
        weather::MakeAreaWeather({{50.033, 8.571}, "EDDF", "Frankfurt"}, answer.set,
                                 weather::StationTable(), answer.stations);
    // With the empty StationTable, answer.stations gives the only positions, so every report is
    // used and none is left out for want of a place.
    ASSERT_EQ(area.used.size(), 3u);
    EXPECT_TRUE(area.left_out.empty());
    EXPECT_EQ(area.used[1].report.station, "XQZT");
    EXPECT_EQ(area.used[1].station.name, "Nowhere Field");
    // From EDDF, XQZT is 0.167 degrees north and 0.329 east; at latitude 50 that is about 18.6 km
    // and 23.5 km, giving about 29.9 km at a bearing near 51.5 degrees.
    EXPECT_NEAR(area.used[1].distance_km, 29.92, 0.01);
    EXPECT_NEAR(area.used[1].bearing_degrees, 51.51, 0.01);
}

// Answers with an object the reader cannot use: that object is left out with its number in the
// answer and the reason, and the others are read.
struct FaultyAnswer {
    // Names the case in test output, through PrintTo and the name generator below.
    const char* name;
    const char* json;
    // The station codes of the reports expected to be read, in answer order.
    std::vector<const char*> stations_read;  // of the reports read, in order
    // How many entries answer.stations should hold; a report left out, or one with a latitude
    // beyond the pole, places no station.
    std::size_t stations_placed;
    // The 1-based place of the single object expected to be left out.
    int left_out_line;  // 0: nothing left out
    // The text kept for that object: its rawOb when it has one, otherwise a phrase naming its
    // place in the answer.
    const char* left_out_text;
    const char* reason;  // a part of it
};

// gtest calls this to print a case, so failures show the case name instead of raw bytes.
void PrintTo(const FaultyAnswer& c, std::ostream* out) {
    *out << c.name;
}

// NoRawOb keeps and places only EDDS, LatitudeBeyondThePole keeps the report but places no station
// and leaves nothing out, and ObsTimeAsText shows that a quoted number is refused while the line
// still counts the object's place. EmptyArray shows that whitespace around an empty array is
// accepted.
const FaultyAnswer kFaultyAnswers[] = {
    {"NoRawOb",
     R"([{"icaoId":"EDDF","obsTime":1797166200,"lat":50.0,"lon":8.6,"name":"F"},
         {"icaoId":"EDDS","obsTime":1797166500,"rawOb":"EDDS 131255Z 22010KT 9999 Q1011",
          "lat":48.7,"lon":9.2,"name":"S"}])",
     {"EDDS"},
     1,
     1,
     "report 1 of the answer",
     "no rawOb"},
    {"RawObIsNoReport",
     R"([{"icaoId":"EDDF","obsTime":1797166200,"rawOb":"no report here","lat":50.0,"lon":8.6,
          "name":"F"}])",
     {},
     0,
     1,
     "no report here",
     "station"},
    {"LatitudeBeyondThePole",
     R"([{"icaoId":"EDDF","obsTime":1797166200,"rawOb":"EDDF 131250Z 24012KT 9999 Q1012",
          "lat":95.0,"lon":8.6,"name":"F"}])",
     {"EDDF"},
     0,
     0,
     "",
     ""},
    {"ObsTimeAsText",
     R"([{"icaoId":"EDDS","obsTime":1797166500,"rawOb":"EDDS 131255Z 22010KT 9999 Q1011",
          "lat":48.7,"lon":9.2,"name":"S"},
         {"icaoId":"EDDF","obsTime":"1797166200","rawOb":"EDDF 131250Z 24012KT 9999 Q1012",
          "lat":50.0,"lon":8.6,"name":"F"}])",
     {"EDDS"},
     1,
     2,
     "EDDF 131250Z 24012KT 9999 Q1012",
     "obsTime is not a number"},
    {"NotAnObject", R"([42])", {}, 0, 1, "report 1 of the answer", "not a JSON object"},
    {"EmptyArray", " \n[ ]\n", {}, 0, 0, "", ""},
};

// Runs the single test below once for each entry of kFaultyAnswers.
class ReportsAnswerFaults : public ::testing::TestWithParam<FaultyAnswer> {};

TEST_P(ReportsAnswerFaults, LeavesOutWhatItCannotUseAndReadsTheRest) {
    const FaultyAnswer& c = GetParam();
    const ReportsAnswer answer = ReadReportsAnswer(c.json, "reports.json");
    std::vector<std::string> read;
    // Only the codes are compared, and in order, so the reports read must keep the answer's order.
    for (const weather::Report& report : answer.set.reports) read.push_back(report.station);
    EXPECT_EQ(read, std::vector<std::string>(c.stations_read.begin(), c.stations_read.end()));
    EXPECT_EQ(answer.stations.size(), c.stations_placed);
    // A case with nothing left out stops here, once the reports and stations have been checked.
    if (c.left_out_line == 0) {
        EXPECT_TRUE(answer.set.left_out.empty());
        return;
    }
    // ASSERT guards the index below: each case expects exactly one object to fail.
    ASSERT_EQ(answer.set.left_out.size(), 1u);
    EXPECT_EQ(answer.set.left_out[0].line, c.left_out_line);
    EXPECT_EQ(answer.set.left_out[0].text, c.left_out_text);
    // Only a part of the reason is matched, so its wording can grow without breaking the case.
    EXPECT_THAT(answer.set.left_out[0].reason, HasSubstr(c.reason));
}

// The case's name becomes the test name, so it must hold only letters, digits and underscores, as
// gtest requires.
INSTANTIATE_TEST_SUITE_P(Answers, ReportsAnswerFaults, ::testing::ValuesIn(kFaultyAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Text that is no JSON array of reports throws std::runtime_error, and the message names the
// source given to ReadReportsAnswer.
TEST(ReportsAnswer, RefusesWhatIsNoArrayOfReportsNamingTheSource) {
    // The parser's own message and byte offset follow the source name; in the last case 33 is the
    // whole length of the text, where the number runs out.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"icaoId":"EDDF"})",
         "cannot read reports answer saved/reports.json: it is not a JSON array of reports"},
        {"EDDF 131250Z 24012KT 9999 Q1012",
         "cannot read reports answer saved/reports.json: illegal value at byte 1"},
        {R"([{"icaoId":"EDDF","obsTime":17971)",
         "cannot read reports answer saved/reports.json: invalid termination by number at byte 33"},
    };
    for (const auto& c : cases) {
        try {
            ReadReportsAnswer(c.json, "saved/reports.json");
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace nimbrel::fetch
