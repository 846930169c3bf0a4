#pragma once

#include <QImage>
#include <QWidget>

namespace nimbrel {

// The fixed pictures that explain the previews, drawn once into an image of the control's size.
class LegendPicture : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { ScaleBar, LegendStrip };

    LegendPicture(Kind kind, QSize size, QWidget* parent = nullptr);

    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
};

// The legends' own light background.
inline constexpr QRgb kLegendBackground = qRgb(231, 222, 231);

// A 200-pixel bar with slanted end marks and the area's size written upwards beside it.
void DrawScaleBar(QImage& image, const QFont& font);

// The grey squares of each map's levels with their words, one section under each preview.
void DrawLegendStrip(QImage& image, const QFont& font);

}  // namespace nimbrel
