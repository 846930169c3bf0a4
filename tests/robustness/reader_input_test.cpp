// Bad input to the readers of outside input, in process: the settings file, a Wine prefix's
// registry file, and every input the fuzzers start from or ever crashed on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/input_checks.h"
#include "fuzz/metar_checks.h"
#include "host/registry.h"
#include "host/settings_file.h"

#ifdef NIMBREL_READS_PICTURES
#include "fuzz/thumbnail_checks.h"
#endif

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Reads the whole file in binary mode, so CR, LF and NUL bytes reach the checks exactly as stored.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Truncates any earlier content, because one scratch file is rewritten for each case; a failed
// flush reports the path.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.flush()) << path;
}

class Scratch : public ::testing::Test {
  protected:
    // mkdtemp replaces the six X characters of the pattern in place, which is why dir_ is taken
    // from `pattern` after the call; each test gets a new folder, and TearDown removes it with its
    // contents.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nimbrel-input.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// --- Everything the fuzzers keep --------------------------------------------------------------

// The seeds of one fuzz target and the inputs that ever crashed it, each run through the same
// check as in the fuzzer.
struct KeptInputs {
    // Names the target's subfolder under both the corpus root and the fixtures root, and becomes
    // the suffix of the test's name.
    const char* reader;
    // Returns an empty string when the input passes, otherwise the failure text; it gets the input
    // file and the test's scratch folder.
    std::function<std::string(const fs::path& input, const fs::path& scratch)> check;
};

// Lets gtest print a parameter by its reader name instead of by its raw bytes.
void PrintTo(const KeptInputs& inputs, std::ostream* out) {
    *out << inputs.reader;
}

class KeptInput : public Scratch, public ::testing::WithParamInterface<KeptInputs> {};

// Collects inputs from both roots; a root without this reader's subfolder is skipped, but the two
// roots together must give at least one input.
TEST_P(KeptInput, HasADefinedResult) {
    std::vector<fs::path> inputs;
    for (const fs::path& folder : {fs::path(NIMBREL_FUZZ_CORPUS), fs::path(NIMBREL_FIXTURES)}) {
        if (!fs::is_directory(folder / GetParam().reader)) continue;
        for (const auto& entry : fs::directory_iterator(folder / GetParam().reader)) {
            inputs.push_back(entry.path());
        }
    }
    ASSERT_FALSE(inputs.empty()) << "no inputs for " << GetParam().reader;
    for (const fs::path& input : inputs) {
        // EXPECT rather than ASSERT, so every input runs even after one fails, and the failing
        // input's path is printed.
        EXPECT_EQ(GetParam().check(input, dir_), "") << input;
    }
}

const KeptInputs kKeptInputs[] = {
    {"theme_reader",
     [](const fs::path& input, const fs::path&) {
         const std::string bytes = ReadBytes(input);
         return fuzz::CheckThemeReader(
             std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
     }},
    {"settings",
     [](const fs::path& input, const fs::path& scratch) {
         // Passes the input file's path and a second path, saved.ini in the scratch folder.
         return fuzz::CheckSettingsFile(input.string(), (scratch / "saved.ini").string());
     }},
    {"registry",
     [](const fs::path& input, const fs::path& scratch) {
         // The registry check is given a folder, so the input is copied in as system.reg;
         // overwrite_existing is needed because every input of one test shares the scratch folder.
         fs::copy_file(input, scratch / "system.reg", fs::copy_options::overwrite_existing);
         return fuzz::CheckRegistryFile(scratch.string());
     }},
    {"theme_extraction",
     [](const fs::path& input, const fs::path& scratch) {
         const std::string bytes = ReadBytes(input);
         // Splits one fuzz input into the theme bytes and, when present, a descriptor text.
         const fuzz::ExtractionInput parts = fuzz::SplitExtractionInput(bytes);
         WriteBytes(scratch / "theme.wtb", std::string(parts.theme));
         // Removes the previous input's descriptor first, so an input without one is not checked
         // against an old theme.wt; removing a missing file only returns false.
         fs::remove(scratch / "theme.wt");
         if (parts.descriptor) WriteBytes(scratch / "theme.wt", std::string(*parts.descriptor));
         return fuzz::CheckThemeExtraction((scratch / "theme.wtb").string(), parts.theme.size());
     }},
    {"metar",
     [](const fs::path& input, const fs::path&) { return fuzz::CheckMetarText(ReadBytes(input)); }},
#ifdef NIMBREL_READS_PICTURES
    {"thumbnail_template",
     [](const fs::path& input, const fs::path&) {
         const std::string bytes = ReadBytes(input);
         return fuzz::CheckThumbnailTemplate(
             std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
     }},
#endif
};

// Each test is named after its reader, and these names use only letters and underscores, as gtest
// names require.
INSTANTIATE_TEST_SUITE_P(Fuzzed, KeptInput, ::testing::ValuesIn(kKeptInputs),
                         [](const auto& info) { return std::string(info.param.reader); });

// --- Odd settings files -----------------------------------------------------------------------

// Values other than the start values in every line, so that each line shows whether it loaded.
ThemeSettings Stored() {
    ThemeSettings s;
    s.minimal_visibility = 1500;
    s.thunderstorm_probability = 4;
    s.precipitation_probability = 6;
    s.average_temperature = -12;
    s.average_pressure = 990;
    s.cloud_height_scale = 77;
    s.wind = 33;
    s.temperature_different = 0;
    s.pressure_different = 0;
    s.visibility_unlimited = 1;
    s.turbulent = 1;
    s.file_name = "storm";
    s.title = "Storm";
    s.description = "Rain all day";
    return s;
}

// The fourteen lines of `s` as the program writes them, without line ends.
std::vector<std::string> Lines(ThemeSettings s) {
    std::vector<std::string> lines;
    // A non-negative number gets a leading space and a negative one does not: 4 becomes " 4", -12
    // becomes "-12".
    const auto number = [](int v) { return v >= 0 ? " " + std::to_string(v) : std::to_string(v); };
    for (const std::int32_t* slider : Sliders(s)) lines.push_back(number(*slider));
    for (const std::int16_t* check : Checks(s)) lines.push_back(number(*check));
    for (const std::string* text : {&s.file_name, &s.title, &s.description}) lines.push_back(*text);
    return lines;
}

// Ends every line with `end`, the last line too, CR LF by default.
std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const auto& line : lines) text += line + end;
    return text;
}

// The stored lines with line `number` (1-based) replaced.
std::string WithLine(int number, const std::string& line) {
    std::vector<std::string> lines = Lines(Stored());
    // `number` is 1-based, so WithLine(1, ...) replaces the minimal visibility.
    lines[number - 1] = line;
    return Joined(lines);
}

// All 254 byte values other than CR and LF, in order, so the loader sees one single line.
std::string BinaryWithoutLineEnds() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
    }
    return bytes;
}

std::string ManyLines() {
    std::string text = Joined(Lines(Stored()));
    for (int i = 15; i <= 10000; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

struct SettingsCase {
    const char* label;
    std::string content;
    int stopped_at_line;  // 0: loads without a message
    // The settings expected, made from the start values or from Stored().
    std::function<ThemeSettings()> expected;
};

using SettingsFile = Scratch;

TEST_F(SettingsFile, OddFileLoadsWhatItCanAndNamesTheLine) {
    // Builds the expected settings only when called: start values with one change applied, or
    // Stored() with one change in stored_with.
    const auto defaults_with = [](std::function<void(ThemeSettings&)> change) {
        return [change] {
            ThemeSettings s;
            change(s);
            return s;
        };
    };
    const auto stored_with = [](std::function<void(ThemeSettings&)> change) {
        return [change] {
            ThemeSettings s = Stored();
            change(s);
            return s;
        };
    };
    // Clears the first `lines` fields in file order, with one counter running down across all
    // three loops; zeros(s, 5) zeroes the first five sliders and leaves every other field alone.
    const auto zeros = [](ThemeSettings& s, int lines) {
        for (std::int32_t* slider : Sliders(s)) {
            if (lines-- > 0) *slider = 0;
        }
        for (std::int16_t* check : Checks(s)) {
            if (lines-- > 0) *check = 0;
        }
        for (std::string* text : {&s.file_name, &s.title, &s.description}) {
            if (lines-- > 0) text->clear();
        }
    };
    const SettingsCase cases[] = {
        {"empty", "", 1, defaults_with([](ThemeSettings&) {})},
        {"binary without CR or LF is one line", BinaryWithoutLineEnds(), 2,
         defaults_with([](ThemeSettings& s) { s.minimal_visibility = 0; })},
        {"only CRs, more than fourteen", std::string(20, '\r'), 0,
         defaults_with([&](ThemeSettings& s) { zeros(s, 14); })},
        {"only five CRs", std::string(5, '\r'), 6,
         defaults_with([&](ThemeSettings& s) { zeros(s, 5); })},
        {"LF line ends read as CR LF", Joined(Lines(Stored()), "\n"), 0,
         stored_with([](ThemeSettings&) {})},
        {"CR line ends read as CR LF", Joined(Lines(Stored()), "\r"), 0,
         stored_with([](ThemeSettings&) {})},
        {"ten thousand lines", ManyLines(), 0, stored_with([](ThemeSettings&) {})},
        {"a text line of a megabyte", WithLine(12, std::string(1 << 20, 'x')), 0,
         stored_with([](ThemeSettings& s) { s.file_name = std::string(1 << 20, 'x'); })},
        {"a number of 100,000 digits", WithLine(1, std::string(100000, '9')), 1,
         defaults_with([](ThemeSettings&) {})},
        {"100,000 leading zeros", WithLine(5, std::string(100000, '0') + "1013"), 0,
         stored_with([](ThemeSettings& s) { s.average_pressure = 1013; })},
        {"a vanishing exponent", WithLine(2, " 7e-99999"), 0,
         stored_with([](ThemeSettings& s) { s.thunderstorm_probability = 0; })},
        {"a huge exponent", WithLine(3, " 7e99999"), 3, stored_with([](ThemeSettings& s) {
             ThemeSettings start;
             for (int i = 2; i < 7; ++i) *Sliders(s)[i] = *Sliders(start)[i];
             for (int i = 0; i < 4; ++i) *Checks(s)[i] = *Checks(start)[i];
             s.file_name = s.title = s.description = "";
         })},
        {"a check state beyond 16 bits", WithLine(8, " 40000"), 8,
         stored_with([](ThemeSettings& s) {
             ThemeSettings start;
             for (int i = 0; i < 4; ++i) *Checks(s)[i] = *Checks(start)[i];
             s.file_name = s.title = s.description = "";
         })},
        {"a NUL in a text line", WithLine(13, std::string("Ti\0tle", 6)), 0,
         stored_with([](ThemeSettings& s) { s.title = std::string("Ti\0tle", 6); })},
        {"a NUL behind a number", WithLine(7, std::string(" 21\0 9", 6)), 0,
         stored_with([](ThemeSettings& s) { s.wind = 21; })},
    };
    const fs::path path = dir_ / "nb.ini";
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(path, c.content);
        // A new default `loaded` for each case, so fields the file never sets are compared against
        // the start values.
        ThemeSettings loaded;
        const std::optional<std::string> message = LoadSettings(path.string(), loaded);
        // No message means a full load; otherwise the message must name the file's path and the
        // line where loading stopped.
        if (c.stopped_at_line == 0) {
            EXPECT_EQ(message, std::nullopt);
        } else {
            ASSERT_TRUE(message.has_value());
            EXPECT_THAT(*message, HasSubstr(path.string()));
            EXPECT_THAT(*message, HasSubstr("line " + std::to_string(c.stopped_at_line)));
        }
        // Compares the whole settings, so the loaded fields and the untouched ones are both
        // checked.
        EXPECT_TRUE(loaded == c.expected()) << "settings other than expected";
    }
}

// --- Registry files with broken quoting or escapes -------------------------------------------

constexpr const char* kSimulatorKeyLine =
    "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0] 1700000000\n";

struct RegistryCase {
    const char* label;
    std::string file;
    std::optional<std::string> text;  // the text read, or no text at all
};

// A header line, a comment line, a blank line, then the key line and the value line, ending in LF.
std::string RegistryFile(const std::string& key_line, const std::string& value_line) {
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n" + key_line +
           value_line + "\n";
}

std::string WithValue(const std::string& value_line) {
    return RegistryFile(kSimulatorKeyLine, value_line);
}

using WineRegistryFile = Scratch;

TEST_F(WineRegistryFile, BrokenQuotingGivesNoTextOrTheUnescapedOne) {
    using namespace std::string_literals;
    // The ""s literals keep their embedded NUL bytes, which a plain char pointer would cut off.
    // The escapes case expects \x41 and \101 both to read as A, and \x00e9 to read as the UTF-8
    // bytes C3 A9. substr(24) drops the 24-character line "WINE REGISTRY Version 2" together with
    // its LF.
    const RegistryCase cases[] = {
        {"plain", WithValue(R"("exe Path"="C:\\FS9\\")"), "C:\\FS9\\\0 "s},
        {"escapes", WithValue(R"("exe Path"="C:\\\"FS\"\x41\101\t\x00e9")"),
         "C:\\\"FS\"AA\t\xC3\xA9\0 "s},
        {"a NUL escaped inside", WithValue(R"("exe Path"="C:\\A\0B")"), "C:\\A\0B\0 "s},
        {"\\x without digits", WithValue(R"("exe Path"="\xg")"), "xg\0 "s},
        {"CR LF line ends", WithValue("\"exe Path\"=\"D:\\\\FS9\"\r"), "D:\\FS9\0 "s},
        {"UTF-16 in hex(1)", WithValue(R"("exe Path"=hex(1):43,00,3a,00,00,00)"), "C:\0 "s},
        {"unterminated string", WithValue(R"("exe Path"="C:\\FS9)"), std::nullopt},
        {"string ending in a backslash", WithValue(R"("exe Path"="C:\\FS9\")"), std::nullopt},
        {"unterminated name", WithValue(R"("exe Path="C:\\FS9")"), std::nullopt},
        {"no equals sign", WithValue(R"("exe Path" "C:\\FS9")"), std::nullopt},
        {"hex continued past the end", WithValue("\"exe Path\"=hex(1):43,00,\\"), std::nullopt},
        {"hex byte too large", WithValue(R"("exe Path"=hex(1):430,00)"), std::nullopt},
        {"key without its bracket",
         RegistryFile(
             "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0 1700000000\n",
             R"("exe Path"="C:\\FS9")"),
         std::nullopt},
        {"no header line", std::string(WithValue(R"("exe Path"="C:\\FS9")")).substr(24),
         std::nullopt},
    };
    for (const RegistryCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case replaces system.reg in the scratch folder, which is the folder the reader is
        // given.
        WriteBytes(dir_ / "system.reg", c.file);
        RegistryValue value;
        const bool read =
            ReadWineRegistryValue(dir_.string(), fuzz::kSimulatorKey, fuzz::kSimulatorValue, value);
        if (c.text) {
            EXPECT_TRUE(read);
            // Compares the whole variant, so the value must also hold the string alternative.
            EXPECT_EQ(value, RegistryValue(*c.text));
        } else {
            // A failed read only has to leave no string in `value`; gtest evaluates the streamed
            // message only when the expectation fails, so std::get runs only when a string is
            // held.
            EXPECT_FALSE(std::holds_alternative<std::string>(value))
                << "read as \"" << std::get<std::string>(value) << "\"";
        }
    }
}

}  // namespace
}  // namespace nimbrel
