/*
 * Loads the station table. ReadStationTable checks that the path is an ordinary file, reads all
 * its bytes and hands them to StationTable::Parse, which splits lines, lets ParseLine check each
 * one, rejects codes listed twice and sorts the stations by code. Find relies on that sort for its
 * binary search, so stations_ must stay sorted with upper-case, unique codes. Every failure, of
 * the file or of one line, becomes a StationTableError carrying that line's number, or 0 for the
 * file as a whole. ParsePlace reuses the same degree parsing for coordinates given as text.
 */
#include "weather/station_table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace nimbrel::weather {

namespace {

// Both IsStationCode and Find compare against this length before looking at any character.
constexpr std::size_t kCodeLength = 4;
constexpr const char* kReadOperation = "cannot read station table";

// Building the path from a u8string takes the bytes as UTF-8 on every platform, not in the
// system's narrow encoding.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Only ASCII letters change; bytes of UTF-8 text and digits pass through.
constexpr char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool IsCodeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The whole of `text` as a number from -limit to limit; nothing for anything else.
std::optional<double> ParseDegrees(std::string_view text, double limit) {
    // from_chars accepts no leading "+" and no spaces, so "+5" and " 5" fail here; ParsePlace
    // strips both first.
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // A number followed by anything, such as "50.1x", fails on the end check.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    // Written so that NaN fails too.
    if (!(value >= -limit && value <= limit)) return std::nullopt;
    return value;
}

// Text that shows as it is: well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond
// U+10FFFF) without control characters.
bool IsShowableUtf8(std::string_view text) {
    // Each pass reads one whole code point and moves `i` past all its bytes.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Tabs, line ends and DEL count as control characters too.
        if (lead < 0x20 || lead == 0x7F) return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code_point = 0;
        // Lead bytes 0xC0 and 0xC1 would only start overlong forms, so the two-byte range begins
        // at 0xC2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code_point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code_point = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code_point = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text fails; i is below size, so the subtraction
        // cannot wrap.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // Every following byte must be a continuation byte, 10xxxxxx.
            if ((next & 0xC0u) != 0x80u) return false;
            code_point = (code_point << 6) | (next & 0x3Fu);
        }
        // The smallest value each length may carry; a three-byte form of a value below 0x800 is
        // overlong and refused.
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code_point < smallest || code_point > 0x10FFFF ||
            (code_point >= 0xD800 && code_point <= 0xDFFF)) {
            return false;
        }
        // C1 control characters.
        if (code_point >= 0x80 && code_point <= 0x9F) return false;
        i += length;
    }
    return true;
}

// The station on one line of the table, or the reason the line is damaged.
struct LineResult {
    // Set when the line is sound; `problem` then stays null.
    std::optional<Station> station;
    // Points to a fixed message, never to text owned by the line.
    const char* problem = nullptr;
};

LineResult ParseLine(std::string_view line) {
    // The split needs no allocation: each field is a view into the line.
    std::string_view fields[4];
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        // Checked before storing, so a fifth field is refused: "A\tB\tC\tD\tE" stops once four
        // fields are held and another tab was found.
        if (count == std::size(fields)) return {std::nullopt, "more than four fields"};
        // The last field runs to the end of the line, since npos as a length takes all the rest.
        fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (count != std::size(fields)) {
        return {std::nullopt, "not four fields (code, latitude, longitude, name) apart by tabs"};
    }

    Station station;
    station.code = fields[0];
    // Checked before upper-casing; IsStationCode accepts either letter case.
    if (!IsStationCode(station.code)) {
        return {std::nullopt, "the code is not four letters or digits"};
    }
    // Codes are kept in upper case, so "eddf" and "EDDF" meet as one code in Parse's duplicate
    // check and in Find.
    std::ranges::transform(station.code, station.code.begin(), UpperAscii);
    const std::optional<double> latitude = ParseDegrees(fields[1], 90);
    if (!latitude) return {std::nullopt, "the latitude is not a number from -90 to 90"};
    const std::optional<double> longitude = ParseDegrees(fields[2], 180);
    if (!longitude) return {std::nullopt, "the longitude is not a number from -180 to 180"};
    station.latitude = *latitude;
    station.longitude = *longitude;
    // A name may hold spaces but no tab, since a tab would have made a fifth field.
    if (fields[3].empty()) return {std::nullopt, "the name is empty"};
    if (!IsShowableUtf8(fields[3])) {
        return {std::nullopt, "the name is not UTF-8 text without control characters"};
    }
    // The name is copied out of the view, so the table outlives the text it was parsed from.
    station.name = fields[3];
    return {std::move(station), nullptr};
}

}  // namespace

StationTableError::StationTableError(const std::string& path, std::size_t line,
                                     const std::string& reason)
    : FileError(kReadOperation, path,
                line == 0 ? reason : "line " + std::to_string(line) + ": " + reason),
      line_(line) {}

StationTable StationTable::Parse(std::string_view text, const std::string& path) {
    StationTable table;
    // The line each code was first met on, to name both lines of a code listed twice.
    std::map<std::string, std::size_t, std::less<>> first_lines;
    std::size_t number = 0;
    while (!text.empty()) {
        // Every line is counted, comments and empty ones too, so numbers match the file's lines.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs no line end: npos removes the whole rest. A final "\n" leaves
        // nothing, so no extra empty line is counted.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Reading binary keeps CR bytes, so CR LF line ends are trimmed here.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        LineResult result = ParseLine(line);
        if (!result.station) throw StationTableError(path, number, result.problem);
        // Keyed by the upper-cased code; a repeat keeps the first line number for the message.
        const auto [first, added] = first_lines.emplace(result.station->code, number);
        if (!added) {
            throw StationTableError(path, number,
                                    "station " + first->first + " is listed on line " +
                                        std::to_string(first->second) + " already");
        }
        table.stations_.push_back(std::move(*result.station));
    }
    // Find's lower_bound needs this order by code.
    std::ranges::sort(table.stations_, {}, &Station::code);
    return table;
}

bool IsStationCode(std::string_view code) {
    // Each character is upper-cased first, so lower-case letters pass.
    return code.size() == kCodeLength &&
           std::ranges::all_of(code, [](char c) { return IsCodeCharacter(UpperAscii(c)); });
}

const Station* StationTable::Find(std::string_view code) const {
    // A code of the wrong length cannot match and is refused before any copy is made.
    if (code.size() != kCodeLength) return nullptr;
    std::string upper(code);
    std::ranges::transform(upper, upper.begin(), UpperAscii);
    const auto found = std::ranges::lower_bound(stations_, upper, {}, &Station::code);
    // lower_bound gives the first code not less than `upper`; the equality check rules out a
    // neighbouring code.
    if (found == stations_.end() || found->code != upper) return nullptr;
    return &*found;
}

StationTable ReadStationTable(const std::string& path) {
    // errno is read at once, before anything else can change it; the fallback covers a failure
    // that set no errno.
    const auto fail = [&](const char* fallback) {
        const int error = errno;
        throw StationTableError(path, 0, error != 0 ? std::strerror(error) : fallback);
    };
    // A folder opens as a file on some systems, and fails with another reason on others; a FIFO
    // or a device would block the reading or never end it. Neither is opened.
    std::error_code status_error;
    // The error_code form does not throw: a missing path gives a status that is neither folder nor
    // file and is left for the open below to report.
    const std::filesystem::file_status status = std::filesystem::status(PathOf(path), status_error);
    if (std::filesystem::is_directory(status)) {
        throw StationTableError(path, 0, std::strerror(EISDIR));
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw StationTableError(path, 0, "not an ordinary file");
    }
    // Cleared so a stale errno from earlier calls is not reported as this failure's reason.
    errno = 0;
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) fail("cannot open the file");
    std::ostringstream bytes;
    errno = 0;
    // Copies every byte of the file; bad() catches a read that failed part-way.
    bytes << in.rdbuf();
    if (in.bad()) fail("the file could not be read");
    // view() points into `bytes`, which lives until Parse has copied everything it keeps.
    return StationTable::Parse(bytes.view(), path);
}

std::string StationTablePath(const std::string& program_folder) {
    // The platform's separator joins folder and name; the result goes back to UTF-8 bytes.
    const std::u8string path = (PathOf(program_folder) / kStationTableName).u8string();
    return std::string(path.begin(), path.end());
}

std::optional<Place> ParsePlace(std::string_view text) {
    const std::size_t comma = text.find(',');
    // Only the first comma splits, so "50,8,1" leaves "8,1" as the longitude, which then fails.
    if (comma == std::string_view::npos) return std::nullopt;
    const auto number = [](std::string_view part, double limit) -> std::optional<double> {
        const std::size_t first = part.find_first_not_of(' ');
        // A part of spaces only, or an empty one, is no number.
        if (first == std::string_view::npos) return std::nullopt;
        part = part.substr(first, part.find_last_not_of(' ') - first + 1);
        // One "+" is dropped for from_chars, but not before "-", so "+-5" stays and fails; a lone
        // "+" fails too.
        if (part.size() > 1 && part.front() == '+' && part[1] != '-') part.remove_prefix(1);
        return ParseDegrees(part, limit);
    };
    const std::optional<double> latitude = number(text.substr(0, comma), 90);
    const std::optional<double> longitude = number(text.substr(comma + 1), 180);
    if (!latitude || !longitude) return std::nullopt;
    return Place{*latitude, *longitude};
}

}  // namespace nimbrel::weather
