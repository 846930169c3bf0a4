#pragma once

#include <QWidget>

class QPushButton;

namespace nimbrel {

// Places a window's inner area in the middle of its screen.
void CentreOnScreen(QWidget& window);

// Which side of the main window a window beside it goes to first.
enum class Side { Right, Left };

// Places a shown `window` beside `main`, `gap` pixels apart: on the side `first` where the screen
// has room, else on the other; where neither has room it overlaps `main` rather than leave the
// screen. Its top is level with the main window's, held on the screen.
void PlaceBeside(QWidget& window, const QWidget& main, Side first, int gap);

// The windows were laid out for 8-point "MS Sans Serif". Where the font at hand is wider, the
// font of `root` (which its children share) is set smaller, half a point at a time, until every
// widget of `texts` fits its box, rather than moving the boxes.
void FitFont(QWidget& root, const QList<QWidget*>& texts, qreal points);

// The overwrite question. A modeless window without title bar, kept out of the task bar; the
// main window disables itself while it is open. It takes the keyboard when it opens, with the
// focus on OK: Enter and Space press the button that has the focus, Escape does nothing. It
// deletes itself when closed.
class Form2 : public QWidget {
    Q_OBJECT
  public:
    explicit Form2(QWidget* parent = nullptr);

  signals:
    void overwriteAccepted();
    // Also when the window system closes the window: the main window must not stay disabled.
    void overwriteRefused();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Answer(bool overwrite);

    bool answered_ = false;
};

// The wait window shown while a theme is written. It has no handlers: the program ends with it.
class Form3 : public QWidget {
    Q_OBJECT
  public:
    explicit Form3(QWidget* parent = nullptr);

    // Shows the window and has it painted before returning, for a caller that keeps the thread
    // busy afterwards and so lets no events through.
    void ShowNow();
};

}  // namespace nimbrel
