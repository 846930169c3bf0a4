#include "pictures/source_picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <string>

#include "../support/bmp_writer.h"
#include "pictures/bitmap_loader.h"
#include "theme/file_error.h"

namespace nimbrel {
namespace {

using test::BmpBytes;
using test::BmpLayout;

// Every pixel its own colour, so a piece from the wrong row, column or palette entry shows.
std::uint32_t ColourAt(int x, int y) {
    return static_cast<std::uint32_t>(qRgb((x * 3) & 255, (y * 5) & 255, (x + 2 * y) & 255));
}
std::uint32_t IndexAt(int x, int y) {
    return static_cast<std::uint32_t>((x * 7 + y * 3) % 256);
}
std::vector<QRgb> ColourPalette(int size) {
    std::vector<QRgb> palette;
    for (int i = 0; i < size; ++i) palette.push_back(qRgb(i, 255 - i, (i * 3) & 255));
    return palette;
}

class SourcePictureTest : public ::testing::Test {
  protected:
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = folder_.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir folder_;
};

// Pieces read from the file match the pieces of the picture read whole, inside and across every
// edge, for each kind of BMP read piece by piece; odd widths pad every row.
TEST_F(SourcePictureTest, PiecesMatchThePictureReadWhole) {
    const struct {
        const char* name;
        BmpLayout layout;
    } kinds[] = {
        {"colour24.bmp", {67, 70, 24, false, {}}},
        {"colour24-top-down.bmp", {66, 71, 24, true, {}}},
        {"palette8.bmp", {70, 69, 8, false, ColourPalette(256)}},
        {"palette8-top-down.bmp", {65, 72, 8, true, ColourPalette(256)}},
        // Indices beyond a short palette read as black.
        {"palette8-short.bmp", {73, 66, 8, false, ColourPalette(100)}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path =
            Write(kind.name, BmpBytes(kind.layout, kind.layout.bits == 8 ? IndexAt : ColourAt));
        const SourcePicture picture = SourcePicture::Open(path);
        EXPECT_TRUE(picture.ReadsPieces());
        EXPECT_EQ(picture.Width(), kind.layout.width);
        EXPECT_EQ(picture.Height(), kind.layout.height);
        const WholePicture whole = LoadWholePicture(path);
        const int w = kind.layout.width;
        const int h = kind.layout.height;
        const struct {
            int ox, oy;
        } places[] = {{0, 0},     {1, 1}, {-5, -3}, {w - 64, h - 64}, {w - 10, h - 7}, {w - 1, 0},
                      {0, h - 1}, {w, h}, {-64, 0}, {3, -63},         {w + 5, 2}};
        for (const auto& place : places) {
            SCOPED_TRACE(std::to_string(place.ox) + ", " + std::to_string(place.oy));
            EXPECT_EQ(picture.Piece(place.ox, place.oy), CutMap(whole, place.ox, place.oy));
        }
        // The whole picture itself is right, so the two readers are not wrong alike.
        QRgb corner = ColourAt(w - 1, h - 1);
        if (kind.layout.bits == 8) {
            const std::size_t index = IndexAt(w - 1, h - 1);
            const std::vector<QRgb>& palette = kind.layout.palette;
            corner = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
        }
        EXPECT_EQ(picture.Piece(w - 64, h - 64).At(63, 63), ToMapColour(corner));
    }
}

// Pictures of other kinds are read whole and cut the same way.
TEST_F(SourcePictureTest, OtherPicturesAreReadWhole) {
    QImage image(80, 70, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, ColourAt(x, y));
    }
    const QString path = folder_.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(image.save(path, "PNG"));
    const SourcePicture picture = SourcePicture::Open(path);
    EXPECT_FALSE(picture.ReadsPieces());
    EXPECT_EQ(picture.Piece(20, 10), CutMap(LoadWholePicture(path), 20, 10));
    EXPECT_EQ(picture.Piece(20, 10).At(5, 7), ToMapColour(ColourAt(25, 17)));
}

// A file that cannot be read fails as it does for the whole-picture reader, with its reason.
TEST_F(SourcePictureTest, UnreadableFilesFailAsWhenReadWhole) {
    Write("text.bmp", "BM not a picture\n");
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder.bmp")));
    for (const char* name : {"missing.bmp", "text.bmp", "folder.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = folder_.filePath(QLatin1String(name));
        std::string expected;
        try {
            LoadWholePicture(path);
        } catch (const FileError& error) {
            expected = error.what();
        }
        ASSERT_FALSE(expected.empty());
        try {
            SourcePicture::Open(path);
            FAIL() << "opened without error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
}

// A file cut short is refused at the start; one cut short later fails the read of a piece it no
// longer holds. Both name the file.
TEST_F(SourcePictureTest, FileCutShortNamesTheFile) {
    for (const int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        const BmpLayout layout{90, 80, bits, false,
                               bits == 8 ? ColourPalette(256) : std::vector<QRgb>{}};
        const QByteArray bytes = BmpBytes(layout, bits == 8 ? IndexAt : ColourAt);
        const QString cut = Write("cut.bmp", bytes.chopped(50));
        try {
            SourcePicture::Open(cut);
            FAIL() << "a cut-off file was opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), cut.toStdString());
            EXPECT_NE(error.reason().find("cut short"), std::string::npos) << error.reason();
        }

        const QString later = Write("later.bmp", bytes);
        const SourcePicture picture = SourcePicture::Open(later);
        QFile file(later);
        // The last rows in the file are the top rows of the picture.
        ASSERT_TRUE(file.resize(bytes.size() - 20 * ((90 * bits + 31) / 32 * 4)));
        EXPECT_NO_THROW(picture.Piece(0, 20));
        try {
            picture.Piece(0, 0);
            FAIL() << "a piece was read beyond the end of the file";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), later.toStdString());
        }
    }
}

}  // namespace
}  // namespace nimbrel
