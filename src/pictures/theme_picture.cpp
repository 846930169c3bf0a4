/*
 * Draws a theme as pictures. RenderThemePicture lays four panels of 64 x 64 cells out in a 2 x 2
 * grid under a title, and RenderCloudsPicture stretches the clouds panel alone over a given size.
 * PanelOrigin fixes every panel's place from the cell size, and the Painter wrapper draws
 * headings, cell fills, frames and legends relative to it. The colour functions map block values
 * through Ramp's colour stops, and the legend bars call the same functions, so keys and cells
 * agree.
 */
#include "pictures/theme_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace nimbrel {

namespace {

constexpr int kMargin = 12;
constexpr int kTitleHeight = 26;
constexpr int kHeadingHeight = 18;
constexpr int kLegendRow = 13;
constexpr int kLegendRows = 3;
// Three legend rows plus 8 pixels before the next panel's heading: 3 * 13 + 8 = 47.
constexpr int kLegendHeight = kLegendRows * kLegendRow + 8;
constexpr int kSwatch = 9;
// Wind arrows stand on the middle of blocks of this many cells.
constexpr int kArrowSpacing = 8;
// Top of the altitude ramp and its legend bar; higher values take the last colour.
constexpr double kTopAltitude = 16000;
constexpr double kBestVisibility = 120000;
constexpr double kColdest = -40;
constexpr double kWarmest = 40;
// Wind speed at which an arrow reaches full length; slower winds shrink it, but not below a
// quarter.
constexpr double kStrongestWind = 75;

constexpr QRgb kBackground = qRgb(250, 250, 246);
constexpr QRgb kInk = qRgb(30, 30, 30);
constexpr QRgb kUnlimited = qRgb(255, 255, 255);
constexpr QRgb kStratus[] = {qRgb(150, 156, 168), qRgb(104, 110, 128)};  // 6/8, 8/8
constexpr QRgb kCumulus[] = {qRgb(242, 240, 226), qRgb(218, 214, 188), qRgb(188, 182, 150),
                             qRgb(152, 144, 104)};  // 2, 4, 6, 8 eighths
constexpr QRgb kThunderstormCloud = qRgb(96, 60, 116);

// One point of a colour ramp; Ramp needs the stops listed in rising order of `at`.
struct Stop {
    double at;
    QRgb colour;
};

// Blends linearly between the two stops around `value` and clamps to the end colours outside them.
// For AltitudeColour(2800), between stop 0 (24, 84, 48) and stop 5600 (120, 180, 70), t is 0.5, so
// each channel rounds to (72, 132, 59). Needs at least one stop, since `last` is end() - 1.
QRgb Ramp(double value, std::initializer_list<Stop> stops) {
    const Stop* first = stops.begin();
    const Stop* last = stops.end() - 1;
    if (value <= first->at) return first->colour;
    if (value >= last->at) return last->colour;
    for (const Stop* s = first; s != last; ++s) {
        const Stop& next = *(s + 1);
        if (value > next.at) continue;
        const double t = (value - s->at) / (next.at - s->at);
        const auto mix = [t](int a, int b) {
            return static_cast<int>(std::lround(a + (b - a) * t));
        };
        return qRgb(mix(qRed(s->colour), qRed(next.colour)),
                    mix(qGreen(s->colour), qGreen(next.colour)),
                    mix(qBlue(s->colour), qBlue(next.colour)));
    }
    return last->colour;
}

// The layers below the high cirrus, which every block ends with.
bool HasLowClouds(const WeatherBlock& block) {
    // Only clouds[0] is checked: a block counts as clear when its first layer is the cirrus.
    return !block.clouds.empty() && block.clouds[0].type != CLOUDS_CIRRUS;
}

// Origin of a panel's cell (0, 0). Columns sit one panel side plus a margin apart; a bottom-row
// panel also leaves room for the top row's legend and its own heading. With cell size 8 (side
// 512), Temperature starts at (12 + 524, 56 + 512 + 47 + 18) = (536, 633).
QPoint PanelOrigin(ThemePanel panel, int cell_size) {
    const int side = kGridSize * cell_size;
    const int column = panel == ThemePanel::Clouds || panel == ThemePanel::Visibility ? 0 : 1;
    const int row = panel == ThemePanel::Clouds || panel == ThemePanel::Heights ? 0 : 1;
    return {kMargin + column * (side + kMargin), kMargin + kTitleHeight + kHeadingHeight +
                                                     row * (side + kLegendHeight + kHeadingHeight)};
}

class Painter {
  public:
    // All later text uses this 10-pixel font unless a caller saves the painter and changes it.
    Painter(QImage& image, int cell_size) : painter_(&image), cell_size_(cell_size) {
        QFont font = painter_.font();
        font.setPixelSize(10);
        painter_.setFont(font);
    }

    QPainter& painter() { return painter_; }

    // The heading fills the kHeadingHeight strip just above the panel origin. Save and restore
    // keep the bold font and the pen from reaching later drawing.
    void Heading(ThemePanel panel, const QString& text) {
        const QPoint origin = PanelOrigin(panel, cell_size_);
        QFont bold = painter_.font();
        bold.setBold(true);
        painter_.save();
        painter_.setFont(bold);
        painter_.setPen(QColor(kInk));
        painter_.drawText(QRect(origin.x(), origin.y() - kHeadingHeight, Side(), kHeadingHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        painter_.restore();
    }

    // Fills every cell of a panel with the colour `colour_of` gives for its block.
    template <class ColourOf>
    void Cells(const ThemeContents& theme, ThemePanel panel, ColourOf colour_of) {
        for (const ThemeCell& cell : theme.cells) {
            painter_.fillRect(PanelCell(panel, cell.x, cell.y, cell_size_),
                              QColor(colour_of(cell.block)));
        }
    }

    // The rectangle lies one pixel outside the cells on every side, so it does not cover the edge
    // cells.
    void Frame(ThemePanel panel) {
        const QPoint origin = PanelOrigin(panel, cell_size_);
        painter_.setPen(QColor(kInk));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(origin.x() - 1, origin.y() - 1, Side() + 1, Side() + 1);
    }

    // A legend row under a panel: swatches with words, left to right.
    struct Item {
        QRgb colour;
        QString text;
    };
    void LegendRow(ThemePanel panel, int row, std::initializer_list<Item> items) {
        QPoint at = LegendPlace(panel, row);
        for (const Item& item : items) {
            // Colour 0 marks an item that has text only, with no swatch.
            if (item.colour != 0) {
                Swatch(at, item.colour);
                at.rx() += kSwatch + 3;
            }
            const int width = painter_.fontMetrics().horizontalAdvance(item.text);
            painter_.setPen(QColor(kInk));
            painter_.drawText(QRect(at.x(), at.y(), width + 2, kLegendRow),
                              Qt::AlignLeft | Qt::AlignVCenter, item.text);
            // An empty text still advances 8 pixels, which is how swatches without words are
            // spaced: swatch 12 plus 8, or 20 apart.
            at.rx() += width + 8;
        }
    }

    // A colour bar from `low` to `high` with the two ends and the middle written under it.
    template <class ColourOf>
    void LegendBar(ThemePanel panel, int row, double low, double high, ColourOf colour_of,
                   const QString& unit) {
        const QPoint at = LegendPlace(panel, row);
        // The bar is 100 pixels shorter than the panel side or 260, whichever is less, leaving
        // room for the unit. At cell size 4 the side is 256 and the bar 156 wide.
        const int width = std::min(Side(), 260) - 100;
        // Each one-pixel column takes its share of the range, so column 0 is `low` and column
        // width - 1 is exactly `high`.
        for (int i = 0; i < width; ++i) {
            painter_.fillRect(at.x() + i, at.y() + 2, 1, kSwatch,
                              QColor(colour_of(low + (high - low) * i / (width - 1))));
        }
        painter_.setPen(QColor(kInk));
        painter_.drawText(QRect(at.x() + width + 4, at.y(), 60, kLegendRow),
                          Qt::AlignLeft | Qt::AlignVCenter, unit);
        // The end and middle values are written on the next legend row, so a bar drawn at row 0
        // also takes row 1.
        const QPoint below = LegendPlace(panel, row + 1);
        const double marks[] = {low, (low + high) / 2, high};
        const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int i = 0; i < 3; ++i) {
            const int centre = at.x() + width * i / 2;
            // Each label box is 60 wide and shifted so the low value starts at the bar's start,
            // the middle centres on its midpoint and the high value ends at its end.
            painter_.drawText(QRect(centre - (i == 0   ? 0
                                              : i == 1 ? 30
                                                       : 60),
                                    below.y(), 60, kLegendRow),
                              alignments[i] | Qt::AlignVCenter, QString::number(marks[i]));
        }
    }

    void Swatch(QPoint at, QRgb colour) {
        painter_.setPen(QColor(kInk));
        painter_.setBrush(QColor(colour));
        // Drawn kSwatch - 1 wide so the outline makes it kSwatch pixels across. The brush is
        // cleared after, so later rectangles stay hollow.
        painter_.drawRect(at.x(), at.y() + 2, kSwatch - 1, kSwatch - 1);
        painter_.setBrush(Qt::NoBrush);
    }

    int Side() const { return kGridSize * cell_size_; }
    int cell_size() const { return cell_size_; }

  private:
    // Legend rows start 4 pixels below the panel and are kLegendRow apart.
    QPoint LegendPlace(ThemePanel panel, int row) const {
        const QPoint origin = PanelOrigin(panel, cell_size_);
        return {origin.x(), origin.y() + Side() + 4 + row * kLegendRow};
    }

    QPainter painter_;
    int cell_size_;
};

// The clouds of every cell, each in the box `box_of(x, y)` gives: the colour of its lowest layer,
// and marks in quarters of the box, so the cloud colour stays readable in the upper left.
template <class BoxOf>
void DrawCloudCells(QPainter& painter, const ThemeContents& theme, BoxOf box_of) {
    for (const ThemeCell& cell : theme.cells) {
        const QRect box = box_of(cell.x, cell.y);
        // In RenderCloudsPicture, a picture narrower or shorter than 64 pixels leaves some cells
        // with no rows or columns.
        if (box.isEmpty()) continue;
        painter.fillRect(box, QColor(CloudColour(cell.block)));
        if (box.width() < 2 || box.height() < 2) continue;  // no room for a quarter
        std::int32_t precip = PRECIPITATION_NONE;
        bool thunderstorm = false;
        for (const CloudLayer& layer : cell.block.clouds) {
            // What falls from the lowest layer that brings any.
            if (precip == PRECIPITATION_NONE && layer.type != CLOUDS_CIRRUS) precip = layer.precip;
            // A thunderstorm in any layer marks the cell, not only one in the lowest layer.
            thunderstorm = thunderstorm || layer.type == CLOUDS_THUNDERSTORM;
        }
        // Halves round down, so in an odd box the marks leave the last row and column in the cloud
        // colour: a 5-pixel box has 2-pixel marks.
        const int half_width = box.width() / 2;
        const int half_height = box.height() / 2;
        if (precip != PRECIPITATION_NONE) {
            painter.fillRect(box.x(), box.y() + half_height, half_width, half_height,
                             QColor(precip == PRECIPITATION_SNOW ? kSnowMark : kRainMark));
        }
        if (thunderstorm) {
            painter.fillRect(box.x() + half_width, box.y(), half_width, half_height,
                             QColor(kThunderstormMark));
        }
    }
}

void DrawClouds(Painter& p, const ThemeContents& theme) {
    const ThemePanel panel = ThemePanel::Clouds;
    p.Heading(panel, QStringLiteral("Clouds (lowest layer)"));
    DrawCloudCells(p.painter(), theme, [&p](int x, int y) {
        return PanelCell(ThemePanel::Clouds, x, y, p.cell_size());
    });
    p.Frame(panel);
    p.LegendRow(panel, 0,
                {{kClearSky, QStringLiteral("none")},
                 {kStratus[0], QString()},
                 {kStratus[1], QStringLiteral("stratus 6, 8/8")}});
    p.LegendRow(panel, 1,
                {{kCumulus[0], QString()},
                 {kCumulus[1], QString()},
                 {kCumulus[2], QString()},
                 {kCumulus[3], QStringLiteral("cumulus 2, 4, 6, 8/8")}});
    p.LegendRow(panel, 2,
                {{kRainMark, QStringLiteral("rain")},
                 {kSnowMark, QStringLiteral("snow")},
                 {kThunderstormMark, QStringLiteral("thunderstorm")}});
}

void DrawHeights(Painter& p, const ThemeContents& theme) {
    const ThemePanel panel = ThemePanel::Heights;
    p.Heading(panel, QStringLiteral("Cloud bases and tops"));
    // The top half gets cell_size / 2 rows and the base the rest, so an odd cell size gives the
    // base one more row: 5 gives 2 and 3.
    const int half = std::max(1, p.cell_size() / 2);
    for (const ThemeCell& cell : theme.cells) {
        const QRect box = PanelCell(panel, cell.x, cell.y, p.cell_size());
        if (!HasLowClouds(cell.block)) {
            p.painter().fillRect(box, QColor(kClearSky));
            continue;
        }
        // From the lowest base to the highest top of the layers below the cirrus.
        double base = cell.block.clouds[0].lower;
        double top = cell.block.clouds[0].upper;
        for (const CloudLayer& layer : cell.block.clouds) {
            if (layer.type == CLOUDS_CIRRUS) continue;
            base = std::min(base, layer.lower);
            top = std::max(top, layer.upper);
        }
        p.painter().fillRect(box.x(), box.y(), box.width(), half, QColor(AltitudeColour(top)));
        p.painter().fillRect(box.x(), box.y() + half, box.width(), box.height() - half,
                             QColor(AltitudeColour(base)));
    }
    p.Frame(panel);
    p.LegendBar(panel, 0, 0, kTopAltitude, AltitudeColour, QStringLiteral("altitude"));
    p.LegendRow(
        panel, 2,
        {{0, QStringLiteral("cell: top above, base below")}, {kClearSky, QStringLiteral("none")}});
}

void DrawVisibility(Painter& p, const ThemeContents& theme) {
    const ThemePanel panel = ThemePanel::Visibility;
    p.Heading(panel, QStringLiteral("Visibility"));
    p.Cells(theme, panel,
            [](const WeatherBlock& block) { return VisibilityColour(block.visibility); });
    p.Frame(panel);
    p.LegendBar(panel, 0, 0, kBestVisibility, VisibilityColour, QStringLiteral("visibility"));
    p.LegendRow(panel, 2, {{kUnlimited, QStringLiteral("unlimited")}});
}

void DrawArrow(QPainter& painter, QPointF centre, double direction, double speed, double reach) {
    if (speed <= 0) {
        painter.drawEllipse(centre, 2.0, 2.0);  // calm
        return;
    }
    // The direction the wind comes from, clockwise from north (up); the arrow flies with it.
    const double angle = (direction + 180) * std::numbers::pi / 180;
    // At cell size 8 the reach is 57.6 pixels, and a speed of 15 gives 15 / 75 = 0.2, raised to
    // 0.25, so the arrow is 14.4 pixels long.
    const double length = reach * std::clamp(speed / kStrongestWind, 0.25, 1.0);
    // Screen y grows downward, so north is (0, -1). Direction 0, wind from the north, gives angle
    // pi and an arrow pointing down.
    const QPointF along(std::sin(angle), -std::cos(angle));
    const QPointF tip = centre + along * (length / 2);
    const QPointF tail = centre - along * (length / 2);
    painter.drawLine(tail, tip);
    const QPointF across(-along.y(), along.x());
    // The head is a quarter of the length but at least 3 pixels, so short arrows keep a visible
    // point.
    const double head = std::max(3.0, length / 4);
    QPainterPath arrow_head;
    arrow_head.moveTo(tip);
    arrow_head.lineTo(tip - along * head + across * (head / 2));
    arrow_head.lineTo(tip - along * head - across * (head / 2));
    arrow_head.closeSubpath();
    painter.fillPath(arrow_head, painter.pen().color());
}

void DrawTemperature(Painter& p, const ThemeContents& theme) {
    const ThemePanel panel = ThemePanel::Temperature;
    p.Heading(panel, QStringLiteral("Temperature and wind"));
    p.Cells(theme, panel,
            [](const WeatherBlock& block) { return TemperatureColour(block.temperature); });
    QPainter& painter = p.painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(kInk), 1.2));
    // An arrow spans 90% of an 8-cell block, leaving a gap between neighbouring arrows.
    const double reach = kArrowSpacing * p.cell_size() * 0.9;
    double speed_shown = 0;
    double direction_shown = 0;
    for (const ThemeCell& cell : theme.cells) {
        // Only cells whose x and y are both 4 mod 8, the middle of each 8 x 8 block, carry an
        // arrow.
        if (cell.x % kArrowSpacing != kArrowSpacing / 2 ||
            cell.y % kArrowSpacing != kArrowSpacing / 2) {
            continue;
        }
        const WindLayer& wind = cell.block.winds[0];
        const QRect box = PanelCell(panel, cell.x, cell.y, p.cell_size());
        // The top-left corner of the middle cell is the exact centre of its 8 x 8 block: cell 4
        // starts at 4 * cell_size, the block's midpoint.
        DrawArrow(painter, QPointF(box.left(), box.top()), wind.direction, wind.speed, reach);
        // The legend reports the wind of the last arrow drawn; both values stay 0 when no cell
        // lies on an arrow position.
        speed_shown = wind.speed;
        direction_shown = wind.direction;
    }
    painter.restore();
    p.Frame(panel);
    p.LegendBar(panel, 0, kColdest, kWarmest, TemperatureColour, QStringLiteral("temperature"));
    p.LegendRow(panel, 2,
                {{0, QStringLiteral("wind %1 from %2°, arrows fly with it")
                         .arg(speed_shown)
                         .arg(direction_shown)}});
}

}  // namespace

QRect PanelCell(ThemePanel panel, int x, int y, int cell_size) {
    const QPoint origin = PanelOrigin(panel, cell_size);
    return {origin.x() + x * cell_size, origin.y() + y * cell_size, cell_size, cell_size};
}

QRgb CloudColour(const WeatherBlock& block) {
    if (!HasLowClouds(block)) return kClearSky;
    const CloudLayer& lowest = block.clouds[0];
    // Counts how many limits the coverage exceeds, giving the index into the colour table. Cumulus
    // with coverage 5 passes 2 and 4 but not 6, so it gets kCumulus[2].
    const auto eighths = [&lowest](std::initializer_list<int> limits) {
        std::size_t i = 0;
        for (const int limit : limits) {
            if (lowest.coverage <= limit) return i;
            ++i;
        }
        return i;
    };
    switch (lowest.type) {
        case CLOUDS_STRATUS:
            // Stratus coverage up to 6 takes the first of its two colours; above 6 it takes the
            // second.
            return kStratus[eighths({6})];
        case CLOUDS_CUMULUS:
            return kCumulus[eighths({2, 4, 6})];
        default:
            return kThunderstormCloud;
    }
}

QRgb AltitudeColour(double altitude) {
    return Ramp(altitude, {{0, qRgb(24, 84, 48)},
                           {kTopAltitude * 0.35, qRgb(120, 180, 70)},
                           {kTopAltitude * 0.7, qRgb(240, 210, 90)},
                           {kTopAltitude, qRgb(250, 246, 236)}});
}

QRgb VisibilityColour(double visibility) {
    // Compared exactly, so only the marker value is unlimited; any other value above
    // kBestVisibility takes the ramp's last colour.
    if (visibility == kUnlimitedVisibility) return kUnlimited;
    return Ramp(visibility, {{0, qRgb(96, 74, 58)},
                             {kBestVisibility * 0.4, qRgb(184, 170, 148)},
                             {kBestVisibility, qRgb(150, 210, 246)}});
}

QRgb TemperatureColour(double temperature) {
    // 0 degrees falls on the near-white middle stop, so the colour turns from blue to red at
    // freezing.
    return Ramp(
        temperature,
        {{kColdest, qRgb(36, 70, 190)}, {0, qRgb(236, 236, 240)}, {kWarmest, qRgb(200, 40, 30)}});
}

QImage RenderCloudsPicture(const ThemeContents& theme, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kClearSky);
    QPainter painter(&image);
    // Cell x covers the columns from x * width / 64 up to the next cell's, so the cells share out
    // a width that 64 does not divide.
    DrawCloudCells(painter, theme, [size](int x, int y) {
        // With width 100, the edges of cells 0 to 3 fall at 0, 1, 3 and 4, so those cells take 1,
        // 2 and 1 columns. The last edge is exactly 100.
        const auto edge = [](int cell, int length) { return cell * length / kGridSize; };
        const int left = edge(x, size.width());
        const int top = edge(y, size.height());
        return QRect(left, top, edge(x + 1, size.width()) - left, edge(y + 1, size.height()) - top);
    });
    return image;
}

QImage RenderThemePicture(const ThemeContents& theme, const QString& title, int cell_size) {
    // Out-of-range cell sizes are clamped rather than refused.
    cell_size = std::clamp(cell_size, kMinPictureCellSize, kMaxPictureCellSize);
    const int side = kGridSize * cell_size;
    // Temperature is the bottom-right panel, so its origin plus one side, a legend and a margin
    // gives the picture size. At cell size 8 that is (536 + 512 + 12) x (633 + 512 + 47 + 12) =
    // 1060 x 1204.
    const QPoint bottom_right = PanelOrigin(ThemePanel::Temperature, cell_size);
    QImage image(bottom_right.x() + side + kMargin,
                 bottom_right.y() + side + kLegendHeight + kMargin, QImage::Format_RGB32);
    image.fill(kBackground);
    Painter p(image, cell_size);
    {
        QFont big = p.painter().font();
        big.setPixelSize(15);
        big.setBold(true);
        p.painter().save();
        p.painter().setFont(big);
        p.painter().setPen(QColor(kInk));
        p.painter().drawText(QRect(kMargin, kMargin, image.width() - 2 * kMargin, kTitleHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, title);
        p.painter().restore();
    }
    DrawClouds(p, theme);
    DrawHeights(p, theme);
    DrawVisibility(p, theme);
    DrawTemperature(p, theme);
    return image;
}

}  // namespace nimbrel
