#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>
#include <optional>

#include "theme/weather_map.h"

namespace nimbrel {

// The fixed pictures that explain the previews, drawn once into an image of the control's size,
// and on a screen of more than one device pixel to the pixel (display scaling) once more at the
// screen's pixel density, so that their texts and lines stay sharp.
class LegendPicture : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { ScaleBar, LegendStrip };

    LegendPicture(Kind kind, QSize size, QWidget* parent = nullptr);

    // The picture at one device pixel to the pixel.
    const QImage& image() const { return image_; }

    // Frames drawn over the picture, e.g. around the chosen squares of the strip.
    void SetMarks(QList<QRect> marks);
    const QList<QRect>& marks() const { return marks_; }

  signals:
    void clicked(QPoint position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QImage Drawn(qreal pixel_ratio) const;

    Kind kind_;
    QFont font_;
    QImage image_;
    // The picture at the pixel density it was last shown at, when that is not 1.
    QImage dense_image_;
    QList<QRect> marks_;
};

// A grey square of the legend strip: the map it belongs to and its grey level.
struct LegendSquare {
    MapKind map;
    int grey;
};
// The square at a position of the strip, if any, and where a square lies.
std::optional<LegendSquare> LegendSquareAt(QPoint position);
QRect LegendSquareRect(LegendSquare square);

// The frame around a chosen square.
inline constexpr QRgb kMarkColour = qRgb(220, 0, 0);

// The legends' own light background.
inline constexpr QRgb kLegendBackground = qRgb(231, 222, 231);

// A 200-pixel bar with slanted end marks and the area's size written upwards beside it.
void DrawScaleBar(QImage& image, const QFont& font);

// The grey squares of each map's levels with their words, one section under each preview.
void DrawLegendStrip(QImage& image, const QFont& font);

}  // namespace nimbrel
