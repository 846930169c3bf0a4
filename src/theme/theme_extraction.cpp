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
#include "weather_model.h"

namespace nimbrel {
namespace {

constexpr double kFar = std::numeric_limits<double>::infinity();
constexpr double kImpossible = -std::numeric_limits<double>::infinity();

// The probability sliders run 0..10.
constexpr int kProbabilityPositions = 11;
using Likelihoods = std::array<double, kProbabilityPositions>;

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
    return block.clouds.size() == CloudLayersOf(CloudGroup::kStratus);
}

// The legend's grey of the block's cloud class, and whether the block's layers are what that
// class makes.
struct CloudsFit {
    int level;
    bool exact;
};

// A class whose number of layers differs from the block's is never preferred to one whose number
// agrees, whatever the coverages: no two coverages differ by anything near this much.
constexpr int kOtherLayerCount = 1000;

CloudsFit CloudsLevelOf(const WeatherBlock& block) {
    const CloudLayers& clouds = block.clouds;
    int best = 0;
    int best_miss = std::numeric_limits<int>::max();
    for (std::size_t row = 0; row < kCloudClassCount; ++row) {
        const CloudClass& made = kCloudClasses[row];
        const std::size_t layers = CloudLayersOf(made.group);
        int miss = layers == clouds.size() ? 0 : kOtherLayerCount;
        if (layers > 1 && clouds.size() > 1) miss += std::abs(made.coverage - clouds[0].coverage);
        if (miss < best_miss) {
            best = kCloudClassGreys[row];
            best_miss = miss;
        }
    }
    bool exact = best_miss == 0 && clouds[clouds.size() - 1].type == CLOUDS_CIRRUS;
    if (clouds.size() == CloudLayersOf(CloudGroup::kStratus)) {
        const bool storm = clouds[1].type == CLOUDS_THUNDERSTORM;
        exact =
            exact && clouds[0].type == CLOUDS_STRATUS &&
            (storm ? clouds[1].coverage == clouds[0].coverage : clouds[1].type == CLOUDS_STRATUS);
    } else if (clouds.size() == CloudLayersOf(CloudGroup::kCumulus)) {
        exact = exact && clouds[0].type == CLOUDS_CUMULUS;
    }
    return {best, exact};
}

// How far the block's cloud tops lie from those that a cloud-height factor makes.
double TopsMiss(const CloudLayers& clouds, int factor) {
    if (clouds.size() == CloudLayersOf(CloudGroup::kStratus)) {
        const CloudLayer& first = clouds[0];
        const CloudLayer& second = clouds[1];
        const double second_top = second.type == CLOUDS_THUNDERSTORM
                                      ? ThunderstormTop(second.lower, factor)
                                      : UpperStratusTop(second.lower, factor);
        return Miss(StratusTop(first.lower, factor), first.upper) + Miss(second_top, second.upper);
    }
    if (clouds.size() == CloudLayersOf(CloudGroup::kCumulus)) {
        const CloudLayer& cumulus = clouds[0];
        return Miss(CumulusTop(cumulus.lower, factor), cumulus.upper);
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

// A slider position and the levels of its map for every cell under it.
struct ChosenLevels {
    std::int32_t position = 0;
    MapLevels map;
};

// Tries the candidates of one slider in order; the first that fits every cell wins, otherwise the
// one that fits the most. `Fit(candidate, need)` gives the lowest level that fits, or -1; `Nearest`
// the level that comes nearest for a cell that none fits.
template <typename Need, typename Fit, typename Nearest>
ChosenLevels ChooseLevels(const std::vector<Need>& needs,
                          const std::vector<std::int32_t>& candidates, Fit fit, Nearest nearest) {
    const std::vector<std::pair<Need, int>> distinct = Distinct(needs);
    std::int32_t chosen = candidates.front();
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
    ChosenLevels result;
    result.position = chosen;
    for (std::size_t i = 0; i < needs.size(); ++i) {
        const int level = fit(chosen, needs[i]);
        result.map.levels[i] = level >= 0 ? level : nearest(chosen, needs[i]);
        result.map.fitting += level >= 0;
    }
    return result;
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
        for (auto& row : lowest_) row.fill(-1);
        for (int level = kLevelCount - 1; level >= 0; --level) {
            factor_[level] = HeightFactorOfLevel(scale, level);
            temperature_[level] = TemperatureOfLevel(settings_, level);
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
        if (minimum == settings_.minimal_visibility && ready_) return;
        settings_.minimal_visibility = minimum;
        ready_ = true;
        for (int level = 0; level < kLevelCount; ++level) {
            visibility_[level] = VisibilityOfLevel(settings_, level);
            pressure_[level] = PressureOfLevel(settings_, level);
        }
    }

    // The visibility falls by kVisibilityStep a level, and rounding moves it by half a unit at
    // most: only the level it points at and the two beside it can give it. With unlimited
    // visibility every level gives kUnlimitedVisibility, and the pressure alone decides.
    int Fit(std::int32_t minimum, const VisibilityNeed& need) {
        UseMinimum(minimum);
        int from = 0;
        int to = kLevelCount - 1;
        if (!IsChecked(settings_.visibility_unlimited)) {
            const double level = (minimum + kVisibilitySpan - need.visibility) / kVisibilityStep;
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
            return Miss(visibility_[level], need.visibility) / kVisibilityStep +
                   Miss(pressure_[level], need.pressure);
        });
    }

  private:
    ThemeSettings settings_;  // with the minimal visibility tried
    bool ready_ = false;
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
            // The minimum that gives the visibility at this level before rounding; rounding moves
            // a value by half a unit at most, so only the whole numbers beside it can give it.
            const double near = visibility - kVisibilitySpan + level * kVisibilityStep;
            for (int minimum = static_cast<int>(std::floor(near)) - 1;
                 minimum <= static_cast<int>(std::floor(near)) + 2; ++minimum) {
                if (minimum < range.minimum || minimum > range.maximum) continue;
                if (LimitedVisibility(minimum, level) == visibility) {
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
        const double chance = 1.0 / ThunderstormChances(position);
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
                const double trigger = 1.0 / PrecipitationChances(i == 0, position);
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

// --- The four steps of opening a theme, each with whether the file holds exactly what it found.

// What the file holds as it is: the average temperature and pressure (the global block), the
// wind, "unlimited" and "turbulent". Exact when the values fit their sliders and every block's
// wind and turbulence are the ones these settings make.
bool TakeHeldSettings(const Blocks& blocks, ThemeSettings& settings) {
    const WeatherBlock& global = blocks.global;
    settings.average_temperature = SliderPosition(global.temperature, kSliderRanges[3]);
    settings.average_pressure = SliderPosition(global.pressure, kSliderRanges[4]);
    settings.wind = SliderPosition(global.winds[0].speed, kSliderRanges[6]);
    settings.visibility_unlimited = global.visibility == kUnlimitedVisibility;
    const std::int32_t turbulence = global.clouds[global.clouds.size() - 1].turbulence;
    settings.turbulent = turbulence != TURBULENCE_NONE;
    bool exact = global.temperature == settings.average_temperature &&
                 global.pressure == settings.average_pressure && turbulence <= TURBULENCE_SEVERE;
    const double gusts = GustsOf(settings.wind);
    for (std::size_t i = 0; i < blocks.size() && exact; ++i) {
        const WeatherBlock& block = blocks.InModelOrder(i);
        for (const WindLayer& wind : block.winds) {
            exact = exact && wind.speed == settings.wind && wind.gusts == gusts;
        }
        for (const CloudLayer& cloud : block.clouds) {
            exact = exact && cloud.turbulence == turbulence;
        }
    }
    return exact;
}

// The clouds map, and what each cell asks of the other two maps: the height factor its tops show
// and its temperature, its visibility and its pressure.
struct CloudsStep {
    WeatherMap clouds;
    std::vector<HeightNeed> height_needs = std::vector<HeightNeed>(kCellBlockCount);
    std::vector<VisibilityNeed> visibility_needs = std::vector<VisibilityNeed>(kCellBlockCount);
    bool temperatures_differ = false;
    bool pressures_differ = false;
    // Every cell's layers are its class's, with tops some height factor makes; the global block,
    // which samples the maps at (0, 0), has the first cell's class and factor.
    bool exact = true;
};

CloudsStep FindCloudsMap(const Blocks& blocks) {
    CloudsStep step;
    const WeatherBlock& global = blocks.global;
    for (int i = 0; i < kCellBlockCount; ++i) {
        const WeatherBlock& cell = *blocks.cells[static_cast<std::size_t>(i)];
        const CloudsFit clouds = CloudsLevelOf(cell);
        const FactorFit factor = HeightFactorOf(cell);
        step.clouds.Set(i % kGridSize, i / kGridSize, GreyOfLevel(clouds.level));
        step.exact = step.exact && clouds.exact && factor.exact;
        step.height_needs[static_cast<std::size_t>(i)] = {factor.factor,
                                                          Comparable(cell.temperature)};
        step.visibility_needs[static_cast<std::size_t>(i)] = {Comparable(cell.visibility),
                                                              Comparable(cell.pressure)};
        step.temperatures_differ =
            step.temperatures_differ || cell.temperature != global.temperature;
        step.pressures_differ = step.pressures_differ || cell.pressure != global.pressure;
    }
    const WeatherBlock& first_cell = *blocks.cells[0];
    step.exact = step.exact && CloudsLevelOf(global).level == CloudsLevelOf(first_cell).level &&
                 CloudsLevelOf(global).exact &&
                 HeightFactorOf(global).factor == HeightFactorOf(first_cell).factor &&
                 HeightFactorOf(global).exact;
    return step;
}

// The cloud-height and visibility maps, with the scale of cloud heights and the minimal
// visibility they are read under.
struct LevelsStep {
    ChosenLevels heights;
    ChosenLevels visibilities;
    // Every cell's factor, temperature, visibility and pressure come from a level, and the global
    // block has the first cell's visibility.
    bool exact = false;
};

LevelsStep FindLevelMaps(const Blocks& blocks, const CloudsStep& clouds,
                         const ThemeSettings& settings) {
    LevelsStep step;
    HeightModel height(settings);
    step.heights = ChooseLevels(
        clouds.height_needs,
        FromStartOutwards(kSliderRanges[5], ThemeSettings{}.cloud_height_scale),
        [&](std::int32_t scale, const HeightNeed& need) { return height.Fit(scale, need); },
        [&](std::int32_t scale, const HeightNeed& need) { return height.Nearest(scale, need); });

    VisibilityModel visibility(settings);
    step.visibilities = ChooseLevels(
        clouds.visibility_needs, MinimalVisibilities(blocks.global.visibility, settings),
        [&](std::int32_t minimum, const VisibilityNeed& need) {
            return visibility.Fit(minimum, need);
        },
        [&](std::int32_t minimum, const VisibilityNeed& need) {
            return visibility.Nearest(minimum, need);
        });
    step.exact = step.heights.map.fitting == kCellBlockCount &&
                 step.visibilities.map.fitting == kCellBlockCount &&
                 blocks.global.visibility == blocks.cells[0]->visibility;
    return step;
}

// The thunderstorm and precipitation probabilities, which the file does not hold.
struct ProbabilitiesStep {
    std::int32_t thunderstorm;
    std::int32_t precipitation;
    // With a seed: "turbulent" too, where the code drawn may have been 0.
    bool turbulent_drawn;
    // A seed was given and these probabilities remake the file byte for byte.
    bool exact = false;
};

ProbabilitiesStep FindProbabilities(std::span<const std::uint8_t> bytes, const Blocks& blocks,
                                    const MapSet& maps, const ThemeSettings& settings,
                                    std::optional<std::uint64_t> seed) {
    const Likelihoods storms = ThunderstormLikelihoods(blocks);
    const Likelihoods precipitation = PrecipitationLikelihoods(blocks);
    ThemeSettings found = settings;
    found.thunderstorm_probability = Likeliest(storms);
    found.precipitation_probability = Likeliest(precipitation);
    const bool exact = seed && FindDrawnSettings(bytes, maps, found, *seed, storms, precipitation);
    return {found.thunderstorm_probability, found.precipitation_probability,
            IsChecked(found.turbulent), exact};
}

}  // namespace

ExtractedTheme ExtractTheme(std::span<const std::uint8_t> bytes,
                            std::optional<std::uint64_t> seed) {
    const ThemeContents theme = ReadTheme(bytes);
    const Blocks blocks(theme);
    ExtractedTheme result;
    ThemeSettings& settings = result.settings;

    const bool held_exact = TakeHeldSettings(blocks, settings);

    const CloudsStep clouds = FindCloudsMap(blocks);
    result.maps.clouds = clouds.clouds;
    settings.temperature_different = clouds.temperatures_differ;
    settings.pressure_different = clouds.pressures_differ;

    const LevelsStep levels = FindLevelMaps(blocks, clouds, settings);
    settings.cloud_height_scale = levels.heights.position;
    settings.minimal_visibility = levels.visibilities.position;
    for (int i = 0; i < kCellBlockCount; ++i) {
        result.maps.cloud_height.Set(i % kGridSize, i / kGridSize,
                                     GreyOfLevel(levels.heights.map.levels[i]));
        result.maps.visibility.Set(i % kGridSize, i / kGridSize,
                                   GreyOfLevel(levels.visibilities.map.levels[i]));
    }
    result.inputs_exact = held_exact && clouds.exact && levels.exact;

    // A seed is tried only where the maps and settings make every block's values as the file
    // has them: nothing else can remake it.
    const ProbabilitiesStep probabilities = FindProbabilities(
        bytes, blocks, result.maps, settings, result.inputs_exact ? seed : std::nullopt);
    settings.thunderstorm_probability = probabilities.thunderstorm;
    settings.precipitation_probability = probabilities.precipitation;
    settings.turbulent = probabilities.turbulent_drawn;
    result.remade_exactly = probabilities.exact;
    return result;
}

}  // namespace nimbrel
