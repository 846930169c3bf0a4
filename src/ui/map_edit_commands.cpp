/*
 * Keeps one map's contents before and after a change; undo hands the earlier copy and the index to
 * the show callback, redo the later.
 */
#include "ui/map_edit_commands.h"

#include <utility>

namespace nimbrel {

MapChangeCommand::MapChangeCommand(const QString& text, int index, const WeatherMap& before,
                                   const WeatherMap& after, ShowMap show)
    : QUndoCommand(text), index_(index), before_(before), after_(after), show_(std::move(show)) {}

void MapChangeCommand::undo() {
    show_(index_, before_);
}

void MapChangeCommand::redo() {
    show_(index_, after_);
}

}  // namespace nimbrel
