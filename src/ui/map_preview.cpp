#include "ui/map_preview.h"

#include <QMouseEvent>
#include <QPainter>

namespace nimbrel {

MapPreview::MapPreview(QWidget* parent)
    : QFrame(parent), image_(kInner, kInner, QImage::Format_RGB32) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorder);
    setFixedSize(kSize, kSize);
    image_.fill(palette().color(QPalette::Button));
}

void MapPreview::DrawMap(const QImage& box) {
    QPainter painter(&image_);
    // No SmoothPixmapTransform: every map pixel becomes a solid block.
    painter.drawImage(QRect(0, 0, 200, 200), box);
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

void MapPreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), image_);
}

void MapPreview::mousePressEvent(QMouseEvent* event) {
    // The border is not part of the picture: a press there is not a press on the map.
    const QPoint position = event->position().toPoint() - contentsRect().topLeft();
    if (image_.rect().contains(position)) emit pressed(position);
    event->accept();
}

}  // namespace nimbrel
