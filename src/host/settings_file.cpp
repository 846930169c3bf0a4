#include "host/settings_file.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/file_system.h"
#include "host/text_codec.h"
#include "theme/file_error.h"
#include "theme/round_half_even.h"

namespace nimbrel {

namespace {

constexpr int kLineCount = 14;
constexpr std::string_view kDrawnThumbnail = "drawn";

std::string NumberForm(std::int32_t value) {
    // Built in place: GCC 12's -O3 warns (-Wrestrict) about the prepended copy.
    std::string text = std::to_string(value);
    if (value >= 0) text.insert(text.begin(), ' ');
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// For digits whose value lies beyond a double: true when they are too small rather than too
// large. The power of ten of the first nonzero digit plus the exponent tells which.
bool IsTooSmall(std::string_view mantissa, std::string_view exponent) {
    long long power = 0;
    const std::size_t point = mantissa.find('.');
    const std::size_t whole_digits = point == std::string_view::npos ? mantissa.size() : point;
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) return true;  // zero, however written
    power = first < whole_digits ? static_cast<long long>(whole_digits - first)
                                 : -static_cast<long long>(first - whole_digits - 1);
    long long exponent_value = 0;
    bool negative = false;
    for (const char c : exponent) {
        if (c == '-') negative = true;
        // Far beyond any double already; stopping here keeps the sum from overflowing.
        if (IsDigit(c) && exponent_value < 1'000'000'000'000LL) {
            exponent_value = exponent_value * 10 + (c - '0');
        }
    }
    return power + (negative ? -exponent_value : exponent_value) < 0;
}

// The number at the start of a line after its spaces: sign, digits, a point with digits, an
// exponent, the longest that is there. The point is the decimal separator whatever the locale.
// 0 when the line holds no number there; nothing when the number lies beyond a double.
std::optional<double> LeadingNumber(std::string_view line) {
    std::size_t pos = line.find_first_not_of(' ');
    if (pos == std::string_view::npos) return 0.0;
    const bool negative = line[pos] == '-';
    if (line[pos] == '-' || line[pos] == '+') ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && IsDigit(line[pos])) ++pos;
    if (pos == start) return 0.0;
    if (pos + 1 < line.size() && line[pos] == '.' && IsDigit(line[pos + 1])) {
        pos += 2;
        while (pos < line.size() && IsDigit(line[pos])) ++pos;
    }
    const std::size_t mantissa_end = pos;
    if (pos < line.size() && (line[pos] == 'e' || line[pos] == 'E')) {
        std::size_t digits = pos + 1;
        if (digits < line.size() && (line[digits] == '+' || line[digits] == '-')) ++digits;
        if (digits < line.size() && IsDigit(line[digits])) {
            pos = digits;
            while (pos < line.size() && IsDigit(line[pos])) ++pos;
        }
    }

    const std::string_view text = line.substr(start, pos - start);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        const std::string_view mantissa = line.substr(start, mantissa_end - start);
        const std::string_view exponent = line.substr(mantissa_end, pos - mantissa_end);
        if (!IsTooSmall(mantissa, exponent)) return std::nullopt;
        value = 0.0;
    }
    return negative ? -value : value;
}

// The number rounded with ties to even, when it fits `Int`.
template <typename Int>
std::optional<Int> RoundedTo(double value) {
    const double rounded = RoundHalfEven(value);
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::nullopt;
    }
    return static_cast<Int>(rounded);
}

template <typename Int>
std::optional<Int> LineNumber(std::string_view line) {
    const std::optional<double> number = LeadingNumber(line);
    return number ? RoundedTo<Int>(*number) : std::nullopt;
}

constexpr std::string_view kEnded = "file ends before this line";
constexpr std::string_view kOutOfRange = "number out of range";

// Reads one number line for each control, counting the lines; what went wrong at the first line
// that fails.
template <typename Int, std::size_t N>
std::optional<std::string_view> ReadNumbers(LineReader& lines, int& line_number,
                                            const std::array<Int*, N>& controls) {
    for (Int* control : controls) {
        ++line_number;
        const std::optional<std::string_view> line = lines.Next();
        if (!line) return kEnded;
        const std::optional<Int> value = LineNumber<Int>(*line);
        if (!value) return kOutOfRange;
        *control = *value;
    }
    return std::nullopt;
}

}  // namespace

void SaveSettings(const std::string& path, const ThemeSettings& settings, Thumbnail thumbnail) {
    ThemeSettings values = settings;
    std::string text;
    for (const std::int32_t* slider : Sliders(values)) text += NumberForm(*slider) + "\r\n";
    for (const std::int16_t* check : Checks(values)) text += NumberForm(*check) + "\r\n";
    for (const std::string* box : {&values.file_name, &values.title, &values.description}) {
        text += Utf8ToWindows1252(*box) + "\r\n";
    }
    if (thumbnail == Thumbnail::Drawn) text += std::string(kDrawnThumbnail) + "\r\n";
    WriteFileReplacing(path, text, "cannot write settings file");
}

std::optional<std::string> LoadSettings(const std::string& path, ThemeSettings& settings,
                                        Thumbnail* thumbnail) {
    if (!FileExists(path)) return std::nullopt;
    std::string bytes;
    try {
        bytes = ReadFileBytes(path, "cannot read settings file");
    } catch (const FileError& error) {
        return "settings file \"" + path + "\": " + error.reason() + "; settings not loaded";
    }

    LineReader lines(bytes);
    int line_number = 0;
    std::optional<std::string_view> problem = ReadNumbers(lines, line_number, Sliders(settings));
    if (!problem) problem = ReadNumbers(lines, line_number, Checks(settings));
    for (std::string* box : {&settings.file_name, &settings.title, &settings.description}) {
        if (problem) break;
        ++line_number;
        const std::optional<std::string_view> line = lines.Next();
        if (line) {
            *box = Windows1252ToUtf8(*line);
        } else {
            problem = kEnded;
        }
    }
    if (!problem) {
        if (thumbnail) {
            *thumbnail = lines.Next() == kDrawnThumbnail ? Thumbnail::Drawn : Thumbnail::Template;
        }
        return std::nullopt;
    }

    const std::string number = std::to_string(line_number);
    const std::string skipped = line_number == kLineCount
                                    ? "line " + number
                                    : "lines " + number + " to " + std::to_string(kLineCount);
    return "settings file \"" + path + "\", line " + number + ": " + std::string(*problem) + "; " +
           skipped + " not loaded";
}

}  // namespace nimbrel
