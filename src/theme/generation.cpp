/*
 * Turns a cell's map levels, the settings and a run's random draws into one weather block.
 * BlockBuilder fills per-level tables once; Make reads the cell's levels, then draws the winds,
 * the precipitation, the stratus or cumulus layers and the cirrus layer, passing each value on in
 * file order. Make either fills a WeatherBlock through BlockValues or lays records out through
 * BlockRecords. GenerationState carries values from block to block, so blocks must be made in run
 * order after BeginGeneration.
 */
#include "generation.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "records.h"
#include "weather_model.h"

namespace nimbrel {
namespace {

template <typename Random>
bool DrawThunderstorm(std::int32_t probability, Random& random) {
    // Outside 1..9 no draw is made at all, so a probability of 0 or 10 also changes which values
    // the later draws of the run get.
    if (probability <= 0) return false;
    if (probability >= 10) return true;
    return random.RandomBetween(1, ThunderstormChances(probability)) == 1;
}

// The two layers of a stratus block: a stratus layer, then a thunderstorm or a second stratus.
template <typename Random, typename Out>
void AddStratusGroup(Out& block, const ThemeSettings& settings, std::int32_t coverage,
                     double height_factor, GenerationState& state, Random& random) {
    CloudLayer first{.type = CLOUDS_STRATUS,
                     .coverage = coverage,
                     .turbulence = state.turbulence,
                     .precip = state.precipitation};
    // The draws come in this order: the base, the first rate, the gap, the thunderstorm draw when
    // one is made, the second coverage (stratus only), then the second rate.
    first.lower = random.RandomBetween(0, 2000);
    first.upper = StratusTop(first.lower, height_factor);
    first.precip_rate = random.RandomBetween(0, 4);
    block.Cloud(first);

    const int offset = random.RandomBetween(100, 500);
    // E.g. a first top of 3000 and an offset of 250 give a second layer starting at 3250.
    CloudLayer second{.lower = first.upper + offset,
                      .turbulence = state.turbulence,
                      .precip = state.precipitation};
    if (DrawThunderstorm(settings.thunderstorm_probability, random)) {
        second.type = CLOUDS_THUNDERSTORM;
        second.upper = ThunderstormTop(second.lower, height_factor);
        second.coverage = coverage;
    } else {
        second.type = CLOUDS_STRATUS;
        second.upper = UpperStratusTop(second.lower, height_factor);
        second.coverage = random.RandomBetween(7, 8);
    }
    second.precip_rate = random.RandomBetween(0, 4);
    block.Cloud(second);
    // The second layer's top, not the first's, is where this block's cirrus layer may start.
    state.upper_altitude = second.upper;
}

template <typename Random, typename Out>
void AddCumulusLayer(Out& block, bool global, std::int32_t coverage, double height_factor,
                     GenerationState& state, Random& random) {
    // The global block's cumulus base may start at 1000, a cell's only at 2000.
    const int lower = random.RandomBetween(global ? 1000 : 2000, 4000);
    const double upper = CumulusTop(lower, height_factor);
    block.Cloud({.type = CLOUDS_CUMULUS,
                 .lower = static_cast<double>(lower),
                 .upper = upper,
                 .coverage = coverage,
                 .turbulence = state.turbulence,
                 .precip = PRECIPITATION_NONE,
                 .precip_rate = PRECIPITATION_RATE_MODERATE});
    state.upper_altitude = upper;
}

// The cirrus layer of every block sits on the upper altitude left by this block or, for a block
// without clouds of its own, by the one before it; never below 10000.
template <typename Random, typename Out>
void AddCirrusLayer(Out& block, GenerationState& state, Random& random) {
    const double lift = random.RandomBetween(0, 3) * 1000.0;
    // The floor is raised in the state itself, so later blocks inherit it. E.g. 7500 is raised to
    // 10000, and a lift draw of 2 gives a cirrus layer from 12000 to 13000.
    state.upper_altitude = std::max(state.upper_altitude, 10000.0);
    // A coin, then a coverage of 1..8 or 1..3: one draw either way, its bound chosen without a
    // branch, since the coin is as hard to foretell as it gets.
    const int most = random.RandomBetween(1, 2) == 1 ? 8 : 3;
    const std::int32_t coverage = random.RandomBetween(1, most);
    block.Cloud({.type = CLOUDS_CIRRUS,
                 .lower = state.upper_altitude + lift,
                 .upper = state.upper_altitude + 1000 + lift,
                 .coverage = coverage,
                 .turbulence = state.turbulence,
                 .precip = PRECIPITATION_NONE,
                 .precip_rate = PRECIPITATION_RATE_MODERATE});
}

// Takes a block's values in file order into a WeatherBlock.
class BlockValues {
  public:
    explicit BlockValues(WeatherBlock& block) : block_(block) {}
    // The count is not needed here: CloudLayers grows by push_back, which throws past three
    // layers.
    void Begin(std::size_t) {}
    void Winds(const std::array<WindLayer, 2>& winds) { block_.winds = winds; }
    void Visibility(double visibility) { block_.visibility = visibility; }
    void Cloud(const CloudLayer& cloud) { block_.clouds.push_back(cloud); }
    void End(double temperature, double pressure) {
        block_.temperature = temperature;
        block_.pressure = pressure;
    }

  private:
    WeatherBlock& block_;
};

}  // namespace

BlockBuilder::BlockBuilder(const MapSet& maps, const ThemeSettings& settings)
    : maps_(maps), settings_(settings) {
    // Each entry depends only on the settings and the level, so a block just looks its values up.
    for (int level = 0; level < kLevelCount; ++level) {
        visibility_[level] = VisibilityOfLevel(settings, level);
        height_factor_[level] = HeightFactorOfLevel(settings.cloud_height_scale, level);
        temperature_[level] = TemperatureOfLevel(settings, level);
        pressure_[level] = PressureOfLevel(settings, level);
    }
}

// The values go to `block` in file order, so that a run can lay them out as they come; the draws
// are made in the model's own order, which the file's order follows.
template <typename Random, typename Out>
void BlockBuilder::Make(bool global, int x, int y, GenerationState& state, Random& random,
                        Out& block) const {
    const ThemeSettings& settings = settings_;
    const int visibility_level = BlueLevel(maps_.visibility.At(x, y));
    const int clouds_level = BlueLevel(maps_.clouds.At(x, y));
    const int height_level = BlueLevel(maps_.cloud_height.At(x, y));
    const CloudClass& cloud_class = CloudClassOf(clouds_level);
    const double height_factor = height_factor_[height_level];
    // The layer count is given before any cloud is drawn, so an encoder can fill the index record
    // first.
    block.Begin(CloudLayersOf(cloud_class.group));

    std::array<WindLayer, 2> winds;
    // Both layers share the speed, the gusts and the run's direction; each draws its own
    // variation, the 1000 layer first.
    for (WindLayer& wind : winds) {
        wind.speed = settings.wind;
        wind.gusts = GustsOf(settings.wind);
        wind.direction = state.wind_direction;
        wind.direction_variation = random.RandomBetween(0, 30);
    }
    block.Winds(winds);
    block.Visibility(visibility_[visibility_level]);

    // Worked out before the precipitation draw because its sign picks snow or rain: exactly 0
    // gives rain.
    const double temperature = global ? settings.average_temperature : temperature_[height_level];
    const double pressure = global ? settings.average_pressure : pressure_[visibility_level];

    const std::int32_t precipitation_probability = settings.precipitation_probability;
    // Below 1 clears the precipitation without a draw; otherwise a missed draw keeps the previous
    // block's precipitation, so rain can carry over.
    if (precipitation_probability < 1) {
        state.precipitation = PRECIPITATION_NONE;
    } else {
        if (random.RandomBetween(1, PrecipitationChances(global, precipitation_probability)) == 1) {
            state.precipitation = temperature < 0 ? PRECIPITATION_SNOW : PRECIPITATION_RAIN;
        }
    }

    switch (cloud_class.group) {
        case CloudGroup::kStratus:
            AddStratusGroup(block, settings, cloud_class.coverage, height_factor, state, random);
            break;
        case CloudGroup::kCumulus:
            AddCumulusLayer(block, global, cloud_class.coverage, height_factor, state, random);
            break;
        // Only the cirrus layer follows, resting on the upper altitude left by an earlier block.
        case CloudGroup::kNone:
            break;
    }
    AddCirrusLayer(block, state, random);
    block.End(temperature, pressure);
}

CloudsOfLevel CloudsOf(int clouds_level) {
    const CloudClass& cloud_class = CloudClassOf(clouds_level);
    return {CloudLayersOf(cloud_class.group), cloud_class.coverage};
}

GenerationState BeginGeneration(const ThemeSettings& settings, RandomSource& random) {
    GenerationState state;
    // Unchecked, no draw is made, so the run's first draw goes to whatever comes next.
    if (IsChecked(settings.turbulent)) state.turbulence = random.RandomBetween(0, 4);
    return state;
}

void DrawWindDirection(GenerationState& state, RandomSource& random) {
    state.wind_direction = random.RandomBetween(0, 359);
}

template <typename Out>
void BlockBuilder::MakeWithAnySource(bool global, int x, int y, GenerationState& state,
                                     RandomSource& random, Out& block) const {
    // Both make the same draws in the same order.
    if (SeededRandom* program_source = random.ProgramSource()) {
        Make(global, x, y, state, *program_source, block);
    } else {
        Make(global, x, y, state, random, block);
    }
}

WeatherBlock BlockBuilder::Build(bool global, int x, int y, GenerationState& state,
                                 RandomSource& random) const {
    WeatherBlock block;
    BlockValues values(block);
    MakeWithAnySource(global, x, y, state, random, values);
    return block;
}

std::uint8_t* BlockBuilder::Encode(bool global, int x, int y, GenerationState& state,
                                   RandomSource& random, std::uint8_t* out) const {
    // `out` must have room for kMaxWeatherBlockSize bytes, since the block's size depends on the
    // clouds level Make reads.
    BlockRecords records(out);
    MakeWithAnySource(global, x, y, state, random, records);
    return records.end();
}

WeatherBlock BuildWeatherBlock(const MapSet& maps, const ThemeSettings& settings, bool global,
                               int x, int y, GenerationState& state, RandomSource& random) {
    // A new builder per call fills the level tables again for every block.
    return BlockBuilder(maps, settings).Build(global, x, y, state, random);
}

}  // namespace nimbrel
