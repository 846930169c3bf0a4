// The colours a pilot reads off render's picture, as literal values: each cloud class, and the
// ends and middle of the altitude, visibility and temperature scales.

#include "pictures/theme_picture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

#include "../support/bmp_writer.h"
#include "pictures/thumbnail.h"
#include "theme/file_error.h"

namespace nimbrel {
namespace {

std::string Shown(QRgb colour) {
    return "rgb(" + std::to_string(qRed(colour)) + ", " + std::to_string(qGreen(colour)) + ", " +
           std::to_string(qBlue(colour)) + ")";
}

WeatherBlock WithLowestLayer(std::int32_t type, std::int32_t coverage) {
    WeatherBlock block;
    block.clouds.push_back({type, 1000, 3000, coverage, 0, 0, 2});
    return block;
}

TEST(CloudColour, EachCloudClassHasItsOwnColour) {
    WeatherBlock cirrus_only;
    cirrus_only.clouds.push_back({CLOUDS_CIRRUS, 9000, 9500, 2, 0, 0, 2});
    struct Case {
        const char* label;
        WeatherBlock block;
        QRgb expected;
    };
    const Case cases[] = {
        {"no layer at all", WeatherBlock{}, qRgb(168, 204, 236)},
        {"cirrus only: clear", cirrus_only, qRgb(168, 204, 236)},
        {"stratus 6/8", WithLowestLayer(CLOUDS_STRATUS, 6), qRgb(150, 156, 168)},
        {"stratus 8/8", WithLowestLayer(CLOUDS_STRATUS, 8), qRgb(104, 110, 128)},
        {"cumulus 2/8", WithLowestLayer(CLOUDS_CUMULUS, 2), qRgb(242, 240, 226)},
        {"cumulus 4/8", WithLowestLayer(CLOUDS_CUMULUS, 4), qRgb(218, 214, 188)},
        {"cumulus 6/8", WithLowestLayer(CLOUDS_CUMULUS, 6), qRgb(188, 182, 150)},
        {"cumulus 8/8", WithLowestLayer(CLOUDS_CUMULUS, 8), qRgb(152, 144, 104)},
        {"thunderstorm", WithLowestLayer(CLOUDS_THUNDERSTORM, 8), qRgb(96, 60, 116)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(CloudColour(c.block)), Shown(c.expected)) << c.label;
    }
}

// Low tops are dark green, high tops near white; poor visibility brown, the best sky blue;
// the coldest blue, the warmest red.
TEST(ScaleColours, RunFromTheirLowEndToTheirHighEnd) {
    struct Case {
        const char* label;
        QRgb colour;
        QRgb expected;
    };
    const Case cases[] = {
        {"altitude 0 m", AltitudeColour(0), qRgb(24, 84, 48)},
        {"altitude 5600 m", AltitudeColour(5600), qRgb(120, 180, 70)},
        {"altitude 16000 m", AltitudeColour(16000), qRgb(250, 246, 236)},
        {"altitude above the scale", AltitudeColour(20000), qRgb(250, 246, 236)},
        {"visibility 0 m", VisibilityColour(0), qRgb(96, 74, 58)},
        {"visibility 120 km", VisibilityColour(120000), qRgb(150, 210, 246)},
        {"visibility unlimited", VisibilityColour(kUnlimitedVisibility), qRgb(255, 255, 255)},
        {"temperature -40", TemperatureColour(-40), qRgb(36, 70, 190)},
        {"temperature 0", TemperatureColour(0), qRgb(236, 236, 240)},
        {"temperature +40", TemperatureColour(40), qRgb(200, 40, 30)},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.colour), Shown(c.expected)) << c.label;
}

// A rendered theme read as a pilot reads it: the clouds panel's cells in their literal colours,
// the cloud colour in the upper-left quarter, a thunderstorm's mark in the upper right, rain or
// snow in the lower left.
TEST(RenderedClouds, KnownCellsShowTheirColoursAndMarks) {
    const auto with_precipitation = [](std::int32_t precip) {
        WeatherBlock block = WithLowestLayer(CLOUDS_STRATUS, 8);
        block.clouds[0].precip = precip;
        return block;
    };
    struct Case {
        const char* label;
        WeatherBlock block;
        QRgb upper_left;
        QRgb upper_right;
        QRgb lower_left;
    };
    const QRgb clear = qRgb(168, 204, 236);
    const QRgb overcast = qRgb(104, 110, 128);
    const QRgb storm = qRgb(96, 60, 116);
    const Case cases[] = {
        {"clear", WeatherBlock{}, clear, clear, clear},
        {"stratus 8/8", WithLowestLayer(CLOUDS_STRATUS, 8), overcast, overcast, overcast},
        {"cumulus 2/8", WithLowestLayer(CLOUDS_CUMULUS, 2), qRgb(242, 240, 226),
         qRgb(242, 240, 226), qRgb(242, 240, 226)},
        {"cumulus 8/8", WithLowestLayer(CLOUDS_CUMULUS, 8), qRgb(152, 144, 104),
         qRgb(152, 144, 104), qRgb(152, 144, 104)},
        {"thunderstorm", WithLowestLayer(CLOUDS_THUNDERSTORM, 8), storm, qRgb(235, 40, 40), storm},
        {"stratus 8/8 with rain", with_precipitation(PRECIPITATION_RAIN), overcast, overcast,
         qRgb(30, 80, 220)},
        {"stratus 8/8 with snow", with_precipitation(PRECIPITATION_SNOW), overcast, overcast,
         qRgb(255, 255, 255)},
    };
    ThemeContents theme;
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) theme.cells.push_back({x, y, {}});
    }
    constexpr int kRow = 10;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        theme.cells[static_cast<std::size_t>(kRow * kGridSize + 2 + 2 * i)].block = cases[i].block;
    }
    constexpr int kCell = 8;
    const QImage picture = RenderThemePicture(theme, QStringLiteral("known cells"), kCell);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const QRect box = PanelCell(ThemePanel::Clouds, 2 + 2 * i, kRow, kCell);
        EXPECT_EQ(Shown(picture.pixel(box.topLeft() + QPoint(1, 1))), Shown(c.upper_left))
            << c.label;
        EXPECT_EQ(Shown(picture.pixel(box.topLeft() + QPoint(kCell - 2, 1))), Shown(c.upper_right))
            << c.label;
        EXPECT_EQ(Shown(picture.pixel(box.topLeft() + QPoint(1, kCell - 2))), Shown(c.lower_left))
            << c.label;
    }
}

// The arrows of the temperature panel fly with the wind: a wind from the west has its heads on
// the east end. Counted as the dark pixels at each end of the arrow at cell (4, 4): the head, a
// filled triangle, outweighs the bare tail.
TEST(WindArrows, HeadsLieDownwindOfTheirCells) {
    struct Case {
        double from;
        const char* head_end;
    };
    const Case cases[] = {{270, "east"}, {0, "south"}, {90, "west"}, {180, "north"}};
    for (const Case& c : cases) {
        ThemeContents theme;
        for (int y = 0; y < kGridSize; ++y) {
            for (int x = 0; x < kGridSize; ++x) {
                ThemeCell cell{x, y, {}};
                cell.block.winds[0].speed = 75;
                cell.block.winds[0].direction = c.from;
                theme.cells.push_back(cell);
            }
        }
        constexpr int kCell = 4;
        const QImage picture = RenderThemePicture(theme, QStringLiteral("wind"), kCell);
        const QPoint centre = PanelCell(ThemePanel::Temperature, 4, 4, kCell).topLeft();
        const int half = 8 * kCell * 9 / 20;  // half the arrow's length at full speed
        std::map<std::string, int> dark;
        for (int dy = -half - 2; dy <= half + 2; ++dy) {
            for (int dx = -half - 2; dx <= half + 2; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) < half / 2) continue;
                if (qRed(picture.pixel(centre + QPoint(dx, dy))) > 150) continue;
                const char* end = std::abs(dx) > std::abs(dy) ? (dx > 0 ? "east" : "west")
                                                              : (dy > 0 ? "south" : "north");
                ++dark[end];
            }
        }
        const auto heaviest =
            std::max_element(dark.begin(), dark.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        ASSERT_NE(heaviest, dark.end()) << "no arrow drawn, wind from " << c.from;
        EXPECT_EQ(heaviest->first, c.head_end) << "wind from " << c.from;
    }
}

// The drawn thumbnail as the simulator reads it: a 24-bit BMP of the template's size whose rows,
// bottom-up, are padded to whole 32-bit words; a clear sky's colour in every corner. The largest
// template is drawn, one pixel more is refused by name.
TEST(DrawnThumbnail, IsABmpOfTheTemplatesSizeUpToTheLargest) {
    ThemeContents clear;
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) clear.cells.push_back({x, y, {}});
    }
    const auto template_of = [](int width, int height) {
        test::BmpLayout layout;
        layout.width = width;
        layout.height = height;
        return test::BmpBytes(layout, [](int, int) { return qRgb(0, 0, 0); }).toStdString();
    };
    struct Case {
        int width;
        int height;
        std::size_t file_size;  // 54 header bytes and the padded rows
    };
    const Case cases[] = {
        {65, 3, 54 + 196 * 3},    // 195 bytes a row, padded to 196
        {66, 2, 54 + 200 * 2},    // 198, padded to 200
        {64, 2, 54 + 192 * 2},    // no padding
        {2048, 1, 54 + 6144 * 1}  // the largest side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string bmp = DrawThumbnail(clear, "Muster.bmp", template_of(c.width, c.height));
        ASSERT_EQ(bmp.size(), c.file_size);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(bmp.data()),
                                                static_cast<int>(bmp.size()), "BMP");
        ASSERT_EQ(picture.size(), QSize(c.width, c.height));
        for (const QPoint corner : {QPoint(0, 0), QPoint(c.width - 1, 0), QPoint(0, c.height - 1),
                                    QPoint(c.width - 1, c.height - 1)}) {
            EXPECT_EQ(Shown(picture.pixel(corner)), Shown(qRgb(168, 204, 236)))
                << corner.x() << "," << corner.y();
        }
    }
    try {
        DrawThumbnail(clear, "Muster.bmp", template_of(2049, 1));
        ADD_FAILURE() << "a template wider than the largest was drawn";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), "Muster.bmp");
        EXPECT_EQ(error.reason(),
                  "the template is 2049 x 1 pixels; a thumbnail is drawn up to 2048 x 2048");
    }
}

}  // namespace
}  // namespace nimbrel
