#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

#include "theme/format.h"
#include "theme/theme_reader.h"

namespace nimbrel {

// A theme drawn for a pilot to read at a glance: four panels in a 2 x 2 grid, each the 64 x 64
// cells with cell (0, 0) top-left as on the maps, under a title line, each with a small legend.
enum class ThemePanel {
    Clouds,       // top-left: the lowest layer's type and coverage, precipitation, thunderstorms
    Heights,      // top-right: upper half of a cell the clouds' top, lower half their base
    Visibility,   // bottom-left
    Temperature,  // bottom-right, with wind arrows
};

inline constexpr int kMinPictureCellSize = 4;
inline constexpr int kMaxPictureCellSize = 32;

// Draws the theme with `cell_size` pixels per cell (kMinPictureCellSize..kMaxPictureCellSize).
QImage RenderThemePicture(const ThemeContents& theme, const QString& title, int cell_size);

// The clouds panel alone, its 64 x 64 cells stretched over the whole picture of `size` pixels,
// without heading, frame or legend: the theme at thumbnail size.
QImage RenderCloudsPicture(const ThemeContents& theme, QSize size);

// Where cell (x, y) of a panel lies in the picture.
QRect PanelCell(ThemePanel panel, int x, int y, int cell_size);

// The colours of the panels, for a block or a value.
QRgb CloudColour(const WeatherBlock& block);  // by the lowest layer
QRgb AltitudeColour(double altitude);
QRgb VisibilityColour(double visibility);  // kUnlimitedVisibility has a colour of its own
QRgb TemperatureColour(double temperature);
// A block whose only layer is the high cirrus: no clouds, no bases and tops.
inline constexpr QRgb kClearSky = qRgb(168, 204, 236);
// Marks in a cell: precipitation in its lower-left quarter, a thunderstorm in its upper right.
inline constexpr QRgb kRainMark = qRgb(30, 80, 220);
inline constexpr QRgb kSnowMark = qRgb(255, 255, 255);
inline constexpr QRgb kThunderstormMark = qRgb(235, 40, 40);

}  // namespace nimbrel
