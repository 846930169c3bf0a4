// The main window's map editing beyond a click of "Matrix" and "Global": painting with a round
// brush in "Paint", the brush grey picked from the legend strip, undo and redo of every map
// change, pictures dropped on a preview, and a map saved as a picture.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QRadioButton>
#include <QShortcut>
#include <algorithm>

#include "pictures/bitmap_loader.h"
#include "pictures/map_picture.h"
#include "theme/file_error.h"
#include "ui/form1.h"
#include "ui/legends.h"
#include "ui/map_preview.h"
#include "ui/paint_tool.h"

namespace nimbrel {

namespace {

// The dialog used when no chooser has been set. A name typed without a suffix gets ".png", so
// "clouds" becomes "clouds.png", while "clouds.bmp" keeps its own suffix. A cancelled dialog
// returns an empty path, and the caller then stops.
QString AskForSaveFile(QWidget* parent, const QString& suggested) {
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save the map as a picture"),
                                                suggested, QStringLiteral("PNG pictures (*.png)"));
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    return path;
}

}  // namespace

// The previews, the legend strip and modes_[2] must already be built, because every connection
// here dereferences them.
void Form1::SetUpMapEditing() {
    AddShortcuts(*this);
    MapDocument* document = &document_;

    for (const MapKind map : kMapKinds) {
        // A drag extends the current stroke on the map of the preview it came from, at the cell
        // CellUnder finds under the pointer.
        connect(previews_[map], &MapPreview::dragged, this, [document, map](QPoint position) {
            document->ExtendStroke(map, CellUnder(position));
        });
        connect(previews_[map], &MapPreview::released, document, &MapDocument::FinishStroke);
        // The wheel signal's argument goes straight to ResizeBrush as its step.
        connect(previews_[map], &MapPreview::wheelTurned, document, &MapDocument::ResizeBrush);
        connect(previews_[map], &MapPreview::fileDropped, this,
                [this, map](const QString& path) { OnFileDropped(map, path); });
    }
    connect(legend_strip_, &LegendPicture::clicked, this, &Form1::OnLegendClicked);
    // toggled fires both on entering and on leaving "Paint". Each time, any open stroke is
    // finished and ShowBrush adds or removes the brush cursor on the previews.
    connect(modes_[2], &QRadioButton::toggled, this, [this] {
        document_.FinishStroke();
        ShowBrush();
    });
    connect(document, &MapDocument::brushChanged, this, &Form1::ShowBrush);
    // Called once here so the marks and cursors match the starting brush before any brushChanged
    // arrives.
    ShowBrush();
}

// "Theme preview" takes the same keys, so that they work whichever of the two windows has the
// keyboard.
void Form1::AddShortcuts(QWidget& window) {
    // Each QShortcut is a child of the given window, so it fires only while that window has the
    // keyboard. The handler still runs in this window's context.
    const auto shortcut = [this, &window](QKeySequence keys, auto handler) {
        connect(new QShortcut(keys, &window), &QShortcut::activated, this, handler);
    };
    MapDocument* document = &document_;
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [document] { document->Undo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [document] { document->Redo(); });
    // Ctrl+Shift+Z and Ctrl+Y both redo.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [document] { document->Redo(); });
    shortcut(QKeySequence(Qt::Key_BracketLeft), [document] { document->ResizeBrush(-1); });
    shortcut(QKeySequence(Qt::Key_BracketRight), [document] { document->ResizeBrush(+1); });
    shortcut(QKeySequence::Save, [this] { SavePointedMap(); });
    shortcut(QKeySequence::Open, [this] { AskForTheme(); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { OpenThemePreview(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { OpenRealWeather(); });
}

// A click between the squares does nothing. If "Paint" was not already checked, checking it runs
// the toggled handler before the grey is set.
void Form1::OnLegendClicked(QPoint position) {
    const std::optional<LegendSquare> square = LegendSquareAt(position);
    if (!square) return;
    modes_[2]->setChecked(true);
    document_.SetBrushGrey(square->map, square->grey);
}

// One mark is made for each map kind, around the square of that map's brush grey. A grey with no
// square gives an empty QRect. The previews show the brush radius only in "Paint".
void Form1::ShowBrush() {
    const Brush& brush = document_.brush();
    QList<QRect> marks;
    for (const MapKind map : kMapKinds) marks.append(LegendSquareRect({map, brush.greys[map]}));
    legend_strip_->SetMarks(marks);
    const bool painting = modes_[2]->isChecked();
    for (MapPreview* preview : previews_) {
        preview->SetBrushCursor(painting ? std::optional(brush.radius) : std::nullopt);
    }
}

void Form1::OnFileDropped(MapKind kind, const QString& path) {
    // A theme dropped on a preview opens as it does anywhere on the window.
    if (IsThemeFile(path)) {
        OpenTheme(path);
        return;
    }
    // The loaded picture replaces the whole map as one undo step named "picture". If LoadMapImage
    // throws a FileError, Change is never reached and only the warning is shown.
    try {
        document_.Change(kind, LoadMapImage(path), QStringLiteral("picture"));
    } catch (const FileError& error) {
        show_message_(QMessageBox::Warning, QString::fromStdString(error.what()));
    }
}

// The first map in kMapKinds order whose preview is under the pointer is saved. With no preview
// pointed at, Ctrl+S does nothing.
void Form1::SavePointedMap() {
    const auto pointed = std::find_if(kMapKinds.begin(), kMapKinds.end(),
                                      [this](MapKind map) { return previews_[map]->IsPointed(); });
    if (pointed == kMapKinds.end()) return;
    const QString suggested = QDir(QString::fromStdString(writable_folder_))
                                  .filePath(QLatin1String(MapPictureName(*pointed)));
    // An injected chooser, as tests supply, takes precedence over the file dialog.
    const QString path =
        choose_save_file_ ? choose_save_file_(suggested) : AskForSaveFile(this, suggested);
    if (path.isEmpty()) return;
    try {
        SaveMapImage(document_.Map(*pointed), path);
    } catch (const FileError& error) {
        show_message_(QMessageBox::Critical, QString::fromStdString(error.what()));
    }
}

}  // namespace nimbrel
