/*
 * Tests how a saved theme is opened again. ReadDescriptorTexts takes the title and description
 * from a Windows-1252 descriptor and returns them as UTF-8. ThemeNameOf and DescriptorPathOf give
 * the theme's name and the path of its .wt file beside the .wtb. ExtractThemeFile reads a theme
 * made by BuildTheme, names the settings after the file, takes the descriptor's texts and gives
 * back the cloud map. Failures are checked as a DamagedThemeError, which carries a byte offset, or
 * as a FileError, which carries the operation and the reason.
 */
#include "host/theme_opening.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.h"
#include "theme/file_error.h"
#include "theme/generation.h"
#include "theme/random_source.h"
#include "theme/theme_run.h"

namespace nimbrel {
namespace {

using test::ScratchFolder;
using test::WriteBytes;

TEST(ReadDescriptorTexts, TakesTheQuotedTitleAndDescriptionFromWindows1252) {
    struct Case {
        const char* name;
        std::string text;
        std::string title;
        std::string description;
    };
    // Bytes 0xFC and 0x80 come out as the UTF-8 sequences C3 BC and E2 82 AC. Only an outer pair
    // of quotes is taken off, so quotes and blanks inside it stay. Without quotes, the blanks
    // around the value go. Keys match in any case, and only the first of two equal keys counts. A
    // lone quote is kept as the value, and bytes with no key give empty texts rather than an
    // error.
    const Case cases[] = {
        {"as the companion files write it",
         "[Main]\r\nTitle = \"Gewitter \xFC"
         "ber M\xFC"
         "nchen\"\r\nDescription = \"Caf\xE9 \x80 5\"\r\nVersion = 9.00\r\n",
         "Gewitter \xC3\xBC"
         "ber M\xC3\xBC"
         "nchen",
         "Caf\xC3\xA9 \xE2\x82\xAC 5"},
        {"quotes inside stay", "Title = \"a \"b\" c\"\r\nDescription = \"\"\r\n", "a \"b\" c", ""},
        {"spaces inside the quotes stay", "Title = \"  x \"\nDescription = \" y\"", "  x ", " y"},
        {"line ends of any kind, keys in any case", "title=\"T\"\rDESCRIPTION = \"D\"\r\n", "T",
         "D"},
        {"a line missing", "[Main]\r\nTitle = \"T\"\r\nVersion = 9.00\r\n", "T", ""},
        {"no quotes", "Title = plain words \r\n", "plain words", ""},
        {"the first of two", "Title = \"one\"\r\nTitle = \"two\"\r\n", "one", ""},
        {"a lone quote is no pair of quotes", "Title = \"\r\nDescription = \"\"", "\"", ""},
        {"not a descriptor", std::string("\0\xFF=\"", 4), "", ""},
    };
    for (const Case& c : cases) {
        const DescriptorTexts texts = ReadDescriptorTexts(c.text);
        EXPECT_EQ(texts.title, c.title) << c.name;
        EXPECT_EQ(texts.description, c.description) << c.name;
    }
}

TEST(ThemeNameOf, IsTheFileNameWithoutWtbAndTheDescriptorStandsBeside) {
    struct Case {
        std::string path;
        std::string name;
        std::string descriptor;
    };
    const std::string folder = std::string("themes") + std::string(kPathSeparator);
    // Only a trailing .wtb is dropped, in any case: "Storm.WTB" gives "Storm". Other dots stay,
    // and a name without the extension is kept whole. The descriptor is the name plus ".wt" in the
    // same folder.
    const Case cases[] = {
        {folder + "storm.wtb", "storm", folder + "storm.wt"},
        {folder + "Storm.WTB", "Storm", folder + "Storm.wt"},
        {folder + "front.2.wtb", "front.2", folder + "front.2.wt"},
        {folder + "storm", "storm", folder + "storm.wt"},
        {"storm.wtb", "storm", "storm.wt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThemeNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(DescriptorPathOf(c.path), c.descriptor) << c.path;
    }
}

// Makes real theme bytes from one row of cloud pixels at y 3, x 0 to 63, using default settings.
// BeginGeneration and BuildTheme share one random source seeded with `seed`, so a test can hand
// the same seed to ExtractThemeFile.
std::string ThemeBytesOf(std::uint64_t seed) {
    MapSet maps;
    for (int x = 0; x < 64; ++x) maps.clouds.Set(x, 3, 0x1E1E1Eu);  // a row of stratus
    const ThemeSettings settings;
    SeededRandom random(seed);
    GenerationState state = BeginGeneration(settings, random);
    return std::string(BuildTheme(maps, settings, state, random).view());
}

class ExtractThemeFileTest : public testing::Test {
  protected:
    ScratchFolder folder_;
    std::string theme_ = folder_.File("Gewitter.wtb");
};

TEST_F(ExtractThemeFileTest, NamesTheSettingsAfterTheFileAndTakesTheDescriptorsTexts) {
    WriteBytes(theme_, ThemeBytesOf(5));
    WriteBytes(folder_.File("Gewitter.wt"),
               "[Main]\r\nTitle = \"F\xF6hn\"\r\nDescription = \"Alpen\"\r\nVersion = 9.00\r\n");

    // Given the seed the file was built with, the extractor reports remade_exactly as true.
    // Without it, in the next test, it is false.
    const ExtractedTheme opened = ExtractThemeFile(theme_, 5);
    EXPECT_EQ(opened.settings.file_name, "Gewitter");
    EXPECT_EQ(opened.settings.title, "F\xC3\xB6hn");
    EXPECT_EQ(opened.settings.description, "Alpen");
    EXPECT_TRUE(opened.remade_exactly);
    // The map held 0x1E1E1E, but it comes back as the legend's stratus grey 0x313131, so
    // extraction gives the class colour and not the drawn one. Row 4 held nothing and reads 0.
    EXPECT_EQ(opened.maps.clouds.At(10, 3), 0x313131u);  // the stratus grey of the legend
    EXPECT_EQ(opened.maps.clouds.At(10, 4), 0u);
}

TEST_F(ExtractThemeFileTest, WithoutADescriptorTheTextsAreEmpty) {
    WriteBytes(theme_, ThemeBytesOf(5));
    const ExtractedTheme opened = ExtractThemeFile(theme_);
    EXPECT_EQ(opened.settings.file_name, "Gewitter");
    EXPECT_EQ(opened.settings.title, "");
    EXPECT_EQ(opened.settings.description, "");
    EXPECT_FALSE(opened.remade_exactly);
}

TEST_F(ExtractThemeFileTest, ADamagedThemeIsReportedWithItsPathAndOffset) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // after the path and ": "
    };
    // Byte 5 is the last of the six-byte first header. Zeroing it makes the message name offset 5
    // and the expected 0xFD.
    std::string wrong_header = ThemeBytesOf(5);
    wrong_header[5] = '\0';
    // Only the largest theme's size and one byte more is read of a longer file.
    const std::string long_file = ThemeBytesOf(5) + std::string(3 << 20, 'x');
    // For the long file the count of extra bytes comes from the capped read, kMaxThemeFileSize + 1
    // minus the theme's size, and not from the 3 << 20 bytes appended.
    const Case cases[] = {
        {"first header", wrong_header, "offset 5: expected first header byte 0xFD, found 0x00"},
        {"too long", long_file,
         "offset " + std::to_string(ThemeBytesOf(5).size()) +
             ": expected the end of the file, found " +
             std::to_string(kMaxThemeFileSize + 1 - ThemeBytesOf(5).size()) + " more bytes"},
        {"empty", "", "offset 0: expected first header (6 bytes), found the end of the file"},
    };
    for (const Case& c : cases) {
        WriteBytes(theme_, c.bytes);
        try {
            ExtractThemeFile(theme_);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const DamagedThemeError& error) {
            // what() joins the path, ": " and the message, and path() must give the same path on
            // its own.
            EXPECT_EQ(std::string(error.what()), theme_ + ": " + c.message) << c.name;
            EXPECT_EQ(error.path(), theme_);
        }
    }
}

// No file is written here, so the read fails and the FileError has a non-empty reason.
TEST_F(ExtractThemeFileTest, AFileThatCannotBeReadIsNamedWithTheReason) {
    try {
        ExtractThemeFile(theme_);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "cannot read theme file");
        EXPECT_EQ(error.path(), theme_);
        EXPECT_FALSE(error.reason().empty());
    }
}

// A folder with the descriptor's name counts as no descriptor: the title stays empty and nothing
// is thrown.
TEST_F(ExtractThemeFileTest, AFolderBesideIsNoDescriptor) {
    WriteBytes(theme_, ThemeBytesOf(5));
    folder_.MakeFolder("Gewitter.wt");
    EXPECT_EQ(ExtractThemeFile(theme_).settings.title, "");
}

}  // namespace
}  // namespace nimbrel
