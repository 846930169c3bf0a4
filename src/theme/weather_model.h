#pragma once

// The weather model's formulas, level by level: what a level of each map, and each setting, makes
// of a block's values. The run that writes a theme (generation), the run backwards that opens one
// (extraction) and the searches that choose maps and seeds all use these, so that a change to
// the model is one change here.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "format.h"
#include "round_half_even.h"
#include "theme_settings.h"

namespace nimbrel {

// The maps' levels: the blue component of a cell's colour, 0..255.
inline constexpr int kLevelCount = 256;

// --- The clouds map.

enum class CloudGroup { kNone, kStratus, kCumulus };

// A row of the cloud classes: the levels up to `max_level` (from the previous row's + 1) give
// blocks of `group` with that coverage of their stratus or cumulus layer.
struct CloudClass {
    int max_level;
    CloudGroup group;
    std::int32_t coverage;
};

// Clear, three stratus classes, four cumulus classes: the rows of the map's legend.
inline constexpr CloudClass kCloudClasses[] = {
    {0, CloudGroup::kNone, 0},      {49, CloudGroup::kStratus, 6},  {70, CloudGroup::kStratus, 8},
    {94, CloudGroup::kStratus, 8},  {127, CloudGroup::kCumulus, 2}, {156, CloudGroup::kCumulus, 4},
    {181, CloudGroup::kCumulus, 6}, {255, CloudGroup::kCumulus, 8},
};
inline constexpr std::size_t kCloudClassCount = std::size(kCloudClasses);

// The grey the legend shows for each class, in the order of kCloudClasses: what a pilot paints
// for it, and what a map made from weather rather than painted takes.
inline constexpr std::array<int, kCloudClassCount> kCloudClassGreys = {0,   49,  66,  90,
                                                                       123, 156, 181, 214};

// The class of every level of the clouds map, looked up rather than searched for: the levels of
// neighbouring cells differ, and a search mispredicts its way through the table.
inline constexpr std::array<std::uint8_t, kLevelCount> kClassOfLevel = [] {
    std::array<std::uint8_t, kLevelCount> classes{};
    std::uint8_t row = 0;
    for (int level = 0; level < kLevelCount; ++level) {
        while (level > kCloudClasses[row].max_level) ++row;
        classes[level] = row;
    }
    return classes;
}();

// The class of a level of the clouds map.
inline const CloudClass& CloudClassOf(int clouds_level) {
    return kCloudClasses[kClassOfLevel[clouds_level]];
}

// The cloud layers of a block of each group, its cirrus layer included: 1 without clouds of its
// own, 3 for the stratus group (two stratus layers, or a stratus and a thunderstorm), 2 for
// cumulus.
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

// --- The cloud-height map: how tall the clouds grow (not where they start).

// A level's height factor under the scale (Slider6, percent): levels below 50 count as 50.
inline double HeightFactorOfLevel(std::int32_t scale, int level) {
    return RoundHalfEven(std::max(level, 50) * (scale / 100.0));
}

// The tops of a block's layers from their bases and the height factor.
inline double StratusTop(double lower, double height_factor) {
    return RoundHalfEven((lower + 500) + 2500 * (height_factor / 256));
}  // the first stratus layer
inline double UpperStratusTop(double lower, double height_factor) {
    return RoundHalfEven(lower + 3000 * (height_factor / 256));
}  // the stratus above it
inline double ThunderstormTop(double lower, double height_factor) {
    return RoundHalfEven(lower + 10000 * (height_factor / 256));
}  // a thunderstorm above it
inline double CumulusTop(double lower, double height_factor) {
    return RoundHalfEven((lower + 500) + (9500 - lower) * (height_factor / 256));
}

// A cell's temperature (its cloud-height level) when "different" is checked, else the average.
inline double TemperatureOfLevel(const ThemeSettings& settings, int level) {
    return IsChecked(settings.temperature_different)
               ? RoundHalfEven(settings.average_temperature + (128 - level) * 0.1)
               : settings.average_temperature;
}

// --- The visibility map.

// The visibility falls linearly from minimal + 50000 at level 0, by this much a level.
inline constexpr double kVisibilitySpan = 50000;
inline constexpr double kVisibilityStep = kVisibilitySpan / kLevelCount;  // 195.3125

// A level's visibility under a minimal visibility (Slider1), "unlimited" left aside.
inline double LimitedVisibility(std::int32_t minimal_visibility, int level) {
    return RoundHalfEven((minimal_visibility + kVisibilitySpan) -
                         level / double{kLevelCount} * kVisibilitySpan);
}

// A cell's visibility: kUnlimitedVisibility when "unlimited" is checked.
inline double VisibilityOfLevel(const ThemeSettings& settings, int level) {
    return IsChecked(settings.visibility_unlimited)
               ? kUnlimitedVisibility
               : LimitedVisibility(settings.minimal_visibility, level);
}

// A cell's pressure (its visibility level) when "different" is checked, else the average.
inline double PressureOfLevel(const ThemeSettings& settings, int level) {
    return IsChecked(settings.pressure_different)
               ? RoundHalfEven(settings.average_pressure + (128 - level) * 0.38)
               : settings.average_pressure;
}

// --- The settings that act block by block.

// The gusts of every wind layer: the model gives a constant 20 to any wind that blows.
inline double GustsOf(std::int32_t wind) {
    return wind != 0 ? 20 : 0;
}

// A thunderstorm in place of a stratus block's second layer: never at 0, always at 10, else a
// chance of 1 in ThunderstormChances.
inline std::int32_t ThunderstormChances(std::int32_t probability) {
    return 100 - 10 * probability;
}

// Rain or snow set off at a block, at a precipitation probability of 1..10: a chance of 1 in
// PrecipitationChances, ten times as likely for the global block as for a cell.
inline std::int32_t PrecipitationChances(bool global, std::int32_t probability) {
    return global ? 11 - probability : 110 - 10 * probability;
}

}  // namespace nimbrel
