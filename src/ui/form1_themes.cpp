// The main window's "Themes": the pilot's themes where GO puts them, opened into this window as
// Ctrl+O opens a theme.

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "app/theme_library.h"
#include "ui/form1.h"
#include "ui/themes_window.h"

namespace nimbrel {

void Form1::SetUpThemes() {
    connect(themes_button_, &QPushButton::clicked, this, &Form1::OpenThemes);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this), &QShortcut::activated, this,
            &Form1::OpenThemes);
}

void Form1::OpenThemes() {
    if (!themes_) {
        themes_ = new ThemesWindow(
            ThemeFolders(writable_folder_), writable_folder_,
            [this](const QString& path) { OpenTheme(path); }, show_message_, this);
    }
    themes_->show();
    themes_->raise();
    themes_->activateWindow();
}

}  // namespace nimbrel
