#pragma once

#include <QFrame>
#include <QImage>
#include <QPoint>

namespace nimbrel {

// A map box enlarged to 200 x 200 with a small crosshair on the middle cell. It keeps its
// drawing in an off-screen image of its inner area: what is drawn there is what the screen
// shows, and what a click reads.
class MapPreview : public QFrame {
    Q_OBJECT
  public:
    static constexpr int kSize = 201;
    static constexpr int kBorder = 2;
    static constexpr int kInner = kSize - 2 * kBorder;

    explicit MapPreview(QWidget* parent = nullptr);

    // The whole map box, stretched to 200 x 200 at the inner area's (0, 0), pixel for pixel
    // without smoothing; the box's margin falls outside the inner area.
    void DrawMap(const QImage& box);
    // Four one-pixel lines; the later ones overwrite the earlier where they cross.
    void DrawCrosshair();
    void Redraw(const QImage& box) {
        DrawMap(box);
        DrawCrosshair();
    }

    // The drawing, in inner-area coordinates.
    const QImage& image() const { return image_; }

  signals:
    // A mouse button went down on the inner area at `position` (inner-area coordinates).
    void pressed(QPoint position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QImage image_;
};

}  // namespace nimbrel
