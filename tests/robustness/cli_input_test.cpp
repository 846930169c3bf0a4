// Bad input to nimbrel-cli as a program: damaged themes for `inspect`, and source bitmaps that
// are too small, not pictures, or empty for `generate`.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cli_sandbox.h"
#include "process.h"

namespace nimbrel::robustness {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Writes the value little-endian over the four bytes at offset, so 256 becomes 00 01 00 00. The
// string keeps its size when offset + 4 lies within it.
void PutInt32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    std::string field;
    for (int i = 0; i < 4; ++i) field += static_cast<char>(value >> (8 * i) & 0xFF);
    bytes.replace(offset, 4, field);
}

// Overwrites one byte in place, so the string keeps its size.
void PutByte(std::string& bytes, std::size_t offset, char value) {
    bytes.replace(offset, 1, 1, value);
}

// Reads from the highest byte down, shifting left each time, so bytes 03 00 00 00 give 3. It
// reverses PutInt32, and offset + 4 must lie within bytes.
std::uint32_t GetInt32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

// --- inspect ------------------------------------------------------------------------------

// Record layout of the file's start: first header 6 bytes, then the global block: index record
// (28, count_clouds at +8), two wind records (28 each), visibility record (12), cloud records
// (44 each: the constant 30.48 at +12, coverage at +16), three thermal records (28 in all).
constexpr std::size_t kGlobalBlock = 6;
// 6 + 8 = 14, the count field inside the index record.
constexpr std::size_t kGlobalCountClouds = kGlobalBlock + 8;
// 6 + 28 + 56 + 12 = 102, just past the visibility record.
constexpr std::size_t kGlobalFirstCloud = kGlobalBlock + 28 + 2 * 28 + 12;

struct DamagedTheme {
    const char* label;
    // Takes its own copy, so damaging one case leaves theme_ whole for the next case.
    std::function<std::string(std::string)> damage;  // the valid theme in, the damaged one out
    // The offset the report must name, from the valid theme; a range where the file ends inside
    // a record (the record's start or the end).
    std::function<std::pair<std::size_t, std::size_t>(const std::string&)> offset;
};

// SetUp generates a theme with seed 7 and checks that inspect reads it, so each later rejection
// can only come from the damage a case applies.
class Inspect : public ::testing::Test {
  protected:
    void SetUp() override {
        const RunResult made = RunCli({"generate", "--seed", "7", "--no-companions", "--out",
                                       valid_.string(), "--sources", BundledSources().string()});
        ASSERT_EQ(made.exit_code, 0) << made.err;
        theme_ = ReadFile(valid_);
        const RunResult read = RunCli({"inspect", valid_.string()});
        ASSERT_EQ(read.exit_code, 0) << "the valid theme must read: " << read.err;
    }

    // The size of the global block, as its index record gives it.
    std::size_t GlobalBlockSize() const { return 124 + 44 * GetInt32(theme_, kGlobalCountClouds); }

    // Must be declared before valid_, because valid_ is initialised from dir_.path().
    TempDir dir_;
    fs::path valid_ = dir_.path() / "valid.wtb";
    std::string theme_;
};

TEST_F(Inspect, DamagedThemeIsReportedWithTheOffset) {
    // Builds an offset function that returns the single-point range {offset, offset} whatever the
    // theme.
    const auto at = [](std::size_t offset) {
        return [offset](const std::string&) { return std::pair{offset, offset}; };
    };
    // With one cloud record the global block is 124 + 44 = 168 bytes, so the grid header starts at
    // 174 and the first cell at 192.
    const std::size_t grid_header = kGlobalBlock + GlobalBlockSize();
    const std::size_t first_cell = grid_header + 18;
    const DamagedTheme cases[] = {
        {"empty", [](std::string) { return std::string(); }, at(0)},
        {"first header only", [](std::string t) { return t.substr(0, 6); }, at(6)},
        {"cut after the global block", [&](std::string t) { return t.substr(0, grid_header); },
         at(grid_header)},
        {"cut after the grid header", [&](std::string t) { return t.substr(0, first_cell); },
         at(first_cell)},
        {"one byte short", [](std::string t) { return t.substr(0, t.size() - 1); },
         [](const std::string& t) {
             // The cut file ends inside the last record, so the report may name any offset from
             // eight bytes before the valid end up to the new end. For a 1000-byte theme that is
             // 992 to 999.
             return std::pair{t.size() - 8, t.size() - 1};
         }},
        {"one byte too many", [](std::string t) { return t + '\0'; },
         [](const std::string& t) {
             // The extra byte sits at the valid theme's size, so that is the offset expected.
             return std::pair{t.size(), t.size()};
         }},
        {"first header's last byte",
         [](std::string t) {
             PutByte(t, 5, '\xFE');
             return t;
         },
         at(5)},
        {"grid header's first byte",
         [&](std::string t) {
             PutByte(t, grid_header, '\x07');
             return t;
         },
         at(grid_header)},
        {"no cloud records",
         [](std::string t) {
             PutInt32(t, kGlobalCountClouds, 0);
             return t;
         },
         at(kGlobalCountClouds)},
        {"four cloud records",
         [](std::string t) {
             PutInt32(t, kGlobalCountClouds, 4);
             return t;
         },
         at(kGlobalCountClouds)},
        {"cloud record constant",
         [](std::string t) {
             // XOR with 1 changes the byte whatever it held, which breaks the constant at +12.
             PutByte(t, kGlobalFirstCloud + 12,
                     static_cast<char>(t.at(kGlobalFirstCloud + 12) ^ 1));
             return t;
         },
         at(kGlobalFirstCloud + 12)},
        {"coverage beyond a byte",
         [](std::string t) {
             // 256 is one past the largest value a byte can hold.
             PutInt32(t, kGlobalFirstCloud + 16, 256);
             return t;
         },
         at(kGlobalFirstCloud + 16)},
        {"a cell without cloud records",
         [&](std::string t) {
             PutInt32(t, first_cell + 8, 0);
             return t;
         },
         at(first_cell + 8)},
    };
    const fs::path damaged = dir_.path() / "damaged.wtb";
    for (const DamagedTheme& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case overwrites the same damaged file with its own bytes before inspect runs.
        WriteFile(damaged, c.damage(theme_));
        const RunResult result = RunCli({"inspect", damaged.string()});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "") << "nothing printed for a file that does not read";
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_THAT(result.err, HasSubstr(damaged.string()));
        EXPECT_THAT(result.err, HasSubstr("expected"));
        // The range comes from the valid theme, because cuts and additions are measured against
        // it.
        const auto [first, last] = c.offset(theme_);
        bool named = false;
        // The colon in the pattern keeps offset 17 from matching a report of offset 170.
        for (std::size_t offset = first; offset <= last; ++offset) {
            named = named ||
                    result.err.find("offset " + std::to_string(offset) + ":") != std::string::npos;
        }
        EXPECT_TRUE(named) << "offset " << first << ".." << last << " not in: " << result.err;
    }
}

TEST_F(Inspect, UnreadableFileIsNamedWithTheReason) {
    struct Case {
        fs::path path;
        const char* reason;
    };
    // A folder under a theme's name cannot be read as a file. An empty reason matches any text, so
    // for this case only the path and the single line are checked.
    fs::create_directory(dir_.path() / "folder.wtb");
    for (const Case& c : {Case{dir_.path() / "missing.wtb", "No such file"},
                          Case{dir_.path() / "folder.wtb", ""}}) {
        SCOPED_TRACE(c.path.filename().string());
        const RunResult result = RunCli({"inspect", c.path.string()});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.path.string()));
        EXPECT_THAT(result.err, HasSubstr(c.reason));
    }
}

// --- source bitmaps -------------------------------------------------------------------------

// A black BMP of the given size: 1 bit per pixel keeps a large one small.
std::string BlackBitmap(int width, int height) {
    // Rows pad to whole 32-bit words, so width 1 takes 4 bytes, width 100 takes 16 and width 1300
    // takes 164.
    const std::uint32_t row = static_cast<std::uint32_t>((width + 31) / 32 * 4);
    // A 14-byte file header, a 40-byte info header and two 4-byte palette entries.
    const std::uint32_t pixels_at = 14 + 40 + 8;
    // The zero fill leaves every pixel at palette entry 0 and every header field not set below at
    // zero.
    std::string bmp(pixels_at + row * static_cast<std::uint32_t>(height), '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutInt32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    PutInt32(bmp, 10, pixels_at);
    PutInt32(bmp, 14, 40);
    PutInt32(bmp, 18, static_cast<std::uint32_t>(width));
    // A positive height stores the rows bottom-up.
    PutInt32(bmp, 22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;                        // planes
    bmp[28] = 1;                        // bits per pixel
    PutInt32(bmp, 46, 2);               // palette entries
    // Entry 1 starts at 58 and holds the bytes FF FF FF 00. Entry 0 stays zero from the fill.
    PutInt32(bmp, 54 + 4, 0x00FFFFFF);  // entry 0 black, entry 1 white
    return bmp;
}

const char* const kSourceNames[] = {"clouds.bmp", "cloudshgt.bmp", "view.bmp"};

class Sources : public ::testing::Test {
  protected:
    // create_directory returns false without an error when the folder already exists, so reusing a
    // name rewrites that folder's bitmaps.
    fs::path SourceFolder(const std::string& name, int size) {
        const fs::path folder = dir_.path() / name;
        fs::create_directory(folder);
        for (const char* source : kSourceNames) WriteFile(folder / source, BlackBitmap(size, size));
        return folder;
    }

    // The fixed seed 11 makes two runs differ only in their source bitmaps.
    RunResult Generate(const fs::path& sources, const fs::path& target) {
        fs::create_directories(target.parent_path());
        return RunCli({"generate", "--seed", "11", "--no-companions", "--out", target.string(),
                       "--sources", sources.string()});
    }

    TempDir dir_;
};

// Pixels beyond a small bitmap's edge read as black: the same theme as from black bitmaps large
// enough for every cut.
TEST_F(Sources, TooSmallBitmapsReadBlackBeyondTheirEdge) {
    const fs::path large = dir_.path() / "large" / "theme.wtb";
    const fs::path small = dir_.path() / "small" / "theme.wtb";
    const RunResult from_large = Generate(SourceFolder("large-sources", 1300), large);
    ASSERT_EQ(from_large.exit_code, 0) << from_large.err;
    // The same small-sources folder and target are rewritten for each size. Each result is
    // compared with the theme made from 1300-pixel bitmaps.
    for (const int size : {1, 5, 64}) {
        SCOPED_TRACE(std::to_string(size) + " pixels square");
        const RunResult from_small = Generate(SourceFolder("small-sources", size), small);
        ASSERT_EQ(from_small.exit_code, 0) << from_small.err;
        // Using == inside EXPECT_TRUE keeps gtest from printing both binary themes when they
        // differ.
        EXPECT_TRUE(ReadFile(small) == ReadFile(large));
    }
}

TEST_F(Sources, BitmapThatIsNoPictureStopsTheRunNamingIt) {
    struct Case {
        const char* label;
        const char* source;
        std::optional<std::string> content;  // none: the file is missing
    };
    // Twenty bytes of a bitmap hold the file header and only 6 bytes of the info header.
    const Case cases[] = {
        {"text", "clouds.bmp", "this is not a picture\n"},
        {"empty", "view.bmp", ""},
        {"header cut short", "cloudshgt.bmp", BlackBitmap(100, 100).substr(0, 20)},
        {"missing", "view.bmp", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own folder named after its label and starts from three valid
        // 1300-pixel bitmaps. It then spoils only the named one.
        const fs::path sources = SourceFolder(c.label, 1300);
        if (c.content) {
            WriteFile(sources / c.source, *c.content);
        } else {
            fs::remove(sources / c.source);
        }
        const fs::path out = dir_.path() / "out" / c.label;
        // Generate creates the out folder first, so the emptiness check below runs on a folder
        // that exists.
        const RunResult result = Generate(sources, out / "theme.wtb");
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        // The message must name the spoiled bitmap by its full path, not only the folder.
        EXPECT_THAT(result.err, HasSubstr((sources / c.source).string()));
        EXPECT_TRUE(fs::is_empty(out)) << "files made for a run that failed";
    }
}

}  // namespace
}  // namespace nimbrel::robustness
