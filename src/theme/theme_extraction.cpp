#include "theme_extraction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include "format.h"
#include "generation.h"
#include "random_source.h"
#include "round_half_even.h"
#include "theme_reader.h"

namespace nimbrel {
namespace {

constexpr int kLevelCount = 256;
constexpr double kFar = std::numeric_limits<double>::infinity();
constexpr double kImpossible = -std::numeric_limits<double>::infinity();

// The greys of the clouds map's legend, one for each cloud class: what a pilot paints for it.
constexpr int kCloudsLegendLevels[] = {0, 49, 66, 90, 123, 156, 181, 214};

// The probability sliders run 0..10.
constexpr int kProbabilityPositions = 11;
using Likelihoods = std::array<double, kProbabilityPositions>;

std::uint32_t Grey(int level) {
    return static_cast<std::uint32_t>(level) * 0x010101u;
}

// How far a value of the file lies from the one the model makes; a NaN in the file is far.
double Miss(double made, double held) {
    const double miss = std::fabs(made - held);
    return miss == miss ? miss : kFar;
}

// A value of the file that sorts: a NaN, which no level gives, is taken as infinite, which no
// level gives either.
double Comparable(double value) {
    return value == value ? value : kFar;
}

// A value of the file as a slider position; a NaN gives the slider's minimum.
std::int32_t SliderPosition(double value, SliderRange range) {
    if (!(value > range.minimum)) return range.minimum;
    if (value > range.maximum) return range.maximum;
    return static_cast<std::int32_t>(RoundHalfEven(value));
}

// The level (or factor) 0..255 whose miss is least; the first of equal ones.
template <typename MissOf>
int Least(MissOf miss_of, double* least_miss = nullptr) {
    int best = 0;
    double best_miss = kFar;
    for (int level = 0; level < kLevelCount && best_miss > 0; ++level) {
        const double miss = miss_of(level);
        if (miss < best_miss) {
            best_miss = miss;
            best = level;
        }
    }
    if (least_miss != nullptr) *least_miss = best_miss;
    return best;
}

// The blocks of the file in the order the model makes them: the global block, then the cells.
struct Blocks {
    const WeatherBlock& global;
    std::vector<const WeatherBlock*> cells;  // y outer, x inner

    explicit Blocks(const ThemeContents& theme) : global(theme.global) {
        cells.reserve(theme.cells.size());
        for (const ThemeCell& cell : theme.cells) cells.push_back(&cell.block);
    }
    const WeatherBlock& InModelOrder(std::size_t i) const {
        return i == 0 ? global : *cells[i - 1];
    }
    std::size_t size() const { return cells.size() + 1; }
};

bool IsStratus(const WeatherBlock& block) {
    return block.clouds.size() == CloudsOf(kCloudsLegendLevels[1]).layers;
}

// The legend's grey of the block's cloud class, and whether the block's layers are what that
// class makes.
struct CloudsFit {
    int level;
    bool exact;
};

CloudsFit CloudsLevelOf(const WeatherBlock& block) {
    const CloudLayers& clouds = block.clouds;
    int best = 0;
    int best_miss = std::numeric_limits<int>::max();
    for (const int level : kCloudsLegendLevels) {
        const CloudsOfLevel made = CloudsOf(level);
        int miss = made.layers == clouds.size() ? 0 : 1000;
        if (made.layers > 1 && clouds.size() > 1)
            miss += std::abs(made.coverage - clouds[0].coverage);
        if (miss < best_miss) {
            best = level;
            best_miss = miss;
        }
    }
    bool exact = best_miss == 0 && clouds[clouds.size() - 1].type == CLOUDS_CIRRUS;
    if (clouds.size() == 3) {
        const bool storm = clouds[1].type == CLOUDS_THUNDERSTORM;
        exact =
            exact && clouds[0].type == CLOUDS_STRATUS &&
            (storm ? clouds[1].coverage == clouds[0].coverage : clouds[1].type == CLOUDS_STRATUS);
    } else if (clouds.size() == 2) {
        exact = exact && clouds[0].type == CLOUDS_CUMULUS;
    }
    return {best, exact};
}

// How far the block's cloud tops lie from those that a cloud-height factor makes, the same
// arithmetic as the model's.
double TopsMiss(const CloudLayers& clouds, int factor) {
    const double share = factor / 256.0;
    if (clouds.size() == 3) {
        const CloudLayer& first = clouds[0];
        const CloudLayer& second = clouds[1];
        const double span = second.type == CLOUDS_THUNDERSTORM ? 10000 : 3000;
        return Miss(RoundHalfEven((first.lower + 500) + 2500 * share), first.upper) +
               Miss(RoundHalfEven(second.lower + span * share), second.upper);
    }
    if (clouds.size() == 2) {
        const CloudLayer& cumulus = clouds[0];
        return Miss(RoundHalfEven((cumulus.lower + 500) + (9500 - cumulus.lower) * share),
                    cumulus.upper);
    }
    return 0;
}

// The cloud-height factor whose tops come nearest to the block's (-1 for a block without clouds
// of its own, whose tops tell nothing), and whether they are the block's.
struct FactorFit {
    int factor;
    bool exact;
};

FactorFit HeightFactorOf(const WeatherBlock& block) {
    if (block.clouds.size() < 2) return {-1, true};
    double miss = kFar;
    const int factor = Least([&](int f) { return TopsMiss(block.clouds, f); }, &miss);
    return {factor, miss == 0};
}

// Levels of one map for every cell, and how many cells they fit exactly.
struct MapLevels {
    std::array<int, kCellBlockCount> levels{};
    int fitting = 0;
};

// Each distinct need once, with the number of cells that have it: a map has far fewer distinct
// needs than cells, and the candidates are tried against each.
template <typename Need>
std::vector<std::pair<Need, int>> Distinct(const std::vector<Need>& needs) {
    std::vector<Need> sorted = needs;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<Need, int>> distinct;
    for (const Need& need : sorted) {
        if (!distinct.empty() && !(distinct.back().first < need)) {
            ++distinct.back().second;
        } else {
            distinct.emplace_back(need, 1);
        }
    }
    return distinct;
}

// Tries the candidates of one slider in order; the first that fits every cell wins, otherwise the
// one that fits the most. `Fit(candidate, need)` gives the lowest level that fits, or -1; `Nearest`
// the level that comes nearest for a cell that none fits.
template <typename Need, typename Fit, typename Nearest>
MapLevels ChooseLevels(const std::vector<Need>& needs, const std::vector<std::int32_t>& candidates,
                       std::int32_t& chosen, Fit fit, Nearest nearest) {
    const std::vector<std::pair<Need, int>> distinct = Distinct(needs);
    int best_fitting = -1;
    for (const std::int32_t candidate : candidates) {
        int fitting = 0;
        for (const auto& [need, count] : distinct) {
            if (fit(candidate, need) >= 0) fitting += count;
        }
        if (fitting > best_fitting) {
            best_fitting = fitting;
            chosen = candidate;
        }
        if (fitting == static_cast<int>(needs.size())) break;
    }
    MapLevels map;
    for (std::size_t i = 0; i < needs.size(); ++i) {
        const int level = fit(chosen, needs[i]);
        map.levels[i] = level >= 0 ? level : nearest(chosen, needs[i]);
        map.fitting += level >= 0;
    }
    return map;
}

// A slider's positions from its start value outwards: of equally good candidates, the one
// nearest to what the window starts with is taken.
std::vector<std::int32_t> FromStartOutwards(SliderRange range, std::int32_t start) {
    std::vector<std::int32_t> positions;
    for (std::int32_t step = 0;
         positions.size() < static_cast<std::size_t>(range.maximum - range.minimum + 1); ++step) {
        if (start - step >= range.minimum) positions.push_back(start - step);
        if (step != 0 && start + step <= range.maximum) positions.push_back(start + step);
    }
    return positions;
}

// --- The cloud-height map: the scale of cloud heights and the "different" box of the temperature.

struct HeightNeed {
    int factor;  // -1: any
    double temperature;
    friend auto operator<=>(const HeightNeed&, const HeightNeed&) = default;
};

// A cell's temperature lies within 13 of the average: (128 - level) * 0.1 is -12.7..12.8.
constexpr int kTemperatureSpread = 13;
constexpr int kTemperatureSteps = 2 * kTemperatureSpread + 1;

class HeightModel {
  public:
    explicit HeightModel(const ThemeSettings& settings) : settings_(settings) {}

    // The tables of one scale, and the lowest level for each factor (or any, at index 0) and
    // temperature.
    void UseScale(std::int32_t scale) {
        if (scale == scale_) return;
        scale_ = scale;
        const double height_scale = scale / 100.0;
        for (auto& row : lowest_) row.fill(-1);
        for (int level = kLevelCount - 1; level >= 0; --level) {
            factor_[level] = RoundHalfEven(std::max(level, 50) * height_scale);
            temperature_[level] =
                IsChecked(settings_.temperature_different)
                    ? RoundHalfEven(settings_.average_temperature + (128 - level) * 0.1)
                    : settings_.average_temperature;
            const int step = static_cast<int>(temperature_[level]) - settings_.average_temperature +
                             kTemperatureSpread;
            lowest_[static_cast<std::size_t>(factor_[level]) + 1][step] = level;
            lowest_[0][step] = level;
        }
    }

    int Fit(std::int32_t scale, const HeightNeed& need) {
        UseScale(scale);
        const double step = need.temperature - settings_.average_temperature + kTemperatureSpread;
        if (!(step >= 0 && step < kTemperatureSteps) || step != std::floor(step)) return -1;
        return lowest_[static_cast<std::size_t>(need.factor + 1)][static_cast<int>(step)];
    }

    int Nearest(std::int32_t scale, const HeightNeed& need) {
        UseScale(scale);
        return Least([&](int level) {
            return (need.factor < 0 ? 0 : Miss(factor_[level], need.factor)) +
                   Miss(temperature_[level], need.temperature);
        });
    }

  private:
    const ThemeSettings& settings_;
    std::int32_t scale_ = -1;
    std::array<double, kLevelCount> factor_{};
    std::array<double, kLevelCount> temperature_{};
    std::array<std::array<int, kTemperatureSteps>, kLevelCount + 1> lowest_{};
};

// --- The visibility map: the minimal visibility and the "different" box of the pressure.

struct VisibilityNeed {
    double visibility;
    double pressure;
    friend auto operator<=>(const VisibilityNeed&, const VisibilityNeed&) = default;
};

class VisibilityModel {
  public:
    explicit VisibilityModel(const ThemeSettings& settings) : settings_(settings) {}

    void UseMinimum(std::int32_t minimum) {
        if (minimum == minimum_) return;
        minimum_ = minimum;
        for (int level = 0; level < kLevelCount; ++level) {
            visibility_[level] = IsChecked(settings_.visibility_unlimited)
                                     ? kUnlimitedVisibility
                                     : RoundHalfEven((minimum + 50000) - level / 256.0 * 50000);
            pressure_[level] =
                IsChecked(settings_.pressure_different)
                    ? RoundHalfEven(settings_.average_pressure + (128 - level) * 0.38)
                    : settings_.average_pressure;
        }
    }

    // The visibility falls by 195.3125 a level: only the levels next to the one it points at can
    // give it. With unlimited visibility every level gives -1, and the pressure alone decides.
    int Fit(std::int32_t minimum, const VisibilityNeed& need) {
        UseMinimum(minimum);
        int from = 0;
        int to = kLevelCount - 1;
        if (!IsChecked(settings_.visibility_unlimited)) {
            const double level = (minimum + 50000 - need.visibility) / 195.3125;
            if (!(level > -2 && level < kLevelCount + 1)) return -1;
            from = std::max(0, static_cast<int>(level) - 1);
            to = std::min(kLevelCount - 1, static_cast<int>(level) + 1);
        }
        for (int level = from; level <= to; ++level) {
            if (visibility_[level] == need.visibility && pressure_[level] == need.pressure) {
                return level;
            }
        }
        return -1;
    }

    int Nearest(std::int32_t minimum, const VisibilityNeed& need) {
        UseMinimum(minimum);
        return Least([&](int level) {
            return Miss(visibility_[level], need.visibility) / 195.3125 +
                   Miss(pressure_[level], need.pressure);
        });
    }

  private:
    const ThemeSettings& settings_;
    std::int32_t minimum_ = -1;
    std::array<double, kLevelCount> visibility_{};
    std::array<double, kLevelCount> pressure_{};
};

// The minimal visibilities that give the global block's visibility at some level, nearest to the
// start value first.
std::vector<std::int32_t> MinimalVisibilities(double visibility, const ThemeSettings& settings) {
    const SliderRange range = kSliderRanges[0];
    std::vector<std::int32_t> candidates;
    if (!IsChecked(settings.visibility_unlimited) && visibility == visibility &&
        std::fabs(visibility) < 1e6) {
        for (int level = 0; level < kLevelCount; ++level) {
            const double near = visibility - 50000 + level * 195.3125;
            for (int minimum = static_cast<int>(std::floor(near)) - 1;
                 minimum <= static_cast<int>(std::floor(near)) + 2; ++minimum) {
                if (minimum < range.minimum || minimum > range.maximum) continue;
                if (RoundHalfEven((minimum + 50000) - level / 256.0 * 50000) == visibility) {
                    candidates.push_back(minimum);
                }
            }
        }
    }
    const std::int32_t start = ThemeSettings{}.minimal_visibility;
    std::sort(candidates.begin(), candidates.end(), [&](std::int32_t a, std::int32_t b) {
        return std::make_tuple(std::abs(a - start), a) < std::make_tuple(std::abs(b - start), b);
    });
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    if (candidates.empty()) candidates.push_back(start);
    return candidates;
}

// --- The probabilities the file does not hold.

// How likely the thunderstorm layers of the stratus blocks are under each position of the
// thunderstorm slider, as log-likelihoods: 0 never, 10 always, n a chance of 1 in 100 - 10 n.
Likelihoods ThunderstormLikelihoods(const Blocks& blocks) {
    int stratus = 0;
    int storms = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const WeatherBlock& block = blocks.InModelOrder(i);
        if (!IsStratus(block)) continue;
        ++stratus;
        storms += block.clouds[1].type == CLOUDS_THUNDERSTORM;
    }
    Likelihoods likelihoods;
    for (int position = 0; position < kProbabilityPositions; ++position) {
        if (position == 0 || position == 10) {
            likelihoods[position] = storms == (position == 0 ? 0 : stratus) ? 0 : kImpossible;
            continue;
        }
        const double chance = 1.0 / (100 - 10 * position);
        likelihoods[position] =
            storms * std::log(chance) + (stratus - storms) * std::log1p(-chance);
    }
    return likelihoods;
}

// How likely the rain and snow of the stratus layers are, block after block, under each position
// of the precipitation slider. The type carried from block to block is followed as a chain: at
// each block a trigger (1 in 11 - n for the global block, 1 in 110 - 10 n for a cell) sets rain
// or snow by the block's temperature, else the type stays; a stratus block shows the type.
Likelihoods PrecipitationLikelihoods(const Blocks& blocks) {
    Likelihoods likelihoods;
    for (int position = 0; position < kProbabilityPositions; ++position) {
        std::array<double, 3> chances = {1, 0, 0};  // none, rain, snow
        double likelihood = 0;
        for (std::size_t i = 0; i < blocks.size() && likelihood > kImpossible; ++i) {
            const WeatherBlock& block = blocks.InModelOrder(i);
            if (position == 0) {
                chances = {1, 0, 0};
            } else {
                const double trigger = 1.0 / (i == 0 ? 11 - position : 110 - 10 * position);
                const double total = chances[0] + chances[1] + chances[2];
                for (double& chance : chances) chance *= 1 - trigger;
                chances[block.temperature < 0 ? PRECIPITATION_SNOW : PRECIPITATION_RAIN] +=
                    trigger * total;
            }
            if (!IsStratus(block)) continue;
            const std::int32_t shown = block.clouds[0].precip;
            if (shown > PRECIPITATION_SNOW || block.clouds[1].precip != shown) {
                likelihood = kImpossible;
                break;
            }
            const double kept = chances[static_cast<std::size_t>(shown)];
            chances = {0, 0, 0};
            chances[static_cast<std::size_t>(shown)] = 1;
            likelihood += kept > 0 ? std::log(kept) : kImpossible;
        }
        likelihoods[position] = likelihood;
    }
    return likelihoods;
}

// The likeliest position; of equally likely ones the lowest.
std::int32_t Likeliest(const Likelihoods& likelihoods) {
    return static_cast<std::int32_t>(std::max_element(likelihoods.begin(), likelihoods.end()) -
                                     likelihoods.begin());
}

// Whether the maps and settings, with `seed`, make `bytes`: the blocks are laid out one by one
// and compared as they come, so that a wrong candidate is usually given up within a few blocks.
bool Remakes(std::span<const std::uint8_t> bytes, const MapSet& maps, const ThemeSettings& settings,
             std::uint64_t seed) {
    SeededRandom random(seed);
    GenerationState state = BeginGeneration(settings, random);
    const BlockBuilder builder(maps, settings);
    std::array<std::uint8_t, kMaxWeatherBlockSize> block;
    std::size_t at = kFirstHeaderSize;
    const auto same_block = [&](bool global, int x, int y) {
        const std::uint8_t* end = builder.Encode(global, x, y, state, random, block.data());
        const auto size = static_cast<std::size_t>(end - block.data());
        if (bytes.size() - at < size || std::memcmp(block.data(), bytes.data() + at, size) != 0) {
            return false;
        }
        at += size;
        return true;
    };
    if (!same_block(true, 0, 0)) return false;
    at += kGridHeaderSize;  // the headers are fixed, and ReadTheme has checked them
    DrawWindDirection(state, random);
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            if (!same_block(false, x, y)) return false;
        }
    }
    return at == bytes.size();
}

// Tries the thunderstorm and precipitation positions that can have made the theme, likeliest
// first, with "turbulent" on as well where the code drawn may have been 0. Keeps the first that
// remakes the file in `settings`.
bool FindDrawnSettings(std::span<const std::uint8_t> bytes, const MapSet& maps,
                       ThemeSettings& settings, std::uint64_t seed, const Likelihoods& storms,
                       const Likelihoods& precipitation) {
    struct Candidate {
        double likelihood;
        std::int32_t thunderstorm;
        std::int32_t precipitation;
    };
    std::vector<Candidate> candidates;
    for (std::int32_t storm = 0; storm < kProbabilityPositions; ++storm) {
        for (std::int32_t rain = 0; rain < kProbabilityPositions; ++rain) {
            const double likelihood = storms[storm] + precipitation[rain];
            if (likelihood > kImpossible) candidates.push_back({likelihood, storm, rain});
        }
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.likelihood > b.likelihood; });
    std::vector<std::int16_t> turbulent = {settings.turbulent};
    if (!IsChecked(settings.turbulent)) turbulent.push_back(1);
    ThemeSettings trial = settings;
    for (const Candidate& candidate : candidates) {
        trial.thunderstorm_probability = candidate.thunderstorm;
        trial.precipitation_probability = candidate.precipitation;
        for (const std::int16_t box : turbulent) {
            trial.turbulent = box;
            if (Remakes(bytes, maps, trial, seed)) {
                settings = trial;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ExtractedTheme ExtractTheme(std::span<const std::uint8_t> bytes,
                            std::optional<std::uint64_t> seed) {
    const ThemeContents theme = ReadTheme(bytes);
    const Blocks blocks(theme);
    const WeatherBlock& global = theme.global;
    ExtractedTheme result;
    ThemeSettings& settings = result.settings;
    bool exact = true;

    // What the file holds as it is.
    settings.average_temperature = SliderPosition(global.temperature, kSliderRanges[3]);
    settings.average_pressure = SliderPosition(global.pressure, kSliderRanges[4]);
    settings.wind = SliderPosition(global.winds[0].speed, kSliderRanges[6]);
    settings.visibility_unlimited = global.visibility == kUnlimitedVisibility;
    const std::int32_t turbulence = global.clouds[global.clouds.size() - 1].turbulence;
    settings.turbulent = turbulence != TURBULENCE_NONE;
    exact = exact && global.temperature == settings.average_temperature &&
            global.pressure == settings.average_pressure && turbulence <= TURBULENCE_SEVERE;
    const double gusts = settings.wind != 0 ? 20 : 0;
    for (std::size_t i = 0; i < blocks.size() && exact; ++i) {
        const WeatherBlock& block = blocks.InModelOrder(i);
        for (const WindLayer& wind : block.winds) {
            exact = exact && wind.speed == settings.wind && wind.gusts == gusts;
        }
        for (const CloudLayer& cloud : block.clouds) {
            exact = exact && cloud.turbulence == turbulence;
        }
    }

    // The clouds map, and what each cell asks of the other two maps.
    std::vector<HeightNeed> height_needs(kCellBlockCount);
    std::vector<VisibilityNeed> visibility_needs(kCellBlockCount);
    bool temperatures_differ = false;
    bool pressures_differ = false;
    for (int i = 0; i < kCellBlockCount; ++i) {
        const WeatherBlock& cell = *blocks.cells[static_cast<std::size_t>(i)];
        const CloudsFit clouds = CloudsLevelOf(cell);
        const FactorFit factor = HeightFactorOf(cell);
        result.maps.clouds.Set(i % kGridSize, i / kGridSize, Grey(clouds.level));
        exact = exact && clouds.exact && factor.exact;
        height_needs[static_cast<std::size_t>(i)] = {factor.factor, Comparable(cell.temperature)};
        visibility_needs[static_cast<std::size_t>(i)] = {Comparable(cell.visibility),
                                                         Comparable(cell.pressure)};
        temperatures_differ = temperatures_differ || cell.temperature != global.temperature;
        pressures_differ = pressures_differ || cell.pressure != global.pressure;
    }
    settings.temperature_different = temperatures_differ;
    settings.pressure_different = pressures_differ;

    // The global block samples the maps at (0, 0), as the first cell does.
    const WeatherBlock& first_cell = *blocks.cells[0];
    exact = exact && CloudsLevelOf(global).level == CloudsLevelOf(first_cell).level &&
            CloudsLevelOf(global).exact &&
            HeightFactorOf(global).factor == HeightFactorOf(first_cell).factor &&
            HeightFactorOf(global).exact && global.visibility == first_cell.visibility;

    HeightModel height(settings);
    const MapLevels heights = ChooseLevels(
        height_needs, FromStartOutwards(kSliderRanges[5], ThemeSettings{}.cloud_height_scale),
        settings.cloud_height_scale,
        [&](std::int32_t scale, const HeightNeed& need) { return height.Fit(scale, need); },
        [&](std::int32_t scale, const HeightNeed& need) { return height.Nearest(scale, need); });

    VisibilityModel visibility(settings);
    const MapLevels visibilities = ChooseLevels(
        visibility_needs, MinimalVisibilities(global.visibility, settings),
        settings.minimal_visibility,
        [&](std::int32_t minimum, const VisibilityNeed& need) {
            return visibility.Fit(minimum, need);
        },
        [&](std::int32_t minimum, const VisibilityNeed& need) {
            return visibility.Nearest(minimum, need);
        });

    for (int i = 0; i < kCellBlockCount; ++i) {
        result.maps.cloud_height.Set(i % kGridSize, i / kGridSize, Grey(heights.levels[i]));
        result.maps.visibility.Set(i % kGridSize, i / kGridSize, Grey(visibilities.levels[i]));
    }
    exact = exact && heights.fitting == kCellBlockCount && visibilities.fitting == kCellBlockCount;
    result.inputs_exact = exact;

    // The probabilities the file does not hold.
    const Likelihoods storms = ThunderstormLikelihoods(blocks);
    const Likelihoods precipitation = PrecipitationLikelihoods(blocks);
    settings.thunderstorm_probability = Likeliest(storms);
    settings.precipitation_probability = Likeliest(precipitation);
    if (seed && exact) {
        result.remade_exactly =
            FindDrawnSettings(bytes, result.maps, settings, *seed, storms, precipitation);
    }
    return result;
}

}  // namespace nimbrel
