#pragma once

// The weather model: the values of every block of a theme from the maps, the settings and the
// random draws. The order and the bounds of every draw are part of the behaviour: a given seed
// always gives the same theme.

#include "format.h"
#include "random_source.h"
#include "theme_settings.h"
#include "weather_map.h"

namespace nimbrel {

// What one run carries from block to block.
struct GenerationState {
    int turbulence = TURBULENCE_NONE;  // of every cloud record of the run; drawn once at the start
    int wind_direction = 0;            // 0 for the global block, then one drawn value for all cells
    int precipitation = PRECIPITATION_NONE;  // of the stratus layers; kept until a trigger fires
    double upper_altitude = 0;               // the floor of the next cirrus layer
};

// Starts a run: draws the turbulence code when the "turbulent" box is checked. The first draw of
// the run.
GenerationState BeginGeneration(const ThemeSettings& settings, RandomSource& random);

// The block of cell (x, y), or the global block (global set, x = y = 0). Reads the turbulence and
// the wind direction of `state` and updates its precipitation and upper altitude.
WeatherBlock BuildWeatherBlock(const MapSet& maps, const ThemeSettings& settings, bool global,
                               int x, int y, GenerationState& state, RandomSource& random);

// Draws the one wind direction of all cells; called between the global block and the first cell.
void DrawWindDirection(GenerationState& state, RandomSource& random);

}  // namespace nimbrel
