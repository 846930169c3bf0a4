#pragma once

#include <QPoint>
#include <cstdint>

#include "theme/weather_map.h"

namespace nimbrel {

// The round brush of "Paint": every cell whose centre lies within `radius` cells of the brush's
// cell. Radius 0 is that one cell.
inline constexpr int kMinBrushRadius = 0;
inline constexpr int kMaxBrushRadius = 8;
inline constexpr int kDefaultBrushRadius = 2;

// The map cell under a position of a preview's inner area, which shows the 65 x 65 map box
// stretched to 200 x 200; positions beyond the map land on its edge cells.
QPoint CellUnder(QPoint preview_position);
// The middle of a cell in the preview's inner area, and a radius of cells in its pixels.
QPointF CellCentreInPreview(QPoint cell);
double CellsInPreview(double cells);

// One press-drag-release of the brush on one map: the map before it, and the map as painted so
// far. Successive positions are joined, so a fast drag leaves no gaps.
class PaintStroke {
  public:
    PaintStroke(const WeatherMap& before, int radius, std::uint32_t colour, QPoint cell);

    void ExtendTo(QPoint cell);

    const WeatherMap& before() const { return before_; }
    const WeatherMap& map() const { return map_; }

  private:
    void Stamp(QPoint cell);

    WeatherMap before_;
    WeatherMap map_;
    int radius_;
    std::uint32_t colour_;
    QPoint last_;
};

}  // namespace nimbrel
