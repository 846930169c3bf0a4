#pragma once

// The weather model: the values of every block of a theme from the maps, the settings and the
// random draws. The order and the bounds of every draw are part of the behaviour: a given seed
// always gives the same theme.

#include <array>
#include <cstddef>
#include <cstdint>

#include "format.h"
#include "random_source.h"
#include "theme_settings.h"
#include "weather_map.h"
#include "weather_model.h"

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

// The blocks of one run, as BuildWeatherBlock makes them, with the same draws. What a block takes
// from its cell's levels and the settings alone is worked out once for every level, not once per
// block; Encode lays a block's records out as its values are made, without holding them in a
// WeatherBlock first. Holds on to the maps and the settings.
class BlockBuilder {
  public:
    BlockBuilder(const MapSet& maps, const ThemeSettings& settings);
    WeatherBlock Build(bool global, int x, int y, GenerationState& state,
                       RandomSource& random) const;
    // The same block's records laid out at `out`, which has room for kMaxWeatherBlockSize bytes;
    // returns the end of the block.
    std::uint8_t* Encode(bool global, int x, int y, GenerationState& state, RandomSource& random,
                         std::uint8_t* out) const;

  private:
    template <typename Out>
    void MakeWithAnySource(bool global, int x, int y, GenerationState& state, RandomSource& random,
                           Out& block) const;
    template <typename Random, typename Out>
    void Make(bool global, int x, int y, GenerationState& state, Random& random, Out& block) const;

    const MapSet& maps_;
    const ThemeSettings& settings_;
    // By level: the visibility, the height factor, and a cell's temperature and pressure (the
    // global block keeps the settings' own).
    std::array<double, kLevelCount> visibility_;
    std::array<double, kLevelCount> height_factor_;
    std::array<double, kLevelCount> temperature_;
    std::array<double, kLevelCount> pressure_;
};

// What a level of the clouds map gives a block: its number of cloud layers, the cirrus layer
// included (1 without clouds of its own, 3 for the stratus group, 2 for cumulus), and the coverage
// of its stratus or cumulus layer (0 without).
struct CloudsOfLevel {
    std::size_t layers;
    std::int32_t coverage;
};
CloudsOfLevel CloudsOf(int clouds_level);

// Draws the one wind direction of all cells; called between the global block and the first cell.
void DrawWindDirection(GenerationState& state, RandomSource& random);

}  // namespace nimbrel
