/*
 * Draws the program's icon with QPainter and packs it into one QIcon at several pixel sizes.
 * DrawIcon paints one square pixmap in 64-unit design coordinates, and NimbrelIcon calls it once
 * per size, so each size is drawn directly instead of being scaled from a single image.
 */
#include "ui/window_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace nimbrel {

namespace {

// Draws the icon on its 64 x 64 design grid, scaled to the pixmap.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 64-unit design grid onto the pixmap, so at 16 px one design unit is 0.25 px.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);

    QPainterPath frame;
    frame.addRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    painter.fillPath(frame, QColor(0x3f, 0x7f, 0xd6));
    // Clipping to the rounded frame keeps the lighter lower band and the grid lines inside the
    // rounded corners.
    painter.setClipPath(frame);
    painter.fillRect(QRectF(2, 34, 60, 28), QColor(0x6f, 0xa3, 0xe6));
    if (size >= 32) {  // the grid only shows when there is room for it
        painter.setPen(QPen(QColor(0x86, 0xb3, 0xec), 1));
        // Lines fall at 9.5, 17, 24.5 … 54.5, seven each way; at 64 px a 1-unit pen centred on .5
        // fills exactly one pixel column or row.
        for (double at = 9.5; at < 60; at += 7.5) {
            painter.drawLine(QPointF(at, 4), QPointF(at, 60));
            painter.drawLine(QPointF(4, at), QPointF(60, at));
        }
        // The cloud's ellipses and body are filled only, with no outline.
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(24, 36), 10, 10);
    painter.drawEllipse(QPointF(36, 30), 13, 13);
    painter.drawEllipse(QPointF(46, 38), 8, 8);
    painter.drawRoundedRect(QRectF(14, 36, 40, 10), 5, 5);
    painter.setPen(QPen(QColor(0xc9, 0xd6, 0xe3), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 46), QPointF(52, 46));
    return pixmap;
}

}  // namespace

QIcon NimbrelIcon() {
    QIcon icon;
    // Each size is added separately, so the icon can hand out the drawn pixmap nearest the size
    // asked for.
    for (const int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace nimbrel
