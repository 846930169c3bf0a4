#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace nimbrel {

// "Theme preview": a window beside the main window that shows the theme GO would write now, as
// `render` draws it. It follows every change it is told of; changes that come faster than the
// picture is drawn are drawn once.
class ThemePreview : public QWidget {
    Q_OBJECT
  public:
    // Draws the theme to be with this many pixels per cell.
    using DrawTheme = std::function<QImage(int cell_size)>;

    // Pixels per cell on a screen of device pixel ratio 1; a denser screen gets more, so that
    // each of its pixels is one of the picture's.
    static constexpr int kCellSize = 4;

    explicit ThemePreview(DrawTheme draw, QWidget* parent = nullptr);

    // Something the theme is made from has changed: the picture is drawn anew once the events
    // already waiting are handled (while the window is shown).
    void Follow();

    // The picture shown, in device pixels, and its pixels per cell.
    const QImage& picture() const { return picture_; }
    int CellSize() const;

  signals:
    // A new picture is shown.
    void pictureDrawn();

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void DrawNow();

    DrawTheme draw_;
    QImage picture_;
    QTimer pending_;
};

}  // namespace nimbrel
