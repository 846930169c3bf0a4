#include "theme/theme_extraction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "theme/format.h"
#include "theme/generation.h"
#include "theme/random_source.h"
#include "theme/theme_reader.h"
#include "theme/theme_run.h"

namespace nimbrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Grey(int level) {
    return static_cast<std::uint32_t>(level) * 0x010101u;
}

// The theme that `nimbrel-cli generate --seed` makes from three map pictures.
Bytes Generate(const MapSet& maps, const ThemeSettings& settings, std::uint64_t seed) {
    SeededRandom random(seed);
    GenerationState state = BeginGeneration(settings, random);
    const ThemeBytes theme = BuildTheme(maps, settings, state, random);
    return Bytes(theme.data.get(), theme.data.get() + theme.size);
}

// Maps of random levels; `clear_share` of the clouds cells (in tenths) at level 0.
MapSet RandomMaps(std::uint32_t seed, int clear_tenths) {
    std::mt19937 random(seed);
    MapSet maps;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool clear = static_cast<int>(random() % 10) < clear_tenths;
            maps.clouds.Set(x, y, Grey(clear ? 0 : static_cast<int>(random() % 256)));
            maps.cloud_height.Set(x, y, Grey(static_cast<int>(random() % 256)));
            maps.visibility.Set(x, y, Grey(static_cast<int>(random() % 256)));
        }
    }
    return maps;
}

struct RemakeCase {
    std::string name;
    std::uint32_t maps_seed;
    int clear_tenths;
    ThemeSettings settings;
    std::uint64_t seed;
};

void PrintTo(const RemakeCase& c, std::ostream* out) {
    *out << c.name;
}

ThemeSettings Settings(std::int32_t minimal_visibility, std::int32_t storms, std::int32_t rain,
                       std::int32_t temperature, std::int32_t pressure, std::int32_t scale,
                       std::int32_t wind, std::int16_t temperature_different,
                       std::int16_t pressure_different, std::int16_t unlimited,
                       std::int16_t turbulent) {
    return {minimal_visibility,
            storms,
            rain,
            temperature,
            pressure,
            scale,
            wind,
            temperature_different,
            pressure_different,
            unlimited,
            turbulent,
            "",
            "",
            ""};
}

class ExtractAndRemake : public testing::TestWithParam<RemakeCase> {};

TEST_P(ExtractAndRemake, TheSeedRemakesTheThemeByteForByteAndWithoutItTheBlocksComeBack) {
    const RemakeCase& c = GetParam();
    const Bytes original = Generate(RandomMaps(c.maps_seed, c.clear_tenths), c.settings, c.seed);

    const ExtractedTheme seeded = ExtractTheme(original, c.seed);
    EXPECT_TRUE(seeded.inputs_exact);
    EXPECT_TRUE(seeded.remade_exactly);
    EXPECT_TRUE(Generate(seeded.maps, seeded.settings, c.seed) == original)
        << "the extracted inputs do not remake the theme";
    // What the file holds as it is comes back as it was.
    EXPECT_EQ(seeded.settings.average_temperature, c.settings.average_temperature);
    EXPECT_EQ(seeded.settings.average_pressure, c.settings.average_pressure);
    EXPECT_EQ(seeded.settings.wind, c.settings.wind);
    EXPECT_EQ(seeded.settings.visibility_unlimited, c.settings.visibility_unlimited);

    // Without the seed: any seed makes blocks of the same kind and the same values.
    const ExtractedTheme estimated = ExtractTheme(original);
    EXPECT_TRUE(estimated.inputs_exact);
    EXPECT_FALSE(estimated.remade_exactly);
    const ThemeContents before = ReadTheme(original);
    const ThemeContents after =
        ReadTheme(Generate(estimated.maps, estimated.settings, c.seed + 12345));
    for (std::size_t i = 0; i < before.cells.size(); ++i) {
        const WeatherBlock& was = before.cells[i].block;
        const WeatherBlock& is = after.cells[i].block;
        SCOPED_TRACE("cell " + std::to_string(i));
        ASSERT_EQ(is.clouds.size(), was.clouds.size());
        EXPECT_EQ(is.clouds[0].type == CLOUDS_CUMULUS, was.clouds[0].type == CLOUDS_CUMULUS);
        if (was.clouds.size() > 1) {
            EXPECT_EQ(is.clouds[0].coverage, was.clouds[0].coverage);
        }
        EXPECT_EQ(is.visibility, was.visibility);
        EXPECT_EQ(is.temperature, was.temperature);
        EXPECT_EQ(is.pressure, was.pressure);
        EXPECT_EQ(is.winds[0].speed, was.winds[0].speed);
        EXPECT_EQ(is.winds[1].gusts, was.winds[1].gusts);
        if (testing::Test::HasFailure()) break;
    }
}

// Seed 1's first draw, RandomBetween(0, 4), gives 0: "turbulent" with the code 0 makes a theme
// whose turbulence looks like no turbulence, one draw later.
INSTANTIATE_TEST_SUITE_P(
    RandomMapsAndEdges, ExtractAndRemake,
    testing::Values(
        RemakeCase{"start_values", 1, 3, ThemeSettings{}, 7},
        RemakeCase{"mixed", 2, 2, Settings(4321, 5, 5, 12, 1013, 37, 33, 1, 1, 0, 1), 99},
        RemakeCase{"boxes_off", 3, 2, Settings(100, 3, 7, -7, 999, 64, 1, 0, 0, 0, 0), 5},
        RemakeCase{"unlimited", 4, 2, Settings(500, 8, 2, 3, 1040, 20, 12, 1, 1, 1, 1), 11},
        RemakeCase{"unlimited_boxes_off", 5, 5, Settings(900, 1, 9, 0, 980, 80, 0, 0, 0, 1, 0), 12},
        RemakeCase{"lowest_ends", 6, 2, Settings(100, 10, 10, -30, 950, 1, 0, 1, 1, 0, 1), 21},
        RemakeCase{"highest_ends", 7, 2, Settings(70000, 0, 0, 30, 1100, 100, 75, 1, 1, 0, 0), 22},
        RemakeCase{"all_clear", 8, 10, Settings(15000, 4, 4, 15, 1020, 40, 20, 1, 1, 0, 1), 23},
        RemakeCase{"turbulent_code_0", 9, 1, Settings(8000, 6, 6, 5, 1000, 55, 9, 1, 0, 0, 1), 1},
        RemakeCase{"storms_everywhere", 10, 0, Settings(2000, 10, 3, -2, 1066, 90, 5, 0, 1, 0, 0),
                   31}));

TEST(ExtractTheme, TurbulentWithCodeZeroIsFoundWithTheSeed) {
    // The premise: seed 1 draws the code 0 first.
    SeededRandom random(1);
    ASSERT_EQ(random.RandomBetween(0, 4), 0);
    ThemeSettings settings = Settings(8000, 6, 6, 5, 1000, 55, 9, 1, 0, 0, 1);
    const Bytes theme = Generate(RandomMaps(9, 1), settings, 1);
    EXPECT_EQ(ExtractTheme(theme, 1).settings.turbulent, 1);
    EXPECT_EQ(ExtractTheme(theme).settings.turbulent, 0);  // a code of 0 reads as no turbulence
}

TEST(ExtractTheme, CloudClassesComeBackAsTheLegendsGreys) {
    // One row of each class; class 4 (level 90) makes what class 3 makes.
    const int levels[] = {0, 30, 60, 90, 100, 140, 170, 250};
    const int expected[] = {0, 49, 66, 66, 123, 156, 181, 214};
    MapSet maps = RandomMaps(1, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) maps.clouds.Set(x, y, Grey(levels[y % 8]));
    }
    const ExtractedTheme extracted = ExtractTheme(Generate(maps, ThemeSettings{}, 1));
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(extracted.maps.clouds.At(5, y), Grey(expected[y])) << "level " << levels[y];
    }
}

// A theme written block by block from values worked out by hand, not by the model's code: at a
// scale of 50 a height level of 199 or 200 gives a factor of 100 (199 * 0.5 = 99.5 rounds to the
// even 100), so tops of 1500 + 2500 * 100 / 256 and so on; at a minimal visibility of 10000 the
// visibility levels 64 and 200 give 47500 and 20938, with pressures of 1049 and 998 ("different"),
// and both height levels a temperature of 13 for an average of 20. `change` is given each block
// before it is written: the global block as cell -1, then the cells.
Bytes HandWorkedTheme(const std::function<void(int cell, WeatherBlock& block)>& change = {}) {
    const auto cloud = [](std::int32_t type, double lower, double upper, std::int32_t coverage) {
        return CloudLayer{.type = type, .lower = lower, .upper = upper, .coverage = coverage};
    };
    const CloudLayer cirrus = cloud(CLOUDS_CIRRUS, 11000, 12000, 3);
    // Cumulus 4/8 from 3000 ft: top (3000 + 500) + 6500 * 100 / 256 = 6039.06.
    CloudLayers cumulus;
    cumulus.push_back(cloud(CLOUDS_CUMULUS, 3000, 6039, 4));
    cumulus.push_back(cirrus);
    // Stratus 8/8 from 1000 ft, top 1500 + 976.56 = 2477; a thunderstorm from 2777, top
    // 2777 + 10000 * 100 / 256 = 6683.25.
    CloudLayers storm;
    storm.push_back(cloud(CLOUDS_STRATUS, 1000, 2477, 8));
    storm.push_back(cloud(CLOUDS_THUNDERSTORM, 2777, 6683, 8));
    storm.push_back(cirrus);
    // Stratus 6/8 from 500 ft, top 1000 + 976.56 = 1977; a stratus from 2177, top
    // 2177 + 3000 * 100 / 256 = 3348.875.
    CloudLayers stratus;
    stratus.push_back(cloud(CLOUDS_STRATUS, 500, 1977, 6));
    stratus.push_back(cloud(CLOUDS_STRATUS, 2177, 3349, 7));
    stratus.push_back(cirrus);
    // Cumulus of a factor of 25 (levels up to 50 count as 50: 50 * 0.5), top
    // 3500 + 6500 * 25 / 256 = 4134.77, at a temperature of 20 + 12.8 = 32.8: height level 0.
    CloudLayers low;
    low.push_back(cloud(CLOUDS_CUMULUS, 3000, 4135, 4));
    low.push_back(cirrus);
    // Cumulus of a factor of 61 (122 * 0.5; 121 gives 60.5, the even 60), top
    // 3500 + 6500 * 61 / 256 = 5048.83, at 20 + 6 * 0.1 = 20.6: height level 122.
    CloudLayers middle;
    middle.push_back(cloud(CLOUDS_CUMULUS, 3000, 5049, 4));
    middle.push_back(cirrus);
    const CloudLayers* kinds[] = {&cumulus, &storm, &stratus, &low, &middle};
    const double temperatures[] = {13, 13, 13, 33, 21};
    // Visibility levels 64, 200 and 28: 60000 - level * 195.3125 = 47500, 20937.5 (the even
    // 20938) and 54531.25; pressures 1025 + (128 - level) * 0.38 = 1049.32, 997.64 and 1063.
    const double visibilities[] = {47500, 20938, 54531};
    const double pressures[] = {1049, 998, 1063};

    const auto block = [](const CloudLayers& clouds, double visibility, double temperature,
                          double pressure) {
        WeatherBlock b;
        for (WindLayer& wind : b.winds) wind = {.speed = 10, .gusts = 20, .direction = 90};
        b.visibility = visibility;
        b.clouds = clouds;
        b.temperature = temperature;
        b.pressure = pressure;
        return b;
    };
    const auto changed = [&change](int cell, WeatherBlock b) {
        if (change) change(cell, b);
        return b;
    };
    Bytes theme;
    WriteFirstHeader(theme);
    WriteWeatherBlock(theme, changed(-1, block(cumulus, 47500, 20, 1025)));
    WriteGridHeader(theme);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            WriteWeatherBlock(theme,
                              changed(y * 64 + x, block(*kinds[x % 5], visibilities[y % 3],
                                                        temperatures[x % 5], pressures[y % 3])));
        }
    }
    return theme;
}

TEST(ExtractTheme, AThemeOfHandWorkedValuesGivesItsLevelsAndSettings) {
    const ExtractedTheme extracted = ExtractTheme(HandWorkedTheme());
    EXPECT_TRUE(extracted.inputs_exact);
    const ThemeSettings& s = extracted.settings;
    EXPECT_EQ(s.minimal_visibility, 10000);
    EXPECT_EQ(s.cloud_height_scale, 50);
    EXPECT_EQ(s.average_temperature, 20);
    EXPECT_EQ(s.average_pressure, 1025);
    EXPECT_EQ(s.wind, 10);
    EXPECT_EQ(s.temperature_different, 1);
    EXPECT_EQ(s.pressure_different, 1);
    EXPECT_EQ(s.visibility_unlimited, 0);
    EXPECT_EQ(s.turbulent, 0);
    // Half the stratus cells have a thunderstorm: likeliest at 1 in 10, the highest chance short
    // of always. No rain anywhere.
    EXPECT_EQ(s.thunderstorm_probability, 9);
    EXPECT_EQ(s.precipitation_probability, 0);
    const int clouds_grey[] = {156, 66, 49, 156, 156};
    // The lowest level of factor 100 and temperature 13 is 199 (198 gives 99).
    const int height_level[] = {199, 199, 199, 0, 122};
    const int visibility_level[] = {64, 200, 28};
    for (int y = 0; y < 64; y += 7) {
        for (int x = 0; x < 64; x += 3) {
            EXPECT_EQ(extracted.maps.clouds.At(x, y), Grey(clouds_grey[x % 5])) << x << "," << y;
            EXPECT_EQ(extracted.maps.cloud_height.At(x, y), Grey(height_level[x % 5]))
                << x << "," << y;
            EXPECT_EQ(extracted.maps.visibility.At(x, y), Grey(visibility_level[y % 3]))
                << x << "," << y;
        }
    }
}

// One departure at a time from the hand-worked theme, each of a kind the model never makes: the
// inputs found are not the file's, though every cell still gets its nearest levels.
TEST(ExtractTheme, EachDepartureFromTheModelIsSeen) {
    const struct {
        const char* name;
        std::function<void(int cell, WeatherBlock& block)> change;
    } cases[] = {
        {"a cumulus deck written as stratus",
         [](int cell, WeatherBlock& b) {
             if (cell == 3) b.clouds[0].type = CLOUDS_STRATUS;
         }},
        {"turbulence beyond severe, the same in every layer",
         [](int, WeatherBlock& b) {
             for (std::size_t i = 0; i < b.clouds.size(); ++i) b.clouds[i].turbulence = 5;
         }},
        {"the global block's visibility not the first cell's",
         [](int cell, WeatherBlock& b) {
             if (cell == -1) b.visibility = 20938;
         }},
        // 3500 + 6500 * 99 / 256 = 6013.67: a factor of 99, where the first cell shows 100.
        {"the global block's cloud tops of another scale step",
         [](int cell, WeatherBlock& b) {
             if (cell == -1) b.clouds[0].upper = 6014;
         }},
    };
    ASSERT_TRUE(ExtractTheme(HandWorkedTheme()).inputs_exact);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExtractedTheme extracted = ExtractTheme(HandWorkedTheme(c.change));
        EXPECT_FALSE(extracted.inputs_exact);
        EXPECT_EQ(extracted.maps.visibility.At(7, 1), Grey(200));
    }
    // A temperature that is not a number gives the temperature slider's lowest position.
    const ExtractedTheme no_number = ExtractTheme(HandWorkedTheme([](int cell, WeatherBlock& b) {
        if (cell == -1) b.temperature = std::numeric_limits<double>::quiet_NaN();
    }));
    EXPECT_EQ(no_number.settings.average_temperature, -30);
    EXPECT_FALSE(no_number.inputs_exact);
}

TEST(ExtractTheme, WithoutTheSeedTheProbabilitiesAreEstimatedFromWhatTheLayersShow) {
    struct Case {
        std::int32_t storms;
        std::int32_t rain;
        int clear_tenths;
        std::int32_t expected_storms;
        std::int32_t expected_rain;
    };
    // Every stratus cell a thunderstorm: 10; none and no rain: 0; rain from the global block
    // on: 10. A theme without stratus cells shows neither: 0 and 0.
    const Case cases[] = {{10, 10, 0, 10, 10}, {0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}};
    for (const Case& c : cases) {
        ThemeSettings settings;
        settings.thunderstorm_probability = c.storms;
        settings.precipitation_probability = c.rain;
        const ExtractedTheme extracted =
            ExtractTheme(Generate(RandomMaps(4, c.clear_tenths), settings, 8));
        EXPECT_EQ(extracted.settings.thunderstorm_probability, c.expected_storms);
        EXPECT_EQ(extracted.settings.precipitation_probability, c.expected_rain);
    }
    // In between, the estimate lands near the truth on a map of stratus cells.
    ThemeSettings settings;
    settings.thunderstorm_probability = 8;  // one in 20
    settings.precipitation_probability = 5;
    MapSet maps = RandomMaps(5, 0);
    maps.clouds.Fill(Grey(30));
    const ExtractedTheme extracted = ExtractTheme(Generate(maps, settings, 9));
    EXPECT_NEAR(extracted.settings.thunderstorm_probability, 8, 1);
    EXPECT_NEAR(extracted.settings.precipitation_probability, 5, 3);
}

TEST(ExtractTheme, AnotherSeedRemakesNothingAndKeepsTheEstimates) {
    ThemeSettings settings = Settings(4321, 5, 5, 12, 1013, 37, 33, 1, 1, 0, 1);
    const Bytes theme = Generate(RandomMaps(2, 2), settings, 99);
    const ExtractedTheme wrong = ExtractTheme(theme, 98);
    const ExtractedTheme estimated = ExtractTheme(theme);
    EXPECT_TRUE(wrong.inputs_exact);
    EXPECT_FALSE(wrong.remade_exactly);
    EXPECT_EQ(wrong.settings, estimated.settings);
}

// Where cell `cell`'s block starts.
std::size_t CellOffset(const Bytes& theme, int cell) {
    std::size_t at = kFirstHeaderSize;
    const auto block_size = [&](std::size_t start) {
        std::int32_t clouds = 0;
        std::memcpy(&clouds, theme.data() + start + 8, 4);
        return WeatherBlockSize(static_cast<std::size_t>(clouds));
    };
    at += block_size(at) + kGridHeaderSize;
    for (int i = 0; i < cell; ++i) at += block_size(at);
    return at;
}

TEST(ExtractTheme, AThemeTheModelCannotHaveMadeGivesTheNearestInputs) {
    MapSet maps = RandomMaps(6, 0);
    maps.clouds.Set(36, 1, Grey(30));  // cell 100 has stratus layers
    const Bytes original = Generate(maps, ThemeSettings{}, 4);
    const std::size_t cell = CellOffset(original, 100);
    const struct {
        const char* name;
        std::size_t field;  // the field's offset in cell 100's block of three cloud layers
        float value;
    } changes[] = {
        {"visibility between two levels", 84, 12345.5f},
        {"not a number as temperature", 96 + 3 * 44 + 4, std::numeric_limits<float>::quiet_NaN()},
        {"a cloud top out of reach", 96 + 8, 1e30f},
        {"no pressure a level gives", 96 + 3 * 44 + 20, 2000.0f},
    };
    const ThemeContents was = ReadTheme(original);
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        Bytes theme = original;
        std::memcpy(theme.data() + cell + change.field, &change.value, 4);
        const ExtractedTheme extracted = ExtractTheme(theme, 4);
        EXPECT_FALSE(extracted.inputs_exact);
        EXPECT_FALSE(extracted.remade_exactly);
        // The other cells keep what they were made from.
        const ThemeContents remade = ReadTheme(Generate(extracted.maps, extracted.settings, 4));
        for (const std::size_t other : {0u, 99u, 101u, 4095u}) {
            EXPECT_EQ(remade.cells[other].block.visibility, was.cells[other].block.visibility);
            EXPECT_EQ(remade.cells[other].block.temperature, was.cells[other].block.temperature);
            EXPECT_EQ(remade.cells[other].block.pressure, was.cells[other].block.pressure);
        }
    }
}

TEST(ExtractTheme, BytesThatAreNoThemeGiveTheReadersOffset) {
    Bytes theme = Generate(RandomMaps(6, 0), ThemeSettings{}, 4);
    theme[0] = 8;
    try {
        ExtractTheme(theme);
        FAIL() << "no error";
    } catch (const ThemeFormatError& error) {
        EXPECT_EQ(error.offset(), 0u);
    }
}

}  // namespace
}  // namespace nimbrel
