// The main window's "Theme preview": the theme GO would write now, drawn beside the window and
// drawn again on every change of what the theme is made from.

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "pictures/theme_to_be.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/theme_preview.h"

namespace nimbrel {

namespace {

// Room between the main window and the preview beside it.
constexpr int kPreviewGap = 8;

}  // namespace

void Form1::SetUpThemePreview() {
    connect(preview_button_, &QPushButton::clicked, this, &Form1::OpenThemePreview);

    // Everything the theme is made from: the maps (the random source moves only with a cut, which
    // changes a map), the sliders as they are dragged, the boxes, and the name, which is the
    // picture's title.
    connect(&document_, &MapDocument::mapChanged, this, &Form1::FollowThemeInputs);
    for (QSlider* slider : sliders_) {
        connect(slider, &QSlider::valueChanged, this, &Form1::FollowThemeInputs);
    }
    for (QCheckBox* check : checks_) {
        connect(check, &QCheckBox::toggled, this, &Form1::FollowThemeInputs);
    }
    connect(file_name_, &QLineEdit::textChanged, this, &Form1::FollowThemeInputs);
}

void Form1::OpenThemePreview() {
    if (!theme_preview_) {
        theme_preview_ = new ThemePreview(
            [this](int cell_size) {
                // Named as `render` names the file GO writes.
                const QString title =
                    QFileInfo(file_name_->text() + QStringLiteral(".wtb")).fileName();
                return RenderThemeToBe(Maps(), Settings(), *random_, title, cell_size);
            },
            this);
        AddShortcuts(*theme_preview_);
        // Its size is known once it has drawn its first picture, which showing it does.
        theme_preview_->show();
        PlaceThemePreview();
    }
    theme_preview_->show();
    theme_preview_->raise();
}

// Beside the main window, on the right where the screen has room, else on the left; where
// neither side has room it overlaps the main window rather than leave the screen.
void Form1::PlaceThemePreview() {
    PlaceBeside(*theme_preview_, *this, Side::Right, kPreviewGap);
}

void Form1::CloseThemePreview() {
    if (theme_preview_) theme_preview_->close();
}

void Form1::FollowThemeInputs() {
    if (theme_preview_) theme_preview_->Follow();
}

}  // namespace nimbrel
