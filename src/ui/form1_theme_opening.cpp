// The main window opens a theme again: a theme file dropped on it or chosen with Ctrl+O fills
// the three maps (one step back), the sliders, the boxes and the texts, through the same
// extraction that `nimbrel-cli extract` uses.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <exception>
#include <optional>

#include "app/theme_start.h"
#include "host/theme_opening.h"
#include "ui/form1.h"
#include "ui/map_preview.h"

namespace nimbrel {

void Form1::SetUpThemeOpening() {
    setAcceptDrops(true);
    for (QLineEdit* text : texts_) text->installEventFilter(this);
}

bool Form1::TakeThemeDrag(QDropEvent& event) {
    // Off the previews only a theme is taken; a picture has its preview to go to.
    const std::optional<QString> path = DroppedFile(event);
    if (!path || !IsThemeFile(*path)) return false;
    event.acceptProposedAction();
    if (event.type() == QEvent::Drop) OpenTheme(*path);
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    TakeThemeDrag(*event);
}

void Form1::dropEvent(QDropEvent* event) {
    TakeThemeDrag(*event);
}

// A text box would take a theme's path as text to type; the window opens the theme instead.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    if (drag && TakeThemeDrag(*static_cast<QDropEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

void Form1::AskForTheme() {
    const QString folder = QString::fromStdString(writable_folder_);
    const QString path =
        choose_open_file_ ? choose_open_file_(folder)
                          : QFileDialog::getOpenFileName(this, QStringLiteral("Open a theme"),
                                                         folder, QStringLiteral("Themes (*.wtb)"));
    if (!path.isEmpty()) OpenTheme(path);
}

void Form1::OpenTheme(const QString& path) {
    ExtractedTheme theme;
    try {
        theme = ExtractThemeFile(path.toStdString());
    } catch (const std::exception& error) {
        // Names the file and what is wrong with it; nothing has changed.
        show_message_(QMessageBox::Warning, QString::fromStdString(error.what()));
        return;
    }
    document_.ChangeAll(theme.maps, QStringLiteral("theme"));
    ApplySettings(theme.settings);
    if (!theme.inputs_exact) {
        show_message_(
            QMessageBox::Information,
            QString::fromStdString(UnmadeThemeNote(QDir::toNativeSeparators(path).toStdString())));
    }
}

}  // namespace nimbrel
