#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "theme/weather_map.h"

namespace nimbrel {

class PaintStroke;

// One thing for each of the three maps, reached by the map's name.
template <typename T>
struct PerMap {
    std::array<T, 3> items{};

    T& operator[](MapKind kind) { return items[static_cast<std::size_t>(kind)]; }
    const T& operator[](MapKind kind) const { return items[static_cast<std::size_t>(kind)]; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
};

// The brush of "Paint": a grey for each map, picked from the legend strip, and its radius in
// cells.
struct Brush {
    PerMap<int> greys{{214, 123, 49}};
    int radius;
};

// The window's three maps and their history. Every change of a map goes through here and is one
// step of the undo stack; whatever shows a map follows `mapChanged` and only draws.
class MapDocument : public QObject {
    Q_OBJECT
  public:
    MapDocument();
    ~MapDocument() override;

    const MapSet& Maps() const { return maps_; }
    const WeatherMap& Map(MapKind kind) const { return maps_[kind]; }

    // The maps a start cuts: no step to go back to.
    void SetStartMaps(const MapSet& maps);
    // One map replaced, as one step ("new piece", "one colour", "picture").
    void Change(MapKind kind, const WeatherMap& after, const QString& what);
    // All three maps replaced, as one step (an opened theme).
    void ChangeAll(const MapSet& after, const QString& what);

    // "Paint": a stroke changes its map as it goes and is one step when it ends.
    const Brush& brush() const { return brush_; }
    void SetBrushGrey(MapKind kind, int grey);
    void ResizeBrush(int change);
    void StartStroke(MapKind kind, QPoint cell);
    // Ignored unless a stroke on that map is under way.
    void ExtendStroke(MapKind kind, QPoint cell);
    void FinishStroke();

    // A stroke under way is finished first, so that it is what undo takes back.
    void Undo();
    void Redo();
    QUndoStack& UndoStack() { return undo_stack_; }

  signals:
    void mapChanged(MapKind kind);
    void brushChanged();

  private:
    void Put(MapKind kind, const WeatherMap& map);
    QUndoCommand* NewChange(MapKind kind, const WeatherMap& before, const WeatherMap& after,
                            const QString& what, QUndoCommand* parent = nullptr);

    MapSet maps_;
    Brush brush_;
    std::unique_ptr<PaintStroke> stroke_;
    MapKind stroke_map_ = MapKind::Clouds;
    QUndoStack undo_stack_;
};

}  // namespace nimbrel
