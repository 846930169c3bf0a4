#include "ui/theme_preview.h"

#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "pictures/theme_picture.h"

namespace nimbrel {

ThemePreview::ThemePreview(DrawTheme draw, QWidget* parent)
    : QWidget(parent, Qt::Window), draw_(std::move(draw)) {
    setObjectName("ThemePreview");
    setWindowTitle(QStringLiteral("Theme preview"));
    // It goes with the main window; it never keeps the program alive by itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &ThemePreview::DrawNow);
}

int ThemePreview::CellSize() const {
    const int size = static_cast<int>(std::lround(kCellSize * devicePixelRatioF()));
    return std::clamp(size, kMinPictureCellSize, kMaxPictureCellSize);
}

void ThemePreview::Follow() {
    if (isVisible() && !pending_.isActive()) pending_.start();
}

void ThemePreview::DrawNow() {
    pending_.stop();
    picture_ = draw_(CellSize());
    // One pixel of the picture to one of the screen; the window takes its size in points.
    picture_.setDevicePixelRatio(devicePixelRatioF());
    setFixedSize(picture_.deviceIndependentSize().toSize());
    update();
    emit pictureDrawn();
}

void ThemePreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Moved to a screen of another density: drawn again at that one's.
    connect(windowHandle(), &QWindow::screenChanged, this, &ThemePreview::Follow,
            Qt::UniqueConnection);
    // Changes while it was closed were not drawn.
    DrawNow();
}

void ThemePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}

}  // namespace nimbrel
