// The window at 200 % display scaling (QT_SCALE_FACTOR=2, set before the application starts):
// the legends and the brush circle are drawn at the screen's pixel density, the maps stay blocks.
// A 1x picture stretched to 2x is made of solid 2 x 2 blocks; detail inside a block is what only
// drawing at 2x gives.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "ui/legends.h"
#include "ui/map_preview.h"

namespace nimbrel {
namespace {

// The 2 x 2 blocks of `picture` (device pixels) within `area` (logical pixels) that hold more
// than one colour.
int MixedBlocks(const QImage& picture, QRect area) {
    int mixed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb corner = picture.pixel(2 * x, 2 * y);
            if (picture.pixel(2 * x + 1, 2 * y) != corner ||
                picture.pixel(2 * x, 2 * y + 1) != corner ||
                picture.pixel(2 * x + 1, 2 * y + 1) != corner) {
                ++mixed;
            }
        }
    }
    return mixed;
}

QImage Grab(QWidget& widget) {
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const QPixmap grabbed = widget.grab();
    EXPECT_EQ(grabbed.devicePixelRatio(), 2.0);
    return grabbed.toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(SharpAtTwiceTheDensityTest, LegendTextsAndLinesAreDrawnAtDevicePixels) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR=2 did not take";
    LegendPicture strip(LegendPicture::Kind::LegendStrip, {649, 17});
    const QImage strip_picture = Grab(strip);
    ASSERT_EQ(strip_picture.size(), QSize(1298, 34));
    // The squares keep their greys and places: square 49 of the clouds at (48..57, 3..12).
    EXPECT_EQ(strip_picture.pixel(2 * 48, 2 * 3), qRgb(49, 49, 49));
    EXPECT_EQ(strip_picture.pixel(2 * 57 + 1, 2 * 12 + 1), qRgb(49, 49, 49));
    EXPECT_EQ(strip_picture.pixel(2 * 48 - 1, 2 * 3), kLegendBackground);
    // The words "none" and "Stratus" have edges finer than a logical pixel.
    EXPECT_GT(MixedBlocks(strip_picture, QRect(18, 0, 25, 15)), 5);
    EXPECT_GT(MixedBlocks(strip_picture, QRect(82, 0, 35, 15)), 5);

    LegendPicture scale(LegendPicture::Kind::ScaleBar, {25, 209});
    const QImage scale_picture = Grab(scale);
    ASSERT_EQ(scale_picture.size(), QSize(50, 418));
    // The upright text "1024 km x 1024 km" left of the bar.
    EXPECT_GT(MixedBlocks(scale_picture, QRect(0, 20, 17, 170)), 20);
    // The bar stays one pixel wide: two device pixels of black across it.
    int black = 0;
    for (int x = 30; x < 50; ++x) black += scale_picture.pixel(x, 200) == qRgb(0, 0, 0) ? 1 : 0;
    EXPECT_EQ(black, 2);
}

TEST(SharpAtTwiceTheDensityTest, TheBrushCircleIsFineTheMapStaysBlocks) {
    MapPreview preview;
    WeatherMap map;
    map.Fill(0x808080);
    preview.Redraw(map);
    const QImage plain = Grab(preview);
    // Cells of a map are blocks at any density.
    EXPECT_EQ(MixedBlocks(plain, QRect(10, 10, 60, 60)), 0);

    preview.SetBrushCursor(4);
    QTest::mouseMove(&preview, QPoint(40, 40));
    ASSERT_TRUE(preview.IsPointed());
    const QImage with_brush = Grab(preview);
    EXPECT_GT(MixedBlocks(with_brush, QRect(10, 10, 60, 60)), 20);
}

}  // namespace
}  // namespace nimbrel
