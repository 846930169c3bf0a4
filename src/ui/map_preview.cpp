/*
 * Turns a weather map into a 200 x 200 picture and mouse input into inner-area positions. DrawMap
 * writes the map into a box one pixel wider than the map and stretches it into the 197-pixel inner
 * image, so the spare column and row start near pixel 197 and fall outside; DrawCrosshair paints
 * over that image. paintEvent copies the image inside the frame and adds the brush circle at the
 * pointer position that the mouse handlers track.
 */
#include "ui/map_preview.h"

#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "pictures/bitmap_loader.h"
#include "ui/paint_tool.h"

namespace nimbrel {

// Only a drag carrying exactly one URL that names a local file yields a path; two files, or a web
// link, give nothing.
std::optional<QString> DroppedFile(const QDropEvent& event) {
    const QMimeData* data = event.mimeData();
    if (!data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile()) {
        return std::nullopt;
    }
    return data->urls().first().toLocalFile();
}

bool IsThemeFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("wtb"), Qt::CaseInsensitive) == 0;
}

MapPreview::MapPreview(QWidget* parent)
    : QFrame(parent),
      box_(kBoxSize, kBoxSize, QImage::Format_RGB32),
      image_(kInner, kInner, QImage::Format_RGB32) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorder);
    setFixedSize(kSize, kSize);
    // Both images start as button face, so the area looks empty until the first DrawMap, and the
    // box's spare column and row keep that colour.
    box_.fill(palette().color(QPalette::Button));
    image_.fill(palette().color(QPalette::Button));
    // Tracking delivers moves without a held button, which the brush circle needs in order to
    // follow the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
}

void MapPreview::DrawMap(const WeatherMap& map) {
    for (int y = 0; y < WeatherMap::kSize; ++y) {
        auto* row = reinterpret_cast<QRgb*>(box_.scanLine(y));
        for (int x = 0; x < WeatherMap::kSize; ++x) row[x] = FromMapColour(map.At(x, y));
    }
    QPainter painter(&image_);
    // No SmoothPixmapTransform: every map pixel becomes a solid block.
    painter.drawImage(QRect(0, 0, 200, 200), box_);
    update();
}

void MapPreview::DrawCrosshair() {
    // The preview's foreground is the desktop's button text; the light lines use button face.
    const QColor foreground = palette().color(QPalette::ButtonText);
    const QColor face = palette().color(QPalette::Button);
    QPainter painter(&image_);
    painter.setPen(QPen(foreground, 1));
    painter.drawLine(100, 90, 100, 110);
    painter.setPen(QPen(face, 1));
    painter.drawLine(101, 90, 101, 110);
    painter.setPen(QPen(foreground, 1));
    painter.drawLine(90, 100, 110, 100);
    painter.setPen(QPen(face, 1));
    painter.drawLine(90, 101, 110, 101);
    update();
}

void MapPreview::SetBrushCursor(std::optional<int> radius) {
    brush_radius_ = radius;
    setCursor(radius ? Qt::CrossCursor : Qt::ArrowCursor);
    update();
}

void MapPreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), image_);
    if (brush_radius_ && pointer_) {
        // The cells whose centres lie within the radius, with half a cell of room around them.
        painter.setClipRect(contentsRect());
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre =
            CellCentreInPreview(CellUnder(*pointer_)) + QPointF(contentsRect().topLeft());
        // Radius 2 becomes 2.5 cells, 2.5 x 200 / 65, about 7.7 pixels.
        const double radius = CellsInPreview(*brush_radius_ + 0.5);
        // A wide white ring under a thin black one keeps the circle visible on both light and dark
        // cells.
        painter.setPen(QPen(Qt::white, 3));
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawEllipse(centre, radius, radius);
    }
}

QPoint MapPreview::InnerPosition(const QMouseEvent& event) const {
    return event.position().toPoint() - contentsRect().topLeft();
}

void MapPreview::mousePressEvent(QMouseEvent* event) {
    // The border is not part of the picture: a press there is not a press on the map.
    const QPoint position = InnerPosition(*event);
    if (image_.rect().contains(position)) emit pressed(position, event->button());
    event->accept();
}

void MapPreview::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = InnerPosition(*event);
    pointer_ = image_.rect().contains(position) ? std::optional(position) : std::nullopt;
    // Drags are emitted even outside the inner area, with positions that may be negative or past
    // 196; CellUnder clamps such positions onto edge cells.
    if (event->buttons() & Qt::LeftButton) emit dragged(position);
    if (brush_radius_) update();
    event->accept();
}

void MapPreview::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends a drag, wherever it is released.
    if (event->button() == Qt::LeftButton) emit released(InnerPosition(*event));
    event->accept();
}

void MapPreview::leaveEvent(QEvent* event) {
    pointer_.reset();
    update();
    QFrame::leaveEvent(event);
}

void MapPreview::wheelEvent(QWheelEvent* event) {
    // A notch is 15 degrees; touch pads send smaller steps, which add up.
    wheel_angle_ += event->angleDelta().y();
    // Integer division truncates toward zero: 40 sent three times makes one notch, and -130 makes
    // -1 with -10 kept for later.
    const int notches = wheel_angle_ / 120;
    wheel_angle_ -= notches * 120;
    if (notches != 0) emit wheelTurned(notches);
    event->accept();
}

void MapPreview::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(*event)) event->acceptProposedAction();
}

void MapPreview::dropEvent(QDropEvent* event) {
    const std::optional<QString> path = DroppedFile(*event);
    if (!path) return;
    event->acceptProposedAction();
    emit fileDropped(*path);
}

}  // namespace nimbrel
