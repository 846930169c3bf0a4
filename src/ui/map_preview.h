#pragma once

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QString>
#include <optional>

#include "theme/weather_map.h"

class QDropEvent;

namespace nimbrel {

// The one file of this computer that a drag brings, if that is all it brings.
std::optional<QString> DroppedFile(const QDropEvent& event);
// Whether a dropped or chosen file is opened as a theme (by its name: NAME.wtb).
bool IsThemeFile(const QString& path);

// A map box enlarged to 200 x 200 with a small crosshair on the middle cell. It keeps its
// drawing in an off-screen image of its inner area: what is drawn there is what the screen
// shows, and what a click reads.
class MapPreview : public QFrame {
    Q_OBJECT
  public:
    static constexpr int kSize = 201;
    static constexpr int kBorder = 2;
    static constexpr int kInner = kSize - 2 * kBorder;

    // The map box: the map at its top-left, a 65th column and row of button face.
    static constexpr int kBoxSize = WeatherMap::kSize + 1;

    explicit MapPreview(QWidget* parent = nullptr);

    // The map's box, then the whole box stretched to 200 x 200 at the inner area's (0, 0), pixel
    // for pixel without smoothing; the box's margin falls outside the inner area.
    void DrawMap(const WeatherMap& map);
    // Four one-pixel lines; the later ones overwrite the earlier where they cross.
    void DrawCrosshair();
    void Redraw(const WeatherMap& map) {
        DrawMap(map);
        DrawCrosshair();
    }

    // The map box last drawn.
    const QImage& box() const { return box_; }

    // The drawing, in inner-area coordinates.
    const QImage& image() const { return image_; }

    // The brush circle of "Paint" around the cell under the pointer, `radius` in cells; none
    // when empty. It is drawn over the picture, never into it.
    void SetBrushCursor(std::optional<int> radius);
    // Whether the pointer is over the inner area.
    bool IsPointed() const { return pointer_.has_value(); }

  signals:
    // A mouse button went down on the inner area at `position` (inner-area coordinates).
    void pressed(QPoint position, Qt::MouseButton button);
    // The pointer moved with the left button held, and the left button came up.
    void dragged(QPoint position);
    void released(QPoint position);
    // The wheel turned over the preview by this many notches (up is positive).
    void wheelTurned(int notches);
    // A file was dropped on the preview.
    void fileDropped(const QString& path);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QPoint InnerPosition(const QMouseEvent& event) const;

    QImage box_;
    QImage image_;
    std::optional<int> brush_radius_;
    std::optional<QPoint> pointer_;  // inner-area position of the pointer while over it
    int wheel_angle_ = 0;            // eighths of a degree not yet a whole notch
};

}  // namespace nimbrel
