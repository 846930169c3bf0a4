#pragma once

#include <QImage>
#include <QString>

#include "theme/random_source.h"
#include "theme/theme_settings.h"
#include "theme/weather_map.h"

namespace nimbrel {

// The picture RenderThemePicture draws of the theme that a run would write now from these maps
// and settings with `random` as it stands. The run is made in memory on a copy of the source, so
// `random` is left as it is and a run made from it next writes exactly the theme drawn here.
QImage RenderThemeToBe(const MapSet& maps, const ThemeSettings& settings,
                       const RandomSource& random, const QString& title, int cell_size);

}  // namespace nimbrel
