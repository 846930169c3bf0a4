#include "weather/station_table.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace nimbrel::weather {
namespace {

std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A folder of the test's own, removed afterwards.
class StationTableFile : public testing::Test {
  protected:
    StationTableFile() {
        std::random_device random;
        do {
            folder_ = std::filesystem::temp_directory_path() /
                      ("nimbrel-station-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(folder_));
    }
    ~StationTableFile() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string PathOf(std::string_view name) const {
        const std::u8string path = (folder_ / name).u8string();
        return std::string(path.begin(), path.end());
    }

    std::string Write(std::string_view bytes) const {
        const std::string path = PathOf("stations.tsv");
        std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << "cannot write " << path;
        return path;
    }

    std::filesystem::path folder_;
};

// Comment lines, an empty line, a CR LF line end and a station out of order, as a hand-edited
// table may have them.
constexpr std::string_view kSmallTable =
    "# Weather stations: code, latitude, longitude, name.\n"
    "KJFK\t40.63334\t-73.76667\tKennedy International Airport, NY, United States\n"
    "\n"
    "EDDF\t50.05000\t8.60000\tFrankfurt / M-Flughafen, Germany\r\n"
    "BIIS\t66.05806\t-23.13528\t\xC3\x8Dsafj\xC3\xB6r\xC3\xB0ur Airport, IS\n"
    "NZSP\t-90.00000\t0.00000\tAmundsen-Scott South Pole Station, Antarctica";

TEST_F(StationTableFile, FindsStationsByCodeInAnyLetterCase) {
    const StationTable table = ReadStationTable(Write(kSmallTable));

    ASSERT_EQ(table.stations().size(), 4u);
    EXPECT_EQ(table.stations()[0].code, "BIIS");
    EXPECT_EQ(table.stations()[1].code, "EDDF");
    EXPECT_EQ(table.stations()[2].code, "KJFK");
    EXPECT_EQ(table.stations()[3].code, "NZSP");

    for (const char* code : {"EDDF", "eddf", "EdDf"}) {
        const Station* station = table.Find(code);
        ASSERT_NE(station, nullptr) << code;
        EXPECT_EQ(*station, (Station{"EDDF", 50.05, 8.6, "Frankfurt / M-Flughafen, Germany"}));
    }
    ASSERT_NE(table.Find("kjfk"), nullptr);
    EXPECT_EQ(table.Find("kjfk")->longitude, -73.76667);
    ASSERT_NE(table.Find("NZSP"), nullptr);
    EXPECT_EQ(table.Find("NZSP")->latitude, -90.0);
    // The name's bytes as written: UTF-8 "Ísafjörður".
    ASSERT_NE(table.Find("BIIS"), nullptr);
    EXPECT_EQ(table.Find("BIIS")->name, "\xC3\x8Dsafj\xC3\xB6r\xC3\xB0ur Airport, IS");

    for (const char* code : {"EGLL", "EDD", "EDDFX", "", "EDD\xC3"}) {
        EXPECT_EQ(table.Find(code), nullptr) << code;
    }
}

TEST_F(StationTableFile, TableOfCommentsAloneHoldsNoStation) {
    EXPECT_TRUE(ReadStationTable(Write("# nothing yet\n\n")).stations().empty());
    EXPECT_TRUE(ReadStationTable(Write("")).stations().empty());
}

TEST_F(StationTableFile, DamagedLineIsNamedWithTheFile) {
    const std::string good = "EDDF\t50.05\t8.6\tFrankfurt\n";
    struct Case {
        std::string line;
        std::string reason;
    };
    const Case cases[] = {
        {"EGLL\t51.48\t-0.45", "not four fields"},
        {"EGLL 51.48 -0.45 London", "not four fields"},
        {"EGLL\t51.48\t-0.45\tLondon\textra", "more than four fields"},
        {"EGL\t51.48\t-0.45\tLondon", "the code is not four letters or digits"},
        {"EG-L\t51.48\t-0.45\tLondon", "the code is not four letters or digits"},
        {"EGLL \t51.48\t-0.45\tLondon", "the code is not four letters or digits"},
        {"\xC3\x8DGL\t51.48\t-0.45\tLondon", "the code is not four letters or digits"},
        {"EGLL\t90.01\t-0.45\tLondon", "the latitude is not a number from -90 to 90"},
        {"EGLL\t-90.01\t-0.45\tLondon", "the latitude is not a number from -90 to 90"},
        {"EGLL\tNone\t-0.45\tLondon", "the latitude is not a number from -90 to 90"},
        {"EGLL\tnan\t-0.45\tLondon", "the latitude is not a number from -90 to 90"},
        {"EGLL\t51.48 \t-0.45\tLondon", "the latitude is not a number from -90 to 90"},
        {"EGLL\t\t-0.45\tLondon", "the latitude is not a number from -90 to 90"},
        {"EGLL\t51.48\t180.5\tLondon", "the longitude is not a number from -180 to 180"},
        {"EGLL\t51.48\t-inf\tLondon", "the longitude is not a number from -180 to 180"},
        {"EGLL\t51.48\t0x1p3\tLondon", "the longitude is not a number from -180 to 180"},
        {"EGLL\t51.48\t-0.45\t", "the name is empty"},
        {"EGLL\t51.48\t-0.45\tLon\x01"
         "don",
         "the name is not UTF-8"},
        {"EGLL\t51.48\t-0.45\tLon\rdon", "the name is not UTF-8"},
        {std::string("EGLL\t51.48\t-0.45\tLon\0don", 24), "the name is not UTF-8"},
        {"EGLL\t51.48\t-0.45\tLondon \xC3", "the name is not UTF-8"},          // cut short
        {"EGLL\t51.48\t-0.45\tLondon \xC3(", "the name is not UTF-8"},         // no continuation
        {"EGLL\t51.48\t-0.45\tLondon \xC0\xAF", "the name is not UTF-8"},      // overlong "/"
        {"EGLL\t51.48\t-0.45\tLondon \xED\xA0\x80", "the name is not UTF-8"},  // surrogate
        {"EGLL\t51.48\t-0.45\tLondon \xF4\x90\x80\x80", "the name is not UTF-8"},  // > U+10FFFF
        {"EGLL\t51.48\t-0.45\tLondon \xC2\x85", "the name is not UTF-8"},          // C1 control
        {"EGLL\t51.48\t-0.45\tLondon \xE9", "the name is not UTF-8"},              // Latin-1 "é"
        {"eddf\t50.0\t8.6\tFrankfurt again", "station EDDF is listed on line 2 already"},
    };
    for (const Case& c : cases) {
        // The damaged line comes third, after a comment and a good line.
        const std::string path = Write("# stations\n" + good + c.line + "\n" + good);
        try {
            ReadStationTable(path);
            ADD_FAILURE() << "read without an error: " << c.line;
        } catch (const StationTableError& error) {
            EXPECT_EQ(error.line(), 3u) << c.line;
            EXPECT_EQ(error.path(), path);
            const std::string what = error.what();
            EXPECT_EQ(
                what.rfind("cannot read station table \"" + path + "\": line 3: " + c.reason, 0),
                0u)
                << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

TEST_F(StationTableFile, FileThatCannotBeReadIsNamedWithTheSystemsReason) {
    const std::string missing = PathOf("missing.tsv");
    try {
        ReadStationTable(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const StationTableError& error) {
        EXPECT_EQ(error.line(), 0u);
        EXPECT_EQ(std::string(error.what()),
                  "cannot read station table \"" + missing + "\": " + std::strerror(ENOENT));
    }

    const std::string folder = PathOf("folder.tsv");
    std::filesystem::create_directory(FsPath(folder));
    try {
        ReadStationTable(folder);
        ADD_FAILURE() << "a folder was read";
    } catch (const StationTableError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot read station table \"" + folder + "\": " + std::strerror(EISDIR));
    }

#ifndef _WIN32
    // A FIFO would block the reading until a writer came: it is refused without being opened.
    const std::string fifo = PathOf("fifo.tsv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    try {
        ReadStationTable(fifo);
        ADD_FAILURE() << "a FIFO was read";
    } catch (const StationTableError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot read station table \"" + fifo + "\": not an ordinary file");
    }
#endif
}

TEST(StationTablePath, IsTheTableInTheProgramFolder) {
#ifdef _WIN32
    EXPECT_EQ(StationTablePath("C:\\Program Files\\Nimbrel"),
              "C:\\Program Files\\Nimbrel\\stations.tsv");
    EXPECT_EQ(StationTablePath("C:\\Nimbrel\\"), "C:\\Nimbrel\\stations.tsv");
#else
    EXPECT_EQ(StationTablePath("/opt/nimbrel/lib/nimbrel"),
              "/opt/nimbrel/lib/nimbrel/stations.tsv");
    EXPECT_EQ(StationTablePath("/home/pilot/Nimbrel/"), "/home/pilot/Nimbrel/stations.tsv");
    // UTF-8 folder names stay as they are.
    EXPECT_EQ(StationTablePath("/home/j\xC3\xB6rg"), "/home/j\xC3\xB6rg/stations.tsv");
#endif
}

TEST(ParsePlace, ReadsLatitudeAndLongitudeInDegrees) {
    struct Case {
        const char* text;
        Place place;
    };
    const Case cases[] = {
        {"50.03,8.57", {50.03, 8.57}},
        {"-33.95, 151.18", {-33.95, 151.18}},
        {"  40.64 ,  -73.78  ", {40.64, -73.78}},
        {"+64.13,+21.94", {64.13, 21.94}},
        {"90,180", {90, 180}},
        {"-90,-180", {-90, -180}},
        {"0,0", {0, 0}},
        {"1e1,2", {10, 2}},
    };
    for (const Case& c : cases) {
        const std::optional<Place> place = ParsePlace(c.text);
        ASSERT_TRUE(place.has_value()) << c.text;
        EXPECT_EQ(*place, c.place) << c.text;
    }
}

TEST(ParsePlace, RefusesAnythingElse) {
    for (const char* text :
         {"",           ",",           "50.03",        "50.03,",       ",8.57",    "50.03;8.57",
          "50.03 8.57", "50,03,8,57",  "90.001,0",     "-90.5,0",      "0,180.01", "0,-181",
          "nan,0",      "0,inf",       "50.03N,8.57E", "N50.03,E8.57", "+-5,0",    "++5,0",
          "+ 5,0",      "50.03,8.57x", "0x10,0",       "5\t,0"}) {
        EXPECT_EQ(ParsePlace(text), std::nullopt) << text;
    }
}

// The table the build makes from weather-util-data, as it is shipped.
TEST(ShippedStationTable, PlacesKnownStations) {
    const StationTable table = ReadStationTable(NIMBREL_STATION_TABLE);

    EXPECT_GE(table.stations().size(), 5000u);
    EXPECT_LE(table.stations().size(), 6000u);

    struct Known {
        const char* code;
        double latitude;
        double longitude;
    };
    for (const Known& known :
         {Known{"EDDF", 50.05, 8.60}, Known{"KJFK", 40.63, -73.77}, Known{"YSSY", -33.95, 151.18},
          Known{"SCCI", -53.00, -70.85}, Known{"NZSP", -90.00, 0.00}}) {
        const Station* station = table.Find(known.code);
        ASSERT_NE(station, nullptr) << known.code;
        EXPECT_NEAR(station->latitude, known.latitude, 0.01) << known.code;
        EXPECT_NEAR(station->longitude, known.longitude, 0.01) << known.code;
    }
    ASSERT_NE(table.Find("EDDF"), nullptr);
    EXPECT_EQ(table.Find("EDDF")->name, "Frankfurt / M-Flughafen, Germany");
    // Names in UTF-8, and free of the HTML escapes some came with.
    ASSERT_NE(table.Find("BIIS"), nullptr);
    EXPECT_EQ(table.Find("BIIS")->name.rfind("\xC3\x8Dsafj\xC3\xB6r\xC3\xB0ur", 0), 0u)
        << table.Find("BIIS")->name;
    ASSERT_NE(table.Find("K2W6"), nullptr);
    EXPECT_NE(table.Find("K2W6")->name.find("St Mary's"), std::string::npos)
        << table.Find("K2W6")->name;
    // Listed without a position ("location = None"): left out.
    EXPECT_EQ(table.Find("AGGG"), nullptr);
    for (const Station& station : table.stations()) {
        EXPECT_EQ(station.name.find("None"), std::string::npos) << station.code;
        EXPECT_EQ(station.name.find("&amp;"), std::string::npos) << station.code;
    }
}

}  // namespace
}  // namespace nimbrel::weather
