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
#include "ui/map_edit_commands.h"
#include "ui/map_preview.h"
#include "ui/paint_tool.h"

namespace nimbrel {

namespace {

// Far more than a pilot takes back, and small: two maps of 16 KiB a step.
constexpr int kUndoSteps = 200;

// The names Ctrl+S suggests, in map order.
const char* const kMapPictureNames[] = {"clouds-map.png", "height-map.png", "visibility-map.png"};

QString AskForSaveFile(QWidget* parent, const QString& suggested) {
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save the map as a picture"),
                                                suggested, QStringLiteral("PNG pictures (*.png)"));
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    return path;
}

}  // namespace

void Form1::SetUpMapEditing() {
    brush_radius_ = kDefaultBrushRadius;
    undo_stack_.setUndoLimit(kUndoSteps);

    const auto shortcut = [this](QKeySequence keys, auto handler) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    // A stroke under way is finished first, so that it is what undo takes back.
    const auto undo = [this] {
        FinishStroke();
        undo_stack_.undo();
    };
    const auto redo = [this] {
        FinishStroke();
        undo_stack_.redo();
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), redo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), redo);
    shortcut(QKeySequence(Qt::Key_BracketLeft), [this] { ResizeBrush(-1); });
    shortcut(QKeySequence(Qt::Key_BracketRight), [this] { ResizeBrush(+1); });
    shortcut(QKeySequence::Save, [this] { SavePointedMap(); });

    for (int i = 0; i < 3; ++i) {
        connect(previews_[i], &MapPreview::dragged, this,
                [this, i](QPoint position) { OnStrokeDragged(i, position); });
        connect(previews_[i], &MapPreview::released, this, [this] { FinishStroke(); });
        connect(previews_[i], &MapPreview::wheelTurned, this, &Form1::ResizeBrush);
        connect(previews_[i], &MapPreview::fileDropped, this,
                [this, i](const QString& path) { OnPictureDropped(i, path); });
    }
    connect(legend_strip_, &LegendPicture::clicked, this, &Form1::OnLegendClicked);
    connect(modes_[2], &QRadioButton::toggled, this, [this] {
        FinishStroke();
        ShowBrush();
    });
    ShowBrush();
}

void Form1::ShowMap(int index, const WeatherMap& map) {
    StoreMap(index, map);
    previews_[index]->Redraw(boxes_[index]);
}

void Form1::ChangeMap(int index, const WeatherMap& after, const QString& what) {
    FinishStroke();
    PushMapChange(index, MapAt(index), after, what);
}

// Pushing shows the map after the change.
void Form1::PushMapChange(int index, const WeatherMap& before, const WeatherMap& after,
                          const QString& what) {
    undo_stack_.push(new MapChangeCommand(what, index, before, after,
                                          [this](int i, const WeatherMap& m) { ShowMap(i, m); }));
}

void Form1::StartStroke(int index, QPoint position) {
    FinishStroke();
    stroke_map_ = index;
    stroke_ = std::make_unique<PaintStroke>(
        MapAt(index), brush_radius_,
        ToMapColour(qRgb(brush_greys_[index], brush_greys_[index], brush_greys_[index])),
        CellUnder(position));
    ShowMap(index, stroke_->map());
}

void Form1::OnStrokeDragged(int index, QPoint position) {
    if (!stroke_ || index != stroke_map_) return;
    stroke_->ExtendTo(CellUnder(position));
    ShowMap(index, stroke_->map());
}

void Form1::FinishStroke() {
    if (!stroke_) return;
    const std::unique_ptr<PaintStroke> stroke = std::move(stroke_);
    if (stroke->map() == stroke->before()) return;
    PushMapChange(stroke_map_, stroke->before(), stroke->map(), QStringLiteral("paint"));
}

void Form1::OnLegendClicked(QPoint position) {
    const std::optional<LegendSquare> square = LegendSquareAt(position);
    if (!square) return;
    brush_greys_[square->map] = square->grey;
    modes_[2]->setChecked(true);
    ShowBrush();
}

void Form1::ShowBrush() {
    QList<QRect> marks;
    for (int i = 0; i < 3; ++i) marks.append(LegendSquareRect({i, brush_greys_[i]}));
    legend_strip_->SetMarks(marks);
    const bool painting = modes_[2]->isChecked();
    for (MapPreview* preview : previews_) {
        preview->SetBrushCursor(painting ? std::optional(brush_radius_) : std::nullopt);
    }
}

void Form1::ResizeBrush(int change) {
    brush_radius_ = std::clamp(brush_radius_ + change, kMinBrushRadius, kMaxBrushRadius);
    ShowBrush();
}

void Form1::OnPictureDropped(int index, const QString& path) {
    try {
        ChangeMap(index, LoadMapImage(path), QStringLiteral("picture"));
    } catch (const FileError& error) {
        show_message_(QMessageBox::Warning, QString::fromStdString(error.what()));
    }
}

void Form1::SavePointedMap() {
    const auto pointed = std::find_if(previews_.begin(), previews_.end(),
                                      [](const MapPreview* p) { return p->IsPointed(); });
    if (pointed == previews_.end()) return;
    const int index = static_cast<int>(pointed - previews_.begin());
    const QString suggested = QDir(QString::fromStdString(program_folder_))
                                  .filePath(QLatin1String(kMapPictureNames[index]));
    const QString path =
        choose_save_file_ ? choose_save_file_(suggested) : AskForSaveFile(this, suggested);
    if (path.isEmpty()) return;
    try {
        SaveMapImage(MapAt(index), path);
    } catch (const FileError& error) {
        show_message_(QMessageBox::Critical, QString::fromStdString(error.what()));
    }
}

}  // namespace nimbrel
