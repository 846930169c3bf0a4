#pragma once

// The reader of METAR and SPECI reports in their standard text form, one report per line: what a
// theme can use of each report (wind, visibility, weather, clouds, temperature, pressure), and the
// choice of the reports that are current (the newest of each station, none far behind the set).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::weather {

// The amount of a cloud layer. Obscured is a sky hidden by fog, snow or the like (`VV`), its
// "base" the vertical visibility; Unknown is an amount the automatic station could not tell
// (`///`), as in `//////CB`.
enum class Cover { Few, Scattered, Broken, Overcast, Obscured, Unknown };

// A convective cloud named after the layer: `TCU` or `CB`. None also when the type is missing
// (`OVC012///`).
enum class Convection { None, ToweringCumulus, Cumulonimbus };

struct CloudLayer {
    Cover cover = Cover::Few;
    std::optional<int> base_ft;  // above the aerodrome, in feet (`015` = 1500); nullopt for `///`
    Convection convection = Convection::None;

    bool operator==(const CloudLayer&) const = default;
};

struct Report {
    std::string station;  // four upper-case letters or digits, the first a letter
    int day = 0;          // of the month, 1..31, UTC
    int hour = 0;         // 0..23, UTC
    int minute = 0;       // 0..59
    // The observation's time in Unix seconds when the caller knows it (a fetched answer gives it);
    // the reader never sets it. KeepCurrent then prefers it to day, hour and minute.
    std::optional<std::int64_t> observed_unix;
    int line = 0;      // 1-based line of the text it was read from; 0 when decoded on its own
    std::string text;  // the report as read: one line, without surrounding blanks and the `=`

    // Wind, in knots (metres per second and kilometres per hour converted, rounded half to even).
    // The direction is where the wind comes from, in degrees true, 0..360; nullopt for `VRB`,
    // for calm (`00000KT`) and when missing (`/////KT`). The speed is nullopt only when the wind
    // group is missing or its speed is `//`; calm is 0. A speed or gust given as "more than"
    // (`P99KT`) is read as the number.
    std::optional<int> wind_direction;
    std::optional<int> wind_speed_kt;
    std::optional<int> gust_kt;

    // Prevailing visibility in metres; nullopt when missing (`////`) or not given. Statute miles
    // are converted at 1609.344 m: `1 1/2SM` = 2414.016, `10SM` = 16093.44. A bound is read as
    // the number it names: `M1/4SM` (under a quarter mile) = 402.336, `P6SM` = 9656.064. `9999`
    // and CAVOK give 10000. Directional minimum visibility (`1500NE`) and runway visual range are
    // never the prevailing visibility.
    std::optional<double> visibility_m;
    // True when the report says the visibility is as good as it reports at all: `9999`, CAVOK,
    // `P6SM`, and statute miles of 6 or more (which is what US stations report to 10SM).
    bool visibility_10km_or_more = false;

    // Present weather groups as written, in order (`-SHRA`, `VCTS`, `+TSGRRA`, `BR`); missing
    // groups (`//`) and recent weather (`RE..`) are not in it.
    std::vector<std::string> weather;
    // TS in a present weather group, thunder nearby (`VCTS`) included. A CB layer alone does not
    // set it: it is in `clouds`.
    bool thunderstorm = false;
    // RA DZ SN SG PL GR GS UP at the station (also in SH, TS and FZ groups); not in the vicinity
    // (`VCSH`), and not snow or sand lifted by the wind (`BLSN`, `DRSN`).
    bool precipitation = false;

    // In the order written (stations give the lowest first); empty for SKC CLR NSC NCD CAVOK.
    std::vector<CloudLayer> clouds;
    bool cavok = false;

    std::optional<int> temperature_c;  // whole degrees Celsius (`M05` = -5); nullopt when `//`
    std::optional<int> dew_point_c;
    // QNH in hPa: `Q1012` = 1012, `A2992` = 29.92 inHg = 1013.21 (33.8639 hPa per inHg); nullopt
    // when missing (`Q////`) or not given.
    std::optional<double> qnh_hpa;
};

// A line that was not taken, and why. Line is 1-based in the text; text is the line as read.
struct LeftOut {
    int line = 0;
    std::string text;
    std::string reason;
};

struct ReportSet {
    std::vector<Report> reports;  // in the order of their lines
    std::vector<LeftOut> left_out;
};

// A report that cannot be read, with the reason (which names the group at fault).
class ReportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Decodes one report. Station and time (`ddhhmmZ`) are required, after an optional `METAR` or
// `SPECI`; `AUTO` and `COR` may follow them, and every later group is optional, so a report cut
// short after any whole group is read as far as it goes. Groups stand in the standard order; a
// group that is none of the known ones, or out of its place, before the pressure group makes the
// report unreadable. Everything from the first trend (NOSIG, BECMG, TEMPO, INTER) or RMK on is
// passed over, and so is everything after the pressure group (recent weather, wind shear, sea,
// runway state). Throws ReportError for a report it cannot read, and for a NIL report.
Report DecodeMetar(std::string_view line);

// Decodes every line of `text` (LF or CR LF). Empty lines and lines holding only a date and time
// (`2026/12/13 12:50`, as cycle files put before each report) are passed over; a line that cannot
// be read goes to left_out with its line number and reason. Bytes of any value are taken as they
// come: a line with a NUL, a control character or a byte outside printable ASCII is left out and
// never stops the others.
ReportSet ReadMetarText(std::string_view text);

// How far behind the newest report another may be and still count.
inline constexpr int kCurrentWindowMinutes = 3 * 60;

// Keeps the newest report of each station (of two with the same time, the later in the set), then
// leaves out every report more than kCurrentWindowMinutes older than the newest of the set. The
// reports dropped go to left_out with the reason. Times come from observed_unix where the reports
// have it, else from day, hour and minute. A set whose days lie more than 15 apart spans a month's
// end: the days within 15 of the latest are then in the month before. With Unix times in the set,
// a report without one is placed on the real calendar nearest the newest of them (in its month,
// the one before or the one after, but never more than 15 days after it); without any, the month
// before is taken to end on the latest day seen in it (at least the 28th), the nearest it can be.
void KeepCurrent(ReportSet& set);

// Every report's time in minutes on one line, as KeepCurrent orders them, so that a month's end
// is crossed in order: minutes since 1970 where the reports have Unix times, else counted from an
// arbitrary start.
std::vector<std::int64_t> Timeline(const std::vector<Report>& reports);

}  // namespace nimbrel::weather
