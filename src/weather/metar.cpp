/*
 * Decodes METAR and SPECI text into Report values and then keeps only the current ones.
 * DecodeMetar trims a line, rejects stray bytes and splits the line into blank-separated groups.
 * ReadHead then takes the station and time. After that, each group goes through a fixed chain of
 * readers, and an Order object checks that the groups follow the standard sequence. Reading stops
 * at a trend, a remark or the pressure group. ReadMetarText runs DecodeMetar on each line and
 * turns every ReportError into a left_out entry. KeepCurrent places the reports on one minute
 * scale through Timeline, keeps the newest report of each station, and drops any report that is
 * superseded or too far behind the newest.
 */
#include "weather/metar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "theme/round_half_even.h"

namespace nimbrel::weather {
namespace {

constexpr double kMetresPerMile = 1609.344;
constexpr double kHectopascalsPerInch = 33.8639;
// Used by ToKnots; 10 MPS is 36000 m an hour, which divided by this gives 19.44, rounded to 19 kt.
constexpr double kMetresPerNauticalMile = 1852.0;
// A month's end lies between two days of a set when they are further apart than this.
constexpr int kHalfMonthDays = 15;

// Every decoding error is raised through here as a ReportError, which ReadMetarText catches to
// move the line to left_out instead of stopping.
[[noreturn]] void Fail(std::string reason) {
    throw ReportError(std::move(reason));
}

std::string Quoted(std::string_view group) {
    return "'" + std::string(group) + "'";
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

// False on an empty view, so a substr taken past the end of a short group fails the test instead
// of passing it.
bool Digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}
bool Slashes(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c == '/'; });
}

// The value of a run of digits; every caller has bounded its length to fit an int.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Counting CR as blank lets a CR LF line ending be trimmed away and never form a group of its own.
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

// The views point into `line`, so they stay valid only while the caller's text does; DecodeMetar
// copies what it keeps into strings.
std::vector<std::string_view> Groups(std::string_view line) {
    std::vector<std::string_view> groups;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && Blank(line[at])) ++at;
        std::size_t end = at;
        while (end < line.size() && !Blank(line[end])) ++end;
        if (end > at) groups.push_back(line.substr(at, end - at));
        at = end;
    }
    return groups;
}

// Rebuilds the ddhhmmZ form for messages, e.g. day 5, 09:30 gives "050930Z".
std::string TimeGroup(int day, int hour, int minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02dZ", day, hour, minute);
    return text;
}

// --- Wind ------------------------------------------------------------------------------------

struct Wind {
    std::optional<int> direction, speed_kt, gust_kt;
};

// KMH multiplies by 1000 and MPS by 3600 to get metres an hour; 37 KMH gives 37000 / 1852 = 19.98,
// which rounds to 20 kt.
int ToKnots(int speed, std::string_view unit) {
    if (unit == "KT") return speed;
    const double metres_per_hour = unit == "MPS" ? speed * 3600.0 : speed * 1000.0;
    return static_cast<int>(RoundHalfEven(metres_per_hour / kMetresPerNauticalMile));
}

// A speed of two or three digits, perhaps "more than" (P), or `//` for missing; consumed from
// the front of `rest`. False when the front holds no speed.
bool TakeSpeed(std::string_view& rest, std::optional<int>& speed) {
    // A missing speed still counts as read, so `/////KT` is a wind group whose speed stays
    // nullopt.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        speed.reset();
        return true;
    }
    // The "more than" mark is dropped, and the digits after it are read as they stand.
    if (rest.starts_with('P')) rest.remove_prefix(1);
    std::size_t length = 0;
    while (length < rest.size() && length < 3 && IsDigit(rest[length])) ++length;
    // At most three digits are taken, so a fourth digit is left in `rest` and makes the caller
    // reject the group; one digit alone is no speed.
    if (length < 2) return false;
    speed = Number(rest.substr(0, length));
    rest.remove_prefix(length);
    return true;
}

// `dddff(f)(Gff(f))KT`, MPS or KMH, `VRB` or `///` for the direction. nullopt when the group is
// no wind group at all; throws when it has a wind's unit and no wind's shape.
std::optional<Wind> ReadWind(std::string_view group) {
    std::string_view unit;
    for (const std::string_view candidate : {"KT", "MPS", "KMH"}) {
        if (group.ends_with(candidate)) unit = candidate;
    }
    // The shortest wind group is three direction characters, two speed digits and the unit;
    // anything shorter falls through to the other readers.
    if (unit.empty() || group.size() < unit.size() + 5) return std::nullopt;
    std::string_view rest = group.substr(0, group.size() - unit.size());
    const std::string_view direction = rest.substr(0, 3);
    // Returning nullopt here, not throwing, lets a group that merely ends in KT or MPS be tried as
    // some other kind of group.
    if (direction != "VRB" && direction != "///" && !Digits(direction)) return std::nullopt;
    rest.remove_prefix(3);

    Wind wind;
    // Once the direction and unit match, the group is taken as a wind, so any other malformed
    // remainder throws.
    const auto bad = [&] { Fail("unreadable wind group " + Quoted(group)); };
    if (!TakeSpeed(rest, wind.speed_kt)) bad();
    if (rest.starts_with('G')) {
        rest.remove_prefix(1);
        if (!TakeSpeed(rest, wind.gust_kt)) bad();
    }
    if (!rest.empty()) bad();
    // Conversion comes after parsing, so a `//` speed stays nullopt and is never converted.
    if (wind.speed_kt) wind.speed_kt = ToKnots(*wind.speed_kt, unit);
    if (wind.gust_kt) wind.gust_kt = ToKnots(*wind.gust_kt, unit);
    if (Digits(direction)) {
        const int degrees = Number(direction);
        if (degrees > 360)
            Fail("wind from " + std::string(direction) + " degrees in " + Quoted(group));
        // Only direction 000 with speed 0 is calm: `00000KT` leaves the direction nullopt, while
        // `00005KT` keeps 0 and `000//KT` keeps 0 because a nullopt speed does not equal 0.
        const bool calm = degrees == 0 && wind.speed_kt == 0;
        if (!calm) wind.direction = degrees;
    }
    return wind;
}

// `180V240`-shaped groups are only placed in the order; their values are not stored.
bool IsVariableDirection(std::string_view group) {
    return group.size() == 7 && Digits(group.substr(0, 3)) && group[3] == 'V' &&
           Digits(group.substr(4));
}

// --- Visibility ------------------------------------------------------------------------------

bool IsCompassPoint(std::string_view s) {
    for (const std::string_view point : {"N", "NE", "E", "SE", "S", "SW", "W", "NW"}) {
        if (s == point) return true;
    }
    return false;
}

// `d/d` or `dd/dd` (the denominator not zero), as a number of miles.
std::optional<double> Fraction(std::string_view s) {
    const std::size_t slash = s.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view top = s.substr(0, slash), bottom = s.substr(slash + 1);
    if (!Digits(top) || !Digits(bottom) || top.size() > 2 || bottom.size() > 2) return std::nullopt;
    if (Number(bottom) == 0) return std::nullopt;
    return static_cast<double>(Number(top)) / Number(bottom);
}

struct Miles {
    double miles = 0;
    char bound = 0;  // 'M' under, 'P' more than, 0 exact
};

// `10SM`, `1/2SM`, `M1/4SM`, `P6SM` (nullopt for `////SM`). Throws for an SM group of another
// shape.
std::optional<Miles> ReadMiles(std::string_view group) {
    // The caller has checked the `SM` suffix, so the two characters removed here are always that
    // unit.
    std::string_view body = group.substr(0, group.size() - 2);
    Miles miles;
    if (body.starts_with('M') || body.starts_with('P')) {
        miles.bound = body.front();
        body.remove_prefix(1);
    }
    // Only a bare run of slashes is missing; a bound before slashes reaches the Fraction test,
    // finds nothing before the slash and throws below.
    if (Slashes(body) && miles.bound == 0) return std::nullopt;
    if (Digits(body) && body.size() <= 3) {
        miles.miles = Number(body);
    } else if (const auto fraction = Fraction(body)) {
        miles.miles = *fraction;
    } else {
        Fail("unreadable visibility " + Quoted(group));
    }
    return miles;
}

// --- Present weather -------------------------------------------------------------------------

constexpr std::array<std::string_view, 8> kDescriptors = {"MI", "BC", "PR", "DR",
                                                          "BL", "SH", "TS", "FZ"};
constexpr std::array<std::string_view, 8> kPrecipitation = {"RA", "DZ", "SN", "SG",
                                                            "PL", "GR", "GS", "UP"};
constexpr std::array<std::string_view, 13> kOtherPhenomena = {
    "IC", "BR", "FG", "FU", "VA", "DU", "SA", "HZ", "PO", "SQ", "FC", "SS", "DS"};

template <std::size_t N>
bool OneOf(std::string_view code, const std::array<std::string_view, N>& codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

struct WeatherGroup {
    bool thunder = false;
    bool precipitation = false;
};

// Intensity or proximity, at most one descriptor, then phenomena (none only after TS or SH, as in
// `TS` and `VCSH`). nullopt when the group is not of that shape.
std::optional<WeatherGroup> ReadWeather(std::string_view group) {
    std::string_view rest = group;
    // Intensity is dropped because neither flag depends on it.
    if (rest.starts_with('-') || rest.starts_with('+')) rest.remove_prefix(1);
    const bool vicinity = rest.starts_with("VC");
    if (vicinity) rest.remove_prefix(2);
    // Phenomena and descriptors are two-letter codes, so an odd length such as `BKN` cannot be
    // weather.
    if (rest.empty() || rest.size() % 2 != 0) return std::nullopt;

    std::string_view descriptor;
    // Only one descriptor is taken, so a second one is then read as a phenomenon, matches neither
    // table and rejects the group.
    if (OneOf(rest.substr(0, 2), kDescriptors)) {
        descriptor = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    // `TS` and `VCSH` stand alone, but a descriptor such as `FZ` with nothing after it is no
    // weather group.
    if (rest.empty() && descriptor != "TS" && descriptor != "SH") return std::nullopt;
    bool falling = false;
    for (; !rest.empty(); rest.remove_prefix(2)) {
        const std::string_view code = rest.substr(0, 2);
        if (OneOf(code, kPrecipitation)) {
            falling = true;
        } else if (!OneOf(code, kOtherPhenomena)) {
            return std::nullopt;
        }
    }
    // Drifting and blowing snow or sand is lifted from the ground, not falling.
    const bool lifted = descriptor == "DR" || descriptor == "BL";
    // `VCTS` still sets thunder because VC is removed before the descriptor; `-SHRA` sets
    // precipitation, while `VCSHRA` and `BLSN` do not.
    return WeatherGroup{descriptor == "TS", falling && !vicinity && !lifted};
}

// --- Clouds ----------------------------------------------------------------------------------

std::optional<Cover> CoverOf(std::string_view code) {
    if (code == "FEW") return Cover::Few;
    if (code == "SCT") return Cover::Scattered;
    if (code == "BKN") return Cover::Broken;
    if (code == "OVC") return Cover::Overcast;
    if (code == "///") return Cover::Unknown;
    return std::nullopt;
}

// `FEW015`, `SCT030CB`, `BKN///`, `OVC012///`, `//////CB`, `VV002`, `VV///`.
std::optional<CloudLayer> ReadCloudLayer(std::string_view group) {
    CloudLayer layer;
    std::string_view height;
    // `VV` takes exactly three height characters and no cloud type.
    if (group.size() == 5 && group.starts_with("VV")) {
        layer.cover = Cover::Obscured;
        height = group.substr(2);
    } else if (group.size() >= 6) {
        const auto cover = CoverOf(group.substr(0, 3));
        if (!cover) return std::nullopt;
        layer.cover = *cover;
        // The height is always the three characters after the cover, and whatever follows them
        // must be a known type, `///` or nothing.
        height = group.substr(3, 3);
        const std::string_view type = group.substr(6);
        if (type == "CB") {
            layer.convection = Convection::Cumulonimbus;
        } else if (type == "TCU") {
            layer.convection = Convection::ToweringCumulus;
        } else if (!type.empty() && type != "///") {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    if (Digits(height)) {
        // `SCT030` gives 3000 ft; a `///` height leaves base_ft nullopt but keeps the layer.
        layer.base_ft = Number(height) * 100;
    } else if (height != "///") {
        return std::nullopt;
    }
    return layer;
}

bool IsNoCloud(std::string_view group) {
    return group == "SKC" || group == "CLR" || group == "NSC" || group == "NCD";
}

// --- Temperature and pressure ----------------------------------------------------------------

// `M05`, `12`, or empty or `//` for missing; false for anything else.
bool ReadDegrees(std::string_view s, std::optional<int>& degrees) {
    // Missing values leave `degrees` untouched, so the caller's nullopt stays; `M05` becomes -5.
    if (s.empty() || s == "//") return true;
    const bool minus = s.starts_with('M');
    if (minus) s.remove_prefix(1);
    if (s.size() != 2 || !Digits(s)) return false;
    degrees = minus ? -Number(s) : Number(s);
    return true;
}

bool ReadTemperatures(std::string_view group, Report& report) {
    const std::size_t slash = group.find('/');
    // A leading slash is refused, so `/12` is no temperature group, while `12/` reads with a
    // missing dew point.
    if (slash == std::string_view::npos || slash == 0) return false;
    std::optional<int> temperature, dew_point;
    if (!ReadDegrees(group.substr(0, slash), temperature) ||
        !ReadDegrees(group.substr(slash + 1), dew_point)) {
        return false;
    }
    // Both values are written only after both parse, because a failed attempt must leave the
    // report unchanged for the readers tried after this one.
    report.temperature_c = temperature;
    report.dew_point_c = dew_point;
    return true;
}

bool ReadPressure(std::string_view group, Report& report) {
    if (group.size() != 5 || (group[0] != 'Q' && group[0] != 'A')) return false;
    const std::string_view value = group.substr(1);
    // `Q////` is still accepted as the pressure group, without a value, so it still ends the loop.
    if (Slashes(value)) return true;
    if (!Digits(value)) return false;
    // `A2992` gives 29.92 × 33.8639 = 1013.21 hPa, and `Q1012` gives 1012.
    report.qnh_hpa = group[0] == 'Q' ? Number(value) : Number(value) / 100.0 * kHectopascalsPerInch;
    return true;
}

// --- Groups passed over ----------------------------------------------------------------------

bool IsTrendOrRemark(std::string_view group) {
    return group == "NOSIG" || group == "BECMG" || group == "TEMPO" || group == "INTER" ||
           group == "RMK";
}

// Runway visual range (`R32L/0650N`) or a runway's state (`R24L/290050`, `R88/CLRD70`).
bool IsRunwayGroup(std::string_view group) {
    // Needs `R`, two digits, an optional L, C or R and then a slash, so `R32L/0650N` matches while
    // `R32L` alone does not.
    if (group.size() < 5 || group[0] != 'R' || !Digits(group.substr(1, 2))) return false;
    std::size_t at = 3;
    if (group[at] == 'L' || group[at] == 'C' || group[at] == 'R') ++at;
    return at < group.size() && group[at] == '/';
}

// Names only, as in `R24` or `R24L`; these are the words a `WS` group may take after it.
bool IsRunwayName(std::string_view group) {
    if (group.size() < 3 || group[0] != 'R' || !Digits(group.substr(1, 2))) return false;
    return group.size() == 3 ||
           (group.size() == 4 && (group[3] == 'L' || group[3] == 'C' || group[3] == 'R'));
}

// The sea's temperature with its state or wave height: `W15/S4`, `W12/H7`.
bool IsSeaGroup(std::string_view group) {
    const std::size_t slash = group.find('/');
    if (group.size() < 5 || group[0] != 'W' || slash == std::string_view::npos) return false;
    std::optional<int> degrees;
    const std::string_view sea = group.substr(slash + 1);
    // `W15/S4` passes because `15` reads as degrees and `S4` is a letter followed by digits; `W//`
    // in place of the degrees also passes.
    return ReadDegrees(group.substr(1, slash - 1), degrees) && sea.size() >= 2 &&
           (sea[0] == 'S' || sea[0] == 'H') && (Digits(sea.substr(1)) || Slashes(sea.substr(1)));
}

// --- The report ------------------------------------------------------------------------------

// Where a group stands in a report; groups come in this order, most of them once.
enum class Stage {
    // Order compares stages with <, so the order of these names is the order the report must
    // follow.
    Head,
    Wind,
    VariableDirection,
    Visibility,
    Runway,
    Weather,
    Clouds,
    Temperature,
    Pressure,
    Supplementary,
};

// Keeps the groups of a report in order: each stands at or after the stage of the one before it,
// and only the groups that may repeat share a stage.
class Order {
  public:
    // Head is the starting stage, so the first group of any kind is accepted; a second wind group,
    // or a cloud layer after the temperature, throws.
    void Place(Stage stage, bool repeats, std::string_view group) {
        if (stage < stage_ || (stage == stage_ && !repeats)) {
            Fail("group " + Quoted(group) + " out of its place");
        }
        stage_ = stage;
    }
    Stage stage() const { return stage_; }

  private:
    Stage stage_ = Stage::Head;
};

bool IsStation(std::string_view group) {
    return group.size() == 4 && IsUpper(group[0]) &&
           std::all_of(group.begin(), group.end(), [](char c) { return IsUpper(c) || IsDigit(c); });
}

// Advances `at` past the head so the main loop starts at the first body group; a leading METAR or
// SPECI and a COR are each skipped at most once.
void ReadHead(const std::vector<std::string_view>& groups, std::size_t& at, Report& report) {
    if (at < groups.size() && (groups[at] == "METAR" || groups[at] == "SPECI")) ++at;
    if (at < groups.size() && groups[at] == "COR") ++at;
    if (at >= groups.size()) Fail("no station");
    if (!IsStation(groups[at])) Fail("no station: " + Quoted(groups[at]) + " names none");
    report.station = groups[at++];

    if (at >= groups.size()) Fail("no observation time");
    const std::string_view time = groups[at];
    if (time.size() != 7 || time[6] != 'Z' || !Digits(time.substr(0, 6))) {
        Fail("no observation time: " + Quoted(time) + " is not ddhhmmZ");
    }
    report.day = Number(time.substr(0, 2));
    report.hour = Number(time.substr(2, 2));
    report.minute = Number(time.substr(4, 2));
    // Day 31 passes whatever the month; Timeline and NearestTo later skip months that lack the
    // day.
    if (report.day < 1 || report.day > 31 || report.hour > 23 || report.minute > 59) {
        Fail("no such observation time: " + Quoted(time));
    }
    ++at;
    // Any number of AUTO and COR groups may follow, in either order.
    if (at < groups.size() && groups[at] == "NIL") Fail("a NIL report: no observation");
    while (at < groups.size() && (groups[at] == "AUTO" || groups[at] == "COR")) ++at;
}

// An `M` bound never sets the flag, so `M1/4SM` gives 402.336 m and false, while `6SM` and `P6SM`
// both set it.
void ApplyMiles(const Miles& miles, Report& report) {
    report.visibility_m = miles.miles * kMetresPerMile;
    report.visibility_10km_or_more = miles.bound == 'P' || (miles.bound == 0 && miles.miles >= 6);
}

}  // namespace

Report DecodeMetar(std::string_view line) {
    // Trailing `=` and blanks are removed repeatedly, so `Q1012 =` ends at `Q1012`.
    line = Trim(line);
    while (!line.empty() && (line.back() == '=' || Blank(line.back()))) line.remove_suffix(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // Tab is the only control byte allowed; CR inside the line is refused. The column is
        // 1-based and counted after trimming.
        if ((byte < 0x20 && byte != '\t') || byte >= 0x7F) {
            char text[8];
            std::snprintf(text, sizeof text, "0x%02X", byte);
            Fail("a byte no report holds (" + std::string(text) + ") at column " +
                 std::to_string(i + 1));
        }
    }

    Report report;
    // The report keeps its own copy of the text, because the groups only view the caller's buffer.
    report.text = std::string(line);
    const std::vector<std::string_view> groups = Groups(line);
    std::size_t at = 0;
    ReadHead(groups, at, report);

    Order order;
    for (; at < groups.size(); ++at) {
        const std::string_view group = groups[at];
        if (IsTrendOrRemark(group)) break;
        // Skipped before any reader runs, so a group of slashes claims no stage and does not block
        // the group that would have stood there.
        if (Slashes(group)) continue;  // a group the station could not give, whichever it is

        // Wind is tried first, and only a group ending in KT, MPS or KMH can match it.
        if (const auto wind = ReadWind(group)) {
            order.Place(Stage::Wind, false, group);
            report.wind_direction = wind->direction;
            report.wind_speed_kt = wind->speed_kt;
            report.gust_kt = wind->gust_kt;
        } else if (IsVariableDirection(group)) {
            order.Place(Stage::VariableDirection, false, group);
        } else if (group == "CAVOK") {
            order.Place(Stage::Visibility, false, group);
            report.cavok = true;
            report.visibility_m = 10000;
            report.visibility_10km_or_more = true;
        } else if (group.size() >= 4 && Digits(group.substr(0, 4)) &&
                   (group.size() == 4 || group.substr(4) == "NDV")) {
            order.Place(Stage::Visibility, false, group);
            const int metres = Number(group.substr(0, 4));
            report.visibility_m = metres == 9999 ? 10000 : metres;
            report.visibility_10km_or_more = metres == 9999;
        } else if (group == "////NDV") {
            order.Place(Stage::Visibility, false, group);
        } else if (group.size() >= 5 && Digits(group.substr(0, 4)) &&
                   IsCompassPoint(group.substr(4))) {
            // The least visibility towards one side: after the prevailing one, never for it.
            order.Place(Stage::Visibility, true, group);
        } else if (group.ends_with("SM")) {
            order.Place(Stage::Visibility, false, group);
            if (const auto miles = ReadMiles(group)) ApplyMiles(*miles, report);
        } else if (Digits(group) && group.size() <= 2 && at + 1 < groups.size() &&
                   groups[at + 1].ends_with("SM") &&
                   Fraction(groups[at + 1].substr(0, groups[at + 1].size() - 2))) {
            // Whole miles and a fraction, `1 1/2SM`.
            order.Place(Stage::Visibility, false, group);
            const std::string_view fraction = groups[++at];
            ApplyMiles({Number(group) + *Fraction(fraction.substr(0, fraction.size() - 2)), 0},
                       report);
        } else if (IsRunwayGroup(group)) {
            // Runway visual range stands before the weather; a runway's state may stand anywhere.
            order.Place(order.stage() <= Stage::Runway ? Stage::Runway : Stage::Supplementary, true,
                        group);
        } else if (const auto layer = ReadCloudLayer(group)) {
            order.Place(Stage::Clouds, true, group);
            report.clouds.push_back(*layer);
        } else if (IsNoCloud(group)) {
            order.Place(Stage::Clouds, false, group);
        } else if (group.starts_with("RE") && ReadWeather(group.substr(2))) {
            order.Place(Stage::Supplementary, true, group);
        } else if (group == "WS") {
            order.Place(Stage::Supplementary, true, group);
            while (at + 1 < groups.size() && (groups[at + 1] == "ALL" || groups[at + 1] == "RWY" ||
                                              IsRunwayName(groups[at + 1]))) {
                ++at;
            }
        } else if (IsSeaGroup(group)) {
            order.Place(Stage::Supplementary, true, group);
        } else if (ReadPressure(group, report)) {
            order.Place(Stage::Pressure, false, group);
            break;  // what follows the pressure is nothing a theme shows
        } else if (ReadTemperatures(group, report)) {
            order.Place(Stage::Temperature, false, group);
        } else if (const auto weather = ReadWeather(group)) {
            // Weather groups repeat and are stored as written; the two flags only ever turn on
            // across groups.
            order.Place(Stage::Weather, true, group);
            report.weather.emplace_back(group);
            report.thunderstorm = report.thunderstorm || weather->thunder;
            report.precipitation = report.precipitation || weather->precipitation;
        } else if (group == "NSW") {
            order.Place(Stage::Weather, false, group);
        } else {
            Fail("unreadable group " + Quoted(group));
        }
    }
    return report;
}

namespace {

// A line such as `2026/12/13 12:50`.
bool IsDateLine(std::string_view line) {
    // Checks the shape only; digits are not range-checked, so `9999/99/99 99:99` also counts as a
    // date line.
    const std::vector<std::string_view> groups = Groups(line);
    if (groups.size() != 2) return false;
    const std::string_view date = groups[0], time = groups[1];
    return date.size() == 10 && Digits(date.substr(0, 4)) && date[4] == '/' &&
           Digits(date.substr(5, 2)) && date[7] == '/' && Digits(date.substr(8, 2)) &&
           time.size() == 5 && Digits(time.substr(0, 2)) && time[2] == ':' &&
           Digits(time.substr(3, 2));
}

}  // namespace

ReportSet ReadMetarText(std::string_view text) {
    ReportSet set;
    // Counts every line, including those passed over, so left_out and Report.line match the
    // numbering of the text.
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and a final newline ends the loop without
        // producing an extra empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        line = Trim(line);
        if (line.empty() || IsDateLine(line)) continue;
        try {
            Report report = DecodeMetar(line);
            report.line = number;
            set.reports.push_back(std::move(report));
        } catch (const ReportError& error) {
            // The exception's message becomes the reason; the line is stored trimmed, as
            // DecodeMetar saw it before removing `=`.
            set.left_out.push_back({number, std::string(line), error.what()});
        }
    }
    return set;
}

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (H. Hinnant's
// algorithms), in 64 bits so that no Unix time a caller gives overflows them.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Counting years from March puts a leap day at the end of a year; `(153m+2)/5` then turns a
    // March-based month m into its first day, with March giving 0.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // For 1970-01-01: year becomes 1969, era 4, year_of_era 369, day_of_year 306, and day_of_era
    // 135080; adding 4 × 146097 gives 719468, so the result is 0.
    return era * 146097 + day_of_era - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
};

// Only the year and month are returned; the caller floor-divides minutes into days first, so a
// negative time still lands on the right day.
Civil CivilMonth(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    // The computed year starts in March, so January and February belong to the next calendar year.
    return {year_of_era + era * 400 + (month <= 2), month};
}

int DaysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 1900 has 28 February days, 2000 has 29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t by) {
    // Rounds toward minus infinity for a positive `by`, e.g. -1 minute / 60 gives -1 and not 0, so
    // times before 1970 still fall in the right minute and day.
    return value / by - (value % by < 0);
}

int MinuteOfDay(const Report& report) {
    return report.hour * 60 + report.minute;
}

// The report's day and time on the calendar, in the month of `anchor` (minutes since 1970) or one
// near it: wherever it lies nearest, but never more than half a month after the anchor (a day the
// anchor's month lacks is then of an earlier month, not a later one). Two months back are tried
// as well: of two months in a row one has 31 days, so some month before the anchor's has the day.
std::int64_t NearestTo(std::int64_t anchor, const Report& report) {
    const Civil civil = CivilMonth(FloorDivide(anchor, 24 * 60));
    std::optional<std::int64_t> best;
    // Tries two months back through one month ahead. With the strict < below, a tie keeps the
    // earlier month, since the months are tried earliest first.
    for (int step = -2; step <= 1; ++step) {
        std::int64_t year = civil.year;
        int month = civil.month + step;
        if (month < 1) {
            month += 12;
            --year;
        } else if (month > 12) {
            month -= 12;
            ++year;
        }
        if (report.day > DaysInMonth(year, month)) continue;
        const std::int64_t minutes =
            DaysFromCivil(year, month, report.day) * 24 * 60 + MinuteOfDay(report);
        // With the anchor on 2 March and a report of day 30, 30 March is 28 days ahead and
        // skipped, February lacks day 30, and 30 January is chosen.
        if (minutes - anchor > std::int64_t{kHalfMonthDays} * 24 * 60) continue;
        if (!best || std::llabs(minutes - anchor) < std::llabs(*best - anchor)) best = minutes;
    }
    return best.value();
}

}  // namespace

std::vector<std::int64_t> Timeline(const std::vector<Report>& reports) {
    std::vector<std::int64_t> minutes(reports.size());
    std::optional<std::int64_t> anchor;
    for (const Report& report : reports) {
        if (report.observed_unix) {
            const std::int64_t at = FloorDivide(*report.observed_unix, 60);
            // The anchor is the latest Unix minute in the set, whatever order the reports come in.
            anchor = anchor ? std::max(*anchor, at) : at;
        }
    }
    if (anchor) {
        for (std::size_t i = 0; i < reports.size(); ++i) {
            minutes[i] = reports[i].observed_unix ? FloorDivide(*reports[i].observed_unix, 60)
                                                  : NearestTo(*anchor, reports[i]);
        }
        return minutes;
    }
    int latest_day = 0;
    for (const Report& report : reports) latest_day = std::max(latest_day, report.day);
    // Days further than half a month below the latest are of the month after it, which follows a
    // month taken to end on that latest day.
    const int month_before_length = std::max(latest_day, 28);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const int day = reports[i].day +
                        (reports[i].day < latest_day - kHalfMonthDays ? month_before_length : 0);
        // A day exactly 15 below the latest is not moved; minutes count from day 0 of the earlier
        // month.
        minutes[i] = std::int64_t{day} * 24 * 60 + MinuteOfDay(reports[i]);
    }
    return minutes;
}

namespace {

std::string Describe(const Report& report) {
    return report.station + " " + TimeGroup(report.day, report.hour, report.minute) +
           (report.line > 0 ? " (line " + std::to_string(report.line) + ")" : "");
}

}  // namespace

void KeepCurrent(ReportSet& set) {
    const std::vector<std::int64_t> minutes = Timeline(set.reports);
    const std::size_t count = set.reports.size();

    // The newest of each station; of two of the same time the later one, a correction as a rule.
    std::map<std::string, std::size_t> newest_of;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [entry, first] = newest_of.try_emplace(set.reports[i].station, i);
        // try_emplace keeps the first index; a later report of the same minute replaces it through
        // the >=.
        if (!first && minutes[i] >= minutes[entry->second]) entry->second = i;
    }
    std::optional<std::size_t> newest;
    for (const auto& [station, i] : newest_of) {
        // The map iterates stations in sorted order, so when two stations tie for the newest
        // minute, the station that sorts first is kept.
        if (!newest || minutes[i] > minutes[*newest]) newest = i;
    }

    // The reasons first: a report named in one may be moved away before its turn.
    std::vector<std::string> reasons(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Report& report = set.reports[i];
        const std::size_t station_newest = newest_of.at(report.station);
        if (station_newest != i) {
            reasons[i] = "superseded by " + Describe(set.reports[station_newest]);
        } else if (minutes[*newest] - minutes[i] > kCurrentWindowMinutes) {
            reasons[i] = "more than " + std::to_string(kCurrentWindowMinutes / 60) +
                         " hours older than the newest report, " + Describe(set.reports[*newest]);
        }
    }
    std::vector<Report> kept;
    for (std::size_t i = 0; i < count; ++i) {
        Report& report = set.reports[i];
        if (reasons[i].empty()) {
            kept.push_back(std::move(report));
        } else {
            // The reason string is moved; `reasons` is not read again afterwards.
            set.left_out.push_back({report.line, report.text, std::move(reasons[i])});
        }
    }
    set.reports = std::move(kept);
    std::stable_sort(set.left_out.begin(), set.left_out.end(),
                     [](const LeftOut& a, const LeftOut& b) { return a.line < b.line; });
}

}  // namespace nimbrel::weather
