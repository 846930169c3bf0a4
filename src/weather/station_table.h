#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/file_error.h"

namespace nimbrel::weather {

// The stations' table beside the programs, made at build time from weather-util-data's list:
// after comment lines ("#"), one station a line,
//   CODE <TAB> latitude <TAB> longitude <TAB> name
// in decimal degrees (north and east positive), UTF-8.
inline constexpr std::string_view kStationTableName = "stations.tsv";

// A weather station, as reports name it.
struct Station {
    std::string code;  // four letters or digits in upper case: EDDF, KJFK
    double latitude = 0;
    double longitude = 0;
    std::string name;  // UTF-8: "Frankfurt / M-Flughafen, Germany"

    bool operator==(const Station&) const = default;
};

// A position in degrees, north and east positive.
struct Place {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const Place&) const = default;
};

// A table that cannot be read, or a damaged line in it. what() is one line, e.g.
//   cannot read station table "/opt/nimbrel/stations.tsv": line 12: the latitude is not ...
// line() is 0 when the file as a whole could not be read.
class StationTableError : public FileError {
  public:
    StationTableError(const std::string& path, std::size_t line, const std::string& reason);

    std::size_t line() const { return line_; }

  private:
    std::size_t line_;
};

// A station's code as reports and the table write it: four letters or digits, any letter case.
bool IsStationCode(std::string_view code);

class StationTable {
  public:
    StationTable() = default;

    // The table in `text`, as read from `path` (which only names it in errors). Comment lines
    // and empty lines are passed over, and CR LF line ends read as LF. Throws StationTableError
    // naming the first damaged line: a field missing or too many, a code that is not four
    // letters or digits, a code listed twice, a position that is no number or beyond the globe,
    // an empty name or one with control characters or broken UTF-8.
    static StationTable Parse(std::string_view text, const std::string& path);

    // The station of that code, whatever its letter case; nullptr when the table has none.
    const Station* Find(std::string_view code) const;

    // Every station, sorted by code.
    const std::vector<Station>& stations() const { return stations_; }

  private:
    std::vector<Station> stations_;
};

// Reads the table file at `path` (UTF-8, as every path in the program). Throws StationTableError
// when the file cannot be read (the system's reason) or holds a damaged line.
StationTable ReadStationTable(const std::string& path);

// Where the table lies in the program folder `program_folder`.
std::string StationTablePath(const std::string& program_folder);

// A place given as "LAT,LON" in decimal degrees, north and east positive: "50.03,8.57",
// "-33.95, 151.18". Spaces around either number are allowed, and a "+" before it. Nothing for
// any other text, or a latitude beyond -90..90 or a longitude beyond -180..180.
std::optional<Place> ParsePlace(std::string_view text);

}  // namespace nimbrel::weather
