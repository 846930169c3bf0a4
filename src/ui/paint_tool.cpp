/*
 * Converts between preview pixels and map cells, and paints strokes: each stroke copies the map,
 * stamps a disc at the first cell, then stamps again at every cell on the straight path to each
 * later position.
 */
#include "ui/paint_tool.h"

#include <algorithm>
#include <cstdlib>

namespace nimbrel {

namespace {

// The preview draws the 65 pixels of a map box over 200 screen pixels.
constexpr int kBoxPixels = WeatherMap::kSize + 1;
constexpr double kPreviewPixels = 200.0;

}  // namespace

QPoint CellUnder(QPoint preview_position) {
    const auto cell = [](int pixel) {
        // Integer arithmetic: pixel 196 gives 12740 / 200 = 63, pixel 199 gives 64, clamped to 63,
        // and -5 gives 0.
        return std::clamp(pixel * kBoxPixels / static_cast<int>(kPreviewPixels), 0,
                          WeatherMap::kSize - 1);
    };
    return {cell(preview_position.x()), cell(preview_position.y())};
}

QPointF CellCentreInPreview(QPoint cell) {
    return {CellsInPreview(cell.x() + 0.5), CellsInPreview(cell.y() + 0.5)};
}

double CellsInPreview(double cells) {
    return cells * kPreviewPixels / kBoxPixels;
}

PaintStroke::PaintStroke(const WeatherMap& before, int radius, std::uint32_t colour, QPoint cell)
    : before_(before), map_(before), radius_(radius), colour_(colour), last_(cell) {
    Stamp(cell);
}

void PaintStroke::ExtendTo(QPoint cell) {
    // One stamp per cell along the way, as a line is drawn cell by cell.
    const QPoint from = last_;
    // Steps is the larger axis distance, so (0, 0) to (3, 1) stamps (1, 0), (2, 0), (3, 1); the
    // same cell again gives zero steps and no stamp.
    const int steps = std::max(std::abs(cell.x() - from.x()), std::abs(cell.y() - from.y()));
    for (int i = 1; i <= steps; ++i) {
        Stamp({from.x() + (cell.x() - from.x()) * i / steps,
               from.y() + (cell.y() - from.y()) * i / steps});
    }
    last_ = cell;
}

void PaintStroke::Stamp(QPoint cell) {
    for (int dy = -radius_; dy <= radius_; ++dy) {
        for (int dx = -radius_; dx <= radius_; ++dx) {
            const int x = cell.x() + dx;
            const int y = cell.y() + dy;
            // A disc test on offsets: radius 2 paints 13 cells, radius 0 only the centre; cells
            // off the map are skipped, leaving part of a disc at the edge.
            if (dx * dx + dy * dy > radius_ * radius_ || x < 0 || y < 0 || x >= WeatherMap::kSize ||
                y >= WeatherMap::kSize) {
                continue;
            }
            map_.Set(x, y, colour_);
        }
    }
}

}  // namespace nimbrel
