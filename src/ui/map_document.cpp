#include "ui/map_document.h"

#include <QUndoCommand>
#include <algorithm>
#include <functional>
#include <utility>

#include "pictures/bitmap_loader.h"
#include "ui/paint_tool.h"

namespace nimbrel {

namespace {

// Far more than a pilot takes back, and small: two maps of 16 KiB a step.
constexpr int kUndoSteps = 200;

// One change of one map, kept as the map before and after it so that undo brings the earlier
// map back exactly. Several of them under one parent are one step.
class MapChangeCommand : public QUndoCommand {
  public:
    using PutMap = std::function<void(MapKind kind, const WeatherMap& map)>;

    MapChangeCommand(const QString& text, MapKind kind, const WeatherMap& before,
                     const WeatherMap& after, PutMap put, QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent),
          kind_(kind),
          before_(before),
          after_(after),
          put_(std::move(put)) {}

    void undo() override { put_(kind_, before_); }
    void redo() override { put_(kind_, after_); }

  private:
    MapKind kind_;
    WeatherMap before_;
    WeatherMap after_;
    PutMap put_;
};

}  // namespace

MapDocument::MapDocument() : brush_{.radius = kDefaultBrushRadius} {
    undo_stack_.setUndoLimit(kUndoSteps);
}

MapDocument::~MapDocument() = default;

void MapDocument::Put(MapKind kind, const WeatherMap& map) {
    maps_[kind] = map;
    emit mapChanged(kind);
}

void MapDocument::SetStartMaps(const MapSet& maps) {
    for (const MapKind kind : kMapKinds) Put(kind, maps[kind]);
}

// Pushing puts the map after the change in place.
QUndoCommand* MapDocument::NewChange(MapKind kind, const WeatherMap& before,
                                     const WeatherMap& after, const QString& what,
                                     QUndoCommand* parent) {
    return new MapChangeCommand(
        what, kind, before, after, [this](MapKind k, const WeatherMap& m) { Put(k, m); }, parent);
}

void MapDocument::Change(MapKind kind, const WeatherMap& after, const QString& what) {
    FinishStroke();
    undo_stack_.push(NewChange(kind, maps_[kind], after, what));
}

void MapDocument::ChangeAll(const MapSet& after, const QString& what) {
    FinishStroke();
    auto* step = new QUndoCommand(what);
    for (const MapKind kind : kMapKinds) NewChange(kind, maps_[kind], after[kind], what, step);
    undo_stack_.push(step);
}

void MapDocument::SetBrushGrey(MapKind kind, int grey) {
    brush_.greys[kind] = grey;
    emit brushChanged();
}

void MapDocument::ResizeBrush(int change) {
    brush_.radius = std::clamp(brush_.radius + change, kMinBrushRadius, kMaxBrushRadius);
    emit brushChanged();
}

void MapDocument::StartStroke(MapKind kind, QPoint cell) {
    FinishStroke();
    const int grey = brush_.greys[kind];
    stroke_map_ = kind;
    stroke_ = std::make_unique<PaintStroke>(maps_[kind], brush_.radius,
                                            ToMapColour(qRgb(grey, grey, grey)), cell);
    Put(kind, stroke_->map());
}

void MapDocument::ExtendStroke(MapKind kind, QPoint cell) {
    if (!stroke_ || kind != stroke_map_) return;
    stroke_->ExtendTo(cell);
    Put(kind, stroke_->map());
}

void MapDocument::FinishStroke() {
    if (!stroke_) return;
    const std::unique_ptr<PaintStroke> stroke = std::move(stroke_);
    if (stroke->map() == stroke->before()) return;
    // The map already shows the stroke; the step's first redo puts the same map again.
    undo_stack_.push(
        NewChange(stroke_map_, stroke->before(), stroke->map(), QStringLiteral("paint")));
}

void MapDocument::Undo() {
    FinishStroke();
    undo_stack_.undo();
}

void MapDocument::Redo() {
    FinishStroke();
    undo_stack_.redo();
}

}  // namespace nimbrel
