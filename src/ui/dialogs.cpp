#include "ui/dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace nimbrel {

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect inner(QPoint(0, 0), window.size());
    inner.moveCenter(screen->availableGeometry().center());
    window.move(inner.topLeft());
}

void PlaceBeside(QWidget& window, const QWidget& main, Side first, int gap) {
    const QRect screen = main.screen()->availableGeometry();
    const QRect beside = main.frameGeometry();
    // The frame is not known before the window manager has framed it: the window's own size
    // plus the main window's frame is the nearest estimate.
    const QSize frame = window.size() + (beside.size() - main.size());
    const int right = beside.right() + 1 + gap;
    const int left = beside.left() - gap - frame.width();
    const bool room_right = right + frame.width() - 1 <= screen.right();
    const bool room_left = left >= screen.left();
    int x = 0;
    if (first == Side::Right) {
        x = room_right ? right : room_left ? left : screen.right() + 1 - frame.width();
    } else {
        x = room_left ? left : room_right ? right : screen.left();
    }
    x = std::max(x, screen.left());
    const int y =
        std::max(screen.top(), std::min(beside.top(), screen.bottom() + 1 - frame.height()));
    window.move(x, y);
}

void FitFont(QWidget& root, const QList<QWidget*>& texts, qreal points) {
    const auto overflows = [&] {
        return std::any_of(texts.begin(), texts.end(),
                           [](QWidget* w) { return w->sizeHint().width() > w->width(); });
    };
    QFont font = root.font();
    font.setPointSizeF(points);
    root.setFont(font);
    while (overflows() && font.pointSizeF() > 6.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        root.setFont(font);
    }
}

namespace {

// No title bar, no window buttons; the window manager may still draw a plain border.
constexpr Qt::WindowFlags kUntitled = Qt::CustomizeWindowHint;

}  // namespace

Form2::Form2(QWidget* parent) : QWidget(parent, Qt::Tool | kUntitled) {
    setObjectName("Form2");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedSize(289, 90);

    auto* label = new QLabel(QStringLiteral("File exists ! Overwrite ?"), this);
    label->setObjectName("Label1");
    label->setGeometry(96, 16, 129, 17);

    // Created in focus order: OK first, so it has the focus when the window opens.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("OKButton");
    ok->setGeometry(32, 40, 81, 25);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("CancelButton");
    cancel->setGeometry(170, 40, 81, 25);
    for (QPushButton* button : {ok, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    ok->setFocus();
    FitFont(*this, {label, ok, cancel}, 8.0);

    connect(ok, &QPushButton::clicked, this, [this] { Answer(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { Answer(false); });
    CentreOnScreen(*this);
}

void Form2::Answer(bool overwrite) {
    answered_ = true;
    close();
    if (overwrite) {
        emit overwriteAccepted();
    } else {
        emit overwriteRefused();
    }
}

void Form2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A tool window is shown without being activated (Windows), and window managers leave the
    // keyboard with the window that had it, here the disabled main window: nothing would answer
    // Enter. So the question asks for the keyboard itself.
    raise();
    activateWindow();
}

void Form2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Buttons that are not default buttons leave Enter to their window.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
            event->accept();
            return;
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void Form2::closeEvent(QCloseEvent* event) {
    // Closed by the window system rather than a button: the same as Cancel.
    if (!answered_) {
        answered_ = true;
        emit overwriteRefused();
    }
    event->accept();
}

Form3::Form3(QWidget* parent) : QWidget(parent, Qt::Window | kUntitled) {
    setObjectName("Form3");
    setWindowTitle(QString());
    resize(287, 88);

    auto* label = new QLabel(QStringLiteral("Wait a moment ,  please ..."), this);
    label->setObjectName("Label1");
    label->setGeometry(44, 35, 219, 20);
    // Falls back to the system's font where there is no such font.
    label->setFont(QFont(QStringLiteral("MS Sans Serif"), 12, QFont::Bold));
    FitFont(*label, {label}, 12.0);
    CentreOnScreen(*this);
}

void Form3::ShowNow() {
    show();
    // The window system may take a moment to map the window; it is drawn once it is exposed.
    for (int round = 0; round < 20 && !windowHandle()->isExposed(); ++round) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 25);
    }
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace nimbrel
