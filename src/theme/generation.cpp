#include "generation.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "records.h"
#include "round_half_even.h"

namespace nimbrel {
namespace {

enum class CloudGroup { kNone, kStratus, kCumulus };

// The cloud layers of a block of each group, its cirrus layer included.
constexpr std::size_t CloudLayersOf(CloudGroup group) {
    switch (group) {
        case CloudGroup::kStratus:
            return 3;
        case CloudGroup::kCumulus:
            return 2;
        case CloudGroup::kNone:
            break;
    }
    return 1;
}

struct CloudClass {
    int max_level;  // of the clouds map; the class runs from the previous row's level + 1
    CloudGroup group;
    std::int32_t coverage;
};

// The map's legend shows three stratus greys and four cumulus greys.
constexpr CloudClass kCloudClasses[] = {
    {0, CloudGroup::kNone, 0},      {49, CloudGroup::kStratus, 6},  {70, CloudGroup::kStratus, 8},
    {94, CloudGroup::kStratus, 8},  {127, CloudGroup::kCumulus, 2}, {156, CloudGroup::kCumulus, 4},
    {181, CloudGroup::kCumulus, 6}, {255, CloudGroup::kCumulus, 8},
};

// The class of every level of the clouds map, looked up rather than searched for: the levels of
// neighbouring cells differ, and a search mispredicts its way through the table.
constexpr std::array<std::uint8_t, 256> kClassOfLevel = [] {
    std::array<std::uint8_t, 256> classes{};
    std::uint8_t row = 0;
    for (int level = 0; level < 256; ++level) {
        while (level > kCloudClasses[row].max_level) ++row;
        classes[level] = row;
    }
    return classes;
}();

const CloudClass& ClassOf(int clouds_level) {
    return kCloudClasses[kClassOfLevel[clouds_level]];
}

template <typename Random>
bool DrawThunderstorm(std::int32_t probability, Random& random) {
    if (probability <= 0) return false;
    if (probability >= 10) return true;
    return random.RandomBetween(1, 100 - 10 * probability) == 1;
}

// The two layers of a stratus block: a stratus layer, then a thunderstorm or a second stratus.
template <typename Random, typename Out>
void AddStratusGroup(Out& block, const ThemeSettings& settings, std::int32_t coverage,
                     double height_factor, GenerationState& state, Random& random) {
    CloudLayer first{.type = CLOUDS_STRATUS,
                     .coverage = coverage,
                     .turbulence = state.turbulence,
                     .precip = state.precipitation};
    first.lower = random.RandomBetween(0, 2000);
    first.upper = RoundHalfEven((first.lower + 500) + 2500 * (height_factor / 256));
    first.precip_rate = random.RandomBetween(0, 4);
    block.Cloud(first);

    const int offset = random.RandomBetween(100, 500);
    CloudLayer second{.lower = first.upper + offset,
                      .turbulence = state.turbulence,
                      .precip = state.precipitation};
    if (DrawThunderstorm(settings.thunderstorm_probability, random)) {
        second.type = CLOUDS_THUNDERSTORM;
        second.upper = RoundHalfEven(second.lower + 10000 * (height_factor / 256));
        second.coverage = coverage;
    } else {
        second.type = CLOUDS_STRATUS;
        second.upper = RoundHalfEven(second.lower + 3000 * (height_factor / 256));
        second.coverage = random.RandomBetween(7, 8);
    }
    second.precip_rate = random.RandomBetween(0, 4);
    block.Cloud(second);
    state.upper_altitude = second.upper;
}

template <typename Random, typename Out>
void AddCumulusLayer(Out& block, bool global, std::int32_t coverage, double height_factor,
                     GenerationState& state, Random& random) {
    const int lower = random.RandomBetween(global ? 1000 : 2000, 4000);
    const double upper = RoundHalfEven((lower + 500) + (9500 - lower) * (height_factor / 256));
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
    const double height_scale = settings.cloud_height_scale / 100.0;
    for (int level = 0; level < 256; ++level) {
        visibility_[level] =
            IsChecked(settings.visibility_unlimited)
                ? kUnlimitedVisibility
                : RoundHalfEven((settings.minimal_visibility + 50000) - level / 256.0 * 50000);
        height_factor_[level] = RoundHalfEven(std::max(level, 50) * height_scale);
        temperature_[level] =
            IsChecked(settings.temperature_different)
                ? RoundHalfEven(settings.average_temperature + (128 - level) * 0.1)
                : settings.average_temperature;
        pressure_[level] = IsChecked(settings.pressure_different)
                               ? RoundHalfEven(settings.average_pressure + (128 - level) * 0.38)
                               : settings.average_pressure;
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
    const CloudClass& cloud_class = ClassOf(clouds_level);
    const double height_factor = height_factor_[height_level];
    block.Begin(CloudLayersOf(cloud_class.group));

    std::array<WindLayer, 2> winds;
    for (WindLayer& wind : winds) {
        wind.speed = settings.wind;
        wind.gusts = settings.wind != 0 ? 20 : 0;
        wind.direction = state.wind_direction;
        wind.direction_variation = random.RandomBetween(0, 30);
    }
    block.Winds(winds);
    block.Visibility(visibility_[visibility_level]);

    const double temperature = global ? settings.average_temperature : temperature_[height_level];
    const double pressure = global ? settings.average_pressure : pressure_[visibility_level];

    const std::int32_t precipitation_probability = settings.precipitation_probability;
    if (precipitation_probability < 1) {
        state.precipitation = PRECIPITATION_NONE;
    } else {
        const int chances =
            global ? 11 - precipitation_probability : 110 - 10 * precipitation_probability;
        if (random.RandomBetween(1, chances) == 1) {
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
        case CloudGroup::kNone:
            break;
    }
    AddCirrusLayer(block, state, random);
    block.End(temperature, pressure);
}

CloudsOfLevel CloudsOf(int clouds_level) {
    const CloudClass& cloud_class = ClassOf(clouds_level);
    return {CloudLayersOf(cloud_class.group), cloud_class.coverage};
}

GenerationState BeginGeneration(const ThemeSettings& settings, RandomSource& random) {
    GenerationState state;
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
    BlockRecords records(out);
    MakeWithAnySource(global, x, y, state, random, records);
    return records.end();
}

WeatherBlock BuildWeatherBlock(const MapSet& maps, const ThemeSettings& settings, bool global,
                               int x, int y, GenerationState& state, RandomSource& random) {
    return BlockBuilder(maps, settings).Build(global, x, y, state, random);
}

}  // namespace nimbrel
