#include "host/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace nimbrel {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// Settings unlike the start values everywhere, so that a line that is not read shows.
ThemeSettings Stored() {
    ThemeSettings s;
    s.minimal_visibility = 25000;
    s.thunderstorm_probability = 3;
    s.precipitation_probability = 7;
    s.average_temperature = -5;
    s.average_pressure = 980;
    s.cloud_height_scale = 20;
    s.wind = 0;
    s.temperature_different = 0;
    s.pressure_different = 0;
    s.visibility_unlimited = 1;
    s.turbulent = 1;
    s.file_name = "storm";
    s.title = "  Gewitter \u00fcber Z\u00fcrich ";
    s.description = "Sturm";
    return s;
}

const std::string kStoredBytes =
    " 25000\r\n 3\r\n 7\r\n-5\r\n 980\r\n 20\r\n 0\r\n"
    " 0\r\n 0\r\n 1\r\n 1\r\n"
    "storm\r\n  Gewitter \xfc"
    "ber Z\xfc"
    "rich \r\nSturm\r\n";

// The first `count` lines of the stored file.
std::string StoredLines(int count) {
    std::size_t end = 0;
    for (int line = 0; line < count; ++line) end = kStoredBytes.find("\r\n", end) + 2;
    return kStoredBytes.substr(0, end);
}

// The stored file's lines with line `number` (1..14) replaced.
std::string StoredWithLine(int number, const std::string& line) {
    std::vector<std::string> lines;
    std::string rest = kStoredBytes;
    for (std::size_t end; (end = rest.find("\r\n")) != std::string::npos; rest.erase(0, end + 2)) {
        lines.push_back(rest.substr(0, end));
    }
    lines.at(static_cast<std::size_t>(number - 1)) = line;
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    return bytes;
}

class SettingsFileTest : public testing::Test {
  protected:
    std::optional<std::string> Load(const std::string& bytes, ThemeSettings& settings) {
        WriteBytes(path_, bytes);
        return LoadSettings(path_, settings);
    }

    ScratchFolder folder_;
    const std::string path_ = folder_.File("nb.ini");
};

TEST_F(SettingsFileTest, SavesFourteenLinesInNumberForm) {
    WriteBytes(path_, "an older, longer file\r\n" + std::string(200, 'x'));
    SaveSettings(path_, Stored());
    EXPECT_EQ(ReadBytes(path_), kStoredBytes);
}

TEST_F(SettingsFileTest, ReadsBackWhatItSaved) {
    ThemeSettings extremes = Stored();
    extremes.minimal_visibility = INT32_MIN;
    extremes.wind = INT32_MAX;
    extremes.turbulent = INT16_MIN;
    extremes.visibility_unlimited = INT16_MAX;
    extremes.title = "\u20ac 100 \"quoted\"";
    extremes.description = "";
    for (const ThemeSettings& saved : {Stored(), extremes}) {
        SaveSettings(path_, saved);
        ThemeSettings loaded;
        EXPECT_EQ(LoadSettings(path_, loaded), std::nullopt);
        EXPECT_EQ(loaded, saved);
    }
}

// The thumbnail's choice rides on a 15th line: a file with the template's choice is the fourteen
// lines alone, and one with a drawn thumbnail keeps those fourteen lines as they were.
TEST_F(SettingsFileTest, KeepsADrawnThumbnailOnAFifteenthLine) {
    SaveSettings(path_, Stored(), Thumbnail::Template);
    EXPECT_EQ(ReadBytes(path_), kStoredBytes);
    SaveSettings(path_, Stored(), Thumbnail::Drawn);
    EXPECT_EQ(ReadBytes(path_), kStoredBytes + "drawn\r\n");

    const struct {
        std::string fifteenth;
        Thumbnail expected;
    } cases[] = {
        {"", Thumbnail::Template},  // fourteen lines
        {"drawn\r\n", Thumbnail::Drawn},
        {"drawn", Thumbnail::Drawn},  // the last line may end at the end of the file
        {"drawn\nanything further\r\n", Thumbnail::Drawn},
        {"template\r\n", Thumbnail::Template},
        {"Drawn\r\n", Thumbnail::Template},
        {" drawn\r\n", Thumbnail::Template},
        {"\r\ndrawn\r\n", Thumbnail::Template},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fifteenth);
        for (const Thumbnail before : {Thumbnail::Template, Thumbnail::Drawn}) {
            ThemeSettings settings;
            Thumbnail thumbnail = before;
            WriteBytes(path_, kStoredBytes + c.fifteenth);
            EXPECT_EQ(LoadSettings(path_, settings, &thumbnail), std::nullopt);
            EXPECT_EQ(settings, Stored());
            EXPECT_EQ(thumbnail, c.expected);
        }
        // A reader of the fourteen lines alone takes the same settings and no offence.
        ThemeSettings settings;
        EXPECT_EQ(Load(kStoredBytes + c.fifteenth, settings), std::nullopt);
        EXPECT_EQ(settings, Stored());
    }

    // A file that fails before its end says nothing about the thumbnail.
    Thumbnail thumbnail = Thumbnail::Drawn;
    ThemeSettings settings;
    WriteBytes(path_, StoredLines(13));
    EXPECT_NE(LoadSettings(path_, settings, &thumbnail), std::nullopt);
    EXPECT_EQ(thumbnail, Thumbnail::Drawn);
}

TEST_F(SettingsFileTest, TakesTheLongestNumberAtTheLineStart) {
    struct Case {
        std::string line;
        std::int32_t slider;  // as line 1, a slider
    };
    const Case cases[] = {
        {"12.5", 12},
        {"13.5", 14},
        {"-2.5", -2},
        {"   7", 7},
        {"+8", 8},
        {"letters", 0},
        {"", 0},
        {"7abc", 7},
        {"1,5", 1},
        {"5.", 5},
        {".5", 0},
        {"- 5", 0},
        {"1e3", 1000},
        {"2.5E1", 25},
        {"1e", 1},
        {"1e+", 1},
        {"0x10", 0},
        {"1e-999", 0},
        {"-0", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"\t5", 0},
        {std::string(100000, '0') + "42", 42},
    };
    for (const Case& c : cases) {
        ThemeSettings settings;
        EXPECT_EQ(Load(StoredWithLine(1, c.line), settings), std::nullopt) << c.line.substr(0, 20);
        EXPECT_EQ(settings.minimal_visibility, c.slider) << c.line.substr(0, 20);
        EXPECT_EQ(settings.thunderstorm_probability, 3);
    }
}

TEST_F(SettingsFileTest, TakesTextLinesWhole) {
    struct Case {
        std::string line;
        std::string text;
    };
    const Case cases[] = {
        {"123 storm", "123 storm"},
        {"  spaced  ", "  spaced  "},
        {"", ""},
        {"Z\xfcrich \x80", "Z\u00fcrich \u20ac"},
        {"a\tb", "a\tb"},
    };
    for (const Case& c : cases) {
        ThemeSettings settings;
        EXPECT_EQ(Load(StoredWithLine(12, c.line), settings), std::nullopt);
        EXPECT_EQ(settings.file_name, c.text);
    }
    ThemeSettings settings;
    EXPECT_EQ(Load(StoredWithLine(13, std::string("a\0b", 3)), settings), std::nullopt);
    EXPECT_EQ(settings.title, std::string("a\0b", 3));
}

// Files written on Windows end their lines with CR LF, those edited elsewhere with LF or CR:
// every one of them ends a line, and a CR LF pair ends only one.
TEST_F(SettingsFileTest, LinesEndAtCrLfOrLfOrCr) {
    const auto with_ends = [](std::string bytes, const std::string& end) {
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + end.size())) {
            bytes.replace(at, 2, end);
        }
        return bytes;
    };
    struct Case {
        std::string bytes;
        std::int32_t first;
        std::string file_name;
        std::optional<std::string> problem;  // a piece of the message
    };
    const Case cases[] = {
        {kStoredBytes, 25000, "storm", std::nullopt},
        {kStoredBytes + "line 15\r\nline 16\r\n", 25000, "storm", std::nullopt},
        {kStoredBytes.substr(0, kStoredBytes.size() - 2), 25000, "storm", std::nullopt},  // at EOF
        {StoredWithLine(1, " 30") + std::string(10000, '\r'), 30, "storm", std::nullopt},
        {with_ends(kStoredBytes, "\n"), 25000, "storm", std::nullopt},
        {with_ends(kStoredBytes, "\r"), 25000, "storm", std::nullopt},
        // Mixed ends, as an editor may leave them.
        {with_ends(StoredLines(6), "\n") + kStoredBytes.substr(StoredLines(6).size()), 25000,
         "storm", std::nullopt},
        // An LF after a CR LF is an empty line of its own.
        {" 1\r\n\n 3\n", 1, "", "line 4: file ends before this line; lines 4 to 14 not loaded"},
    };
    for (const Case& c : cases) {
        ThemeSettings settings;
        const std::optional<std::string> message = Load(c.bytes, settings);
        EXPECT_EQ(settings.minimal_visibility, c.first);
        ASSERT_EQ(message.has_value(), c.problem.has_value()) << message.value_or("");
        if (message) {
            EXPECT_NE(message->find(*c.problem), std::string::npos) << *message;
        } else {
            EXPECT_EQ(settings.file_name, c.file_name);
        }
    }
}

// A damaged file loads up to the damage; the rest keep their values and the message names the
// file and the line.
TEST_F(SettingsFileTest, StopsAtTheFirstBadLine) {
    struct Case {
        std::string bytes;
        int bad_line;
        std::string problem;
    };
    const Case cases[] = {
        {"", 1, "file ends before this line; lines 1 to 14 not loaded"},
        {StoredLines(9), 10, "file ends before this line"},
        {StoredLines(13), 14, "file ends before this line; line 14 not loaded"},
        {StoredWithLine(3, "2147483648"), 3, "number out of range; lines 3 to 14 not loaded"},
        {StoredWithLine(3, "2147483647.5"), 3, "number out of range"},
        {StoredWithLine(3, "-2147483649"), 3, "number out of range"},
        {StoredWithLine(5, "1e999"), 5, "number out of range"},
        {StoredWithLine(5, std::string(400, '9')), 5, "number out of range"},
        {StoredWithLine(9, "32768"), 9, "number out of range"},
        {StoredWithLine(9, "-32769"), 9, "number out of range"},
    };
    for (const Case& c : cases) {
        ThemeSettings settings;
        const std::optional<std::string> message = Load(c.bytes, settings);
        ASSERT_TRUE(message.has_value()) << "line " << c.bad_line;
        EXPECT_EQ(message->rfind("settings file \"" + path_ + "\", line " +
                                     std::to_string(c.bad_line) + ": " + c.problem,
                                 0),
                  0u)
            << *message;

        ThemeSettings expected = Stored();
        ThemeSettings start;
        // Lines from the bad one on keep the start values.
        for (int line = c.bad_line; line <= 7; ++line) {
            *Sliders(expected)[static_cast<std::size_t>(line - 1)] =
                *Sliders(start)[static_cast<std::size_t>(line - 1)];
        }
        for (int line = std::max(c.bad_line, 8); line <= 11; ++line) {
            *Checks(expected)[static_cast<std::size_t>(line - 8)] =
                *Checks(start)[static_cast<std::size_t>(line - 8)];
        }
        if (c.bad_line <= 12) expected.file_name = start.file_name;
        if (c.bad_line <= 13) expected.title = start.title;
        expected.description = start.description;
        EXPECT_EQ(settings, expected) << "line " << c.bad_line;
    }
}

TEST_F(SettingsFileTest, WithoutAFileNothingChanges) {
    ThemeSettings settings = Stored();
    EXPECT_EQ(LoadSettings(folder_.File("missing.ini"), settings), std::nullopt);
    EXPECT_EQ(LoadSettings(folder_.MakeFolder("folder.ini"), settings), std::nullopt);
    EXPECT_EQ(settings, Stored());
}

#ifdef __linux__
TEST_F(SettingsFileTest, AnUnreadableFileGivesAMessage) {
    // An ordinary file that no one, not even root, can read from its start.
    const std::string unreadable = "/proc/self/mem";
    ThemeSettings settings;
    const std::optional<std::string> message = LoadSettings(unreadable, settings);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message,
              "settings file \"/proc/self/mem\": Input/output error; settings not loaded");
    EXPECT_EQ(settings, ThemeSettings());
}
#endif

}  // namespace
}  // namespace nimbrel
