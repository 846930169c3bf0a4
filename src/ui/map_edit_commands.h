#pragma once

#include <QUndoCommand>
#include <functional>

#include "theme/weather_map.h"

namespace nimbrel {

// One change of one map (a "Matrix" cut, a "Global" fill, a paint stroke, a dropped picture),
// kept as the map before and after it so that undo brings the earlier map back exactly.
class MapChangeCommand : public QUndoCommand {
  public:
    // Puts a map in place and shows it.
    using ShowMap = std::function<void(int index, const WeatherMap& map)>;

    MapChangeCommand(const QString& text, int index, const WeatherMap& before,
                     const WeatherMap& after, ShowMap show);

    void undo() override;
    void redo() override;

  private:
    int index_;
    WeatherMap before_;
    WeatherMap after_;
    ShowMap show_;
};

}  // namespace nimbrel
