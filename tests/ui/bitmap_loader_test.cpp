/*
 * Checks that bitmaps are read into WholePicture and 64 × 64 WeatherMap values with colours packed
 * as 0x00BBGGRR, top row first. It also checks that every unreadable or wrongly sized file throws
 * FileError carrying the path and a readable reason. Test pictures are written with QImage into a
 * temporary folder per test. A last test loads the bitmaps shipped in the program folder and
 * checks their size and grey levels.
 */
#include "pictures/bitmap_loader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "theme/file_error.h"
#include "ui_harness.h"

namespace nimbrel {
namespace {

class BitmapLoaderTest : public ::testing::Test {
  protected:
    QString Path(const char* name) const { return folder_.filePath(name); }
    // A failed ASSERT here leaves only this helper, so callers go on with a missing or partial
    // file.
    void WriteBytes(const char* name, const QByteArray& bytes) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Deleted with its contents when the fixture ends, so each test starts with an empty folder.
    QTemporaryDir folder_;
};

// Colours come out as 0x00BBGGRR, row by row from the top, in 8-bit and 24-bit files alike.
TEST_F(BitmapLoaderTest, ReadsColoursTopDownAsBlueGreenRed) {
    QImage colour(3, 2, QImage::Format_RGB888);
    colour.fill(Qt::black);
    colour.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
    colour.setPixel(2, 1, qRgb(0xA0, 0xB0, 0xC0));
    ASSERT_TRUE(colour.save(Path("colour.bmp"), "BMP"));
    const WholePicture read = LoadWholePicture(Path("colour.bmp"));
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    // Red 0x11 lands in the low byte and blue 0x33 in the high byte, giving 0x332211.
    EXPECT_EQ(read.At(0, 0), 0x332211u);
    EXPECT_EQ(read.At(2, 1), 0xC0B0A0u);
    // The unset pixel keeps the black fill, which packs to 0.
    EXPECT_EQ(read.At(1, 0), 0u);

    QImage grey(2, 2, QImage::Format_Indexed8);
    // Palette entries 0, 1 and 2 are black, grey 94 and white; the pixels below hold indexes into
    // this table, not colours.
    grey.setColorTable({qRgb(0, 0, 0), qRgb(94, 94, 94), qRgb(255, 255, 255)});
    grey.setPixel(0, 0, 1);
    grey.setPixel(1, 0, 0);
    grey.setPixel(0, 1, 2);
    grey.setPixel(1, 1, 0);
    ASSERT_TRUE(grey.save(Path("grey.bmp"), "BMP"));
    const WholePicture levels = LoadWholePicture(Path("grey.bmp"));
    // Index 1 resolves through the palette to grey 94, so an 8-bit file yields the same packed
    // colours as a 24-bit one.
    EXPECT_EQ(BlueLevel(levels.At(0, 0)), 94);
    EXPECT_EQ(levels.At(0, 1), 0xFFFFFFu);
}

TEST_F(BitmapLoaderTest, MapImageMustBe64By64) {
    QImage map(64, 64, QImage::Format_RGB32);
    map.fill(qRgb(10, 20, 30));
    map.setPixel(63, 0, qRgb(200, 0, 0));
    ASSERT_TRUE(map.save(Path("map.bmp"), "BMP"));
    const WeatherMap read = LoadMapImage(Path("map.bmp"));
    // Fill colour (10, 20, 30) packs to 0x1E140A; At(0, 63) reads the bottom-left pixel.
    EXPECT_EQ(read.At(0, 63), 0x1E140Au);
    EXPECT_EQ(read.At(63, 0), 0x0000C8u);

    // One row short; the loader must reject it and say which size it found.
    ASSERT_TRUE(map.copy(0, 0, 64, 63).save(Path("short.bmp"), "BMP"));
    try {
        LoadMapImage(Path("short.bmp"));
        FAIL() << "a 64 x 63 picture was taken as a map";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), Path("short.bmp").toStdString());
        EXPECT_NE(error.reason().find("64 x 63"), std::string::npos) << error.what();
    }
}

// Each failure names the file and a reason a pilot can act on.
TEST_F(BitmapLoaderTest, FailuresNameTheFileAndTheReason) {
    WriteBytes("empty.bmp", {});
    WriteBytes("text.bmp", "not a picture\n");
    // A folder named like a bitmap, so opening it as a file fails.
    ASSERT_TRUE(QDir(folder_.path()).mkdir("folder.bmp"));
    QImage whole(40, 30, QImage::Format_Indexed8);
    whole.setColorTable({qRgb(0, 0, 0), qRgb(200, 200, 200)});
    whole.fill(1);
    ASSERT_TRUE(whole.save(Path("whole.bmp"), "BMP"));
    QFile saved(Path("whole.bmp"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Dropping the last 40 bytes leaves a valid header over too little pixel data, which must be
    // reported as cut short.
    WriteBytes("cut.bmp", saved.readAll().chopped(40));
    const struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"missing.bmp", test::MissingFileReason()},
        {"empty.bmp", "Unsupported image format"},
        {"text.bmp", "Unsupported image format"},
        {"folder.bmp", test::FolderAsFileReason()},
        {"cut.bmp", "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            LoadWholePicture(Path(c.name));
            FAIL() << "read without error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.operation(), "cannot read bitmap");
            EXPECT_EQ(error.path(), Path(c.name).toStdString());
            EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.reason();
        }
        // Map loading fails on the same files, not only whole-picture loading.
        EXPECT_THROW(LoadMapImage(Path(c.name)), FileError);
    }
}

// The bitmaps the build puts into the program folder: big enough for every cut, and covering
// the levels the maps give meaning to.
TEST(BundledBitmapsTest, CoverTheLevelsOfTheirMaps) {
    const QString folder = QStringLiteral(NIMBREL_PROGRAM_DIR "/");
    struct Levels {
        int clear = 0, stratus = 0, cumulus = 0, lowest = 255, highest = 0;
    };
    auto levels_of = [](const WholePicture& bitmap) {
        Levels levels;
        for (std::uint32_t colour : bitmap.colours) {
            const int level = BlueLevel(colour);
            // A grey has equal levels in all three bytes; the break stops counting after the first
            // failure so one bad bitmap reports once.
            EXPECT_EQ(colour, static_cast<std::uint32_t>(level) * 0x010101u) << "not a grey";
            if (colour != static_cast<std::uint32_t>(level) * 0x010101u) break;
            // Level 0 counts as clear sky, 1 to 94 as stratus and 95 and up as cumulus.
            levels.clear += level == 0;
            levels.stratus += level >= 1 && level <= 94;
            levels.cumulus += level >= 95;
            levels.lowest = std::min(levels.lowest, level);
            levels.highest = std::max(levels.highest, level);
        }
        return levels;
    };
    for (const char* name : {kCloudsBitmap, kCloudHeightBitmap, kVisibilityBitmap}) {
        SCOPED_TRACE(name);
        const WholePicture bitmap = LoadWholePicture(folder + name);
        // Each cut takes a 64 × 64 piece starting at up to kClickCutLimit, so the bitmap must
        // reach that far.
        EXPECT_GE(bitmap.width, kClickCutLimit + 64);
        EXPECT_GE(bitmap.height, kClickCutLimit + 64);
        const Levels levels = levels_of(bitmap);
        EXPECT_EQ(levels.lowest, 0);
        EXPECT_EQ(levels.highest, 255);
        if (std::string(name) == kCloudsBitmap) {
            // Clear sky, stratus and cumulus each a real share of the area.
            const auto tenth = bitmap.colours.size() / 10;
            EXPECT_GT(levels.clear, tenth);
            EXPECT_GT(levels.stratus, tenth);
            EXPECT_GT(levels.cumulus, tenth);
        }
    }
    QFile file(folder + kTemplateBitmap);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    ASSERT_EQ(header.size(), 30);
    EXPECT_EQ(header.left(2), "BM");
    // In a BMP the bits-per-pixel field starts at byte 28, after the 14-byte file header and 14
    // bytes of the info header.
    EXPECT_EQ(header[28], 24) << "bits per pixel";
    const QImage thumbnail(folder + kTemplateBitmap);
    // A thumbnail template in colour, not grey.
    EXPECT_FALSE(thumbnail.allGray());
}

}  // namespace
}  // namespace nimbrel
