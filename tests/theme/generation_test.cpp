/*
 * Tests BuildWeatherBlock, BeginGeneration and DrawWindDirection by feeding them uniform or
 * hand-set maps, settings and a ScriptedRandom, then checking the block's cloud layers, winds,
 * visibility, temperature and pressure together with the exact sequence of draws taken.
 * GenerationState is shared across calls: tests that build several blocks pass one state and one
 * random source through them in scan order, so thunderstorm tops and precipitation type carry from
 * block to block. Concatenate joins the draws of several blocks so that one script serves the
 * whole run.
 */
#include "theme/generation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scripted_random.h"

namespace nimbrel {
namespace {

using test::Draw;
using test::ScriptedRandom;

// Repeats the level in each of the three low bytes, so a level from 0 to 255 reads the same from
// any colour channel; 128 gives 0x808080.
std::uint32_t Grey(int level) {
    return static_cast<std::uint32_t>(level) * 0x010101u;
}

// Every cell of a map holds the same grey, so a block's values depend only on the three levels and
// not on the cell position passed to BuildWeatherBlock.
MapSet UniformMaps(int clouds, int height, int visibility) {
    MapSet maps;
    maps.clouds.Fill(Grey(clouds));
    maps.cloud_height.Fill(Grey(height));
    maps.visibility.Fill(Grey(visibility));
    return maps;
}

// Turbulence is fixed at heavy because the expected layers are compared with blocks built from a
// state carrying TURBULENCE_HEAVY.
CloudLayer Layer(std::int32_t type, double lower, double upper, std::int32_t coverage,
                 std::int32_t precip, std::int32_t precip_rate) {
    return {.type = type,
            .lower = lower,
            .upper = upper,
            .coverage = coverage,
            .turbulence = TURBULENCE_HEAVY,
            .precip = precip,
            .precip_rate = precip_rate};
}

// One block from a fresh state that carries turbulence 3 and wind direction 123. The cloud-height
// level 128 with scale 50 gives the height factor 64, a quarter of 256, so altitudes stay readable.
struct BlockCase {
    std::string name;
    int clouds_level;
    bool global;
    int thunderstorm_probability;
    int precipitation_probability;
    // Both the script fed to ScriptedRandom and the exact draw log expected back; the first two
    // entries also serve as the two winds' direction variations.
    std::vector<Draw> draws;
    std::vector<CloudLayer> layers;
    double upper_altitude_after;
};

// Test listings show the case by its name, not as raw bytes.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockDraws : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockDraws, FollowTheirOrderAndBoundsAndShapeTheLayers) {
    const BlockCase& c = GetParam();
    ThemeSettings settings;
    settings.cloud_height_scale = 50;
    settings.wind = 10;
    settings.thunderstorm_probability = c.thunderstorm_probability;
    settings.precipitation_probability = c.precipitation_probability;
    // Turbulence and wind direction are set by hand rather than through BeginGeneration, so the
    // script holds only the block's own draws.
    GenerationState state{.turbulence = TURBULENCE_HEAVY, .wind_direction = 123};
    ScriptedRandom random(c.draws);

    const WeatherBlock block = BuildWeatherBlock(UniformMaps(c.clouds_level, 128, 0), settings,
                                                 c.global, 0, 0, state, random);

    // Comparing the whole log catches an added, dropped or reordered draw, and any draw made with
    // other bounds, since ScriptedRandom records the bounds actually passed.
    EXPECT_EQ(random.draws(), c.draws);
    // ASSERT stops the test before the loop indexes past the end of block.clouds when the counts
    // differ.
    ASSERT_EQ(block.clouds.size(), c.layers.size());
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
        EXPECT_EQ(block.clouds[i], c.layers[i]) << "layer " << i;
    }
    // Wind 10 gives gusts 20 in the first two wind layers, and each layer's direction_variation is
    // the value of its own draw from 0 to 30, first layer first.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(block.winds[i].speed, 10);
        EXPECT_EQ(block.winds[i].gusts, 20);
        EXPECT_EQ(block.winds[i].direction, 123);
        EXPECT_EQ(block.winds[i].direction_variation, c.draws[i].value);
    }
    EXPECT_EQ(state.upper_altitude, c.upper_altitude_after);
    EXPECT_EQ(state.turbulence, TURBULENCE_HEAVY);
    EXPECT_EQ(state.wind_direction, 123);
}

// Each script runs as follows: two wind variations from 0 to 30; a precipitation trigger when that
// probability is above 0; then either stratus (base 0 to 2000, rate 0 to 4, gap 100 to 500, a
// storm roll at probability 5 or 9 but none at 0 or 10, then a coverage 7 to 8 and a rate, or only
// the storm's rate) or a cumulus base; last the cirrus offset 0 to 3 and a pick from 1 to 2, where
// 1 leads to coverage 1 to 8 and 2 to 1 to 3. A roll of 1 fires.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BlockDraws,
    testing::Values(
        BlockCase{"NoCloudsWideCirrus",
                  0,
                  false,
                  0,
                  0,
                  {{0, 30, 7}, {0, 30, 29}, {0, 3, 2}, {1, 2, 1}, {1, 8, 8}},
                  {Layer(CLOUDS_CIRRUS, 12000, 13000, 8, 0, 2)},
                  10000},
        BlockCase{"NoCloudsNarrowCirrus",
                  0,
                  false,
                  0,
                  0,
                  {{0, 30, 0}, {0, 30, 30}, {0, 3, 0}, {1, 2, 2}, {1, 3, 3}},
                  {Layer(CLOUDS_CIRRUS, 10000, 11000, 3, 0, 2)},
                  10000},
        BlockCase{
            "StratusWithoutThunderstorms",
            30,
            false,
            0,
            0,
            {{0, 30, 1},
             {0, 30, 2},
             {0, 2000, 1000},
             {0, 4, 4},
             {100, 500, 300},
             {7, 8, 7},
             {0, 4, 1},
             {0, 3, 1},
             {1, 2, 1},
             {1, 8, 4}},
            {Layer(CLOUDS_STRATUS, 1000, 2125, 6, 0, 4), Layer(CLOUDS_STRATUS, 2425, 3175, 7, 0, 1),
             Layer(CLOUDS_CIRRUS, 11000, 12000, 4, 0, 2)},
            10000},
        BlockCase{"StratusAlwaysThunderstorm",
                  60,
                  false,
                  10,
                  0,
                  {{0, 30, 1},
                   {0, 30, 2},
                   {0, 2000, 1000},
                   {0, 4, 0},
                   {100, 500, 300},
                   {0, 4, 3},
                   {0, 3, 0},
                   {1, 2, 2},
                   {1, 3, 2}},
                  {Layer(CLOUDS_STRATUS, 1000, 2125, 8, 0, 0),
                   Layer(CLOUDS_THUNDERSTORM, 2425, 4925, 8, 0, 3),
                   Layer(CLOUDS_CIRRUS, 10000, 11000, 2, 0, 2)},
                  10000},
        BlockCase{"StratusThunderstormDrawn",
                  80,
                  false,
                  5,
                  0,
                  {{0, 30, 1},
                   {0, 30, 2},
                   {0, 2000, 0},
                   {0, 4, 2},
                   {100, 500, 100},
                   {1, 50, 1},
                   {0, 4, 2},
                   {0, 3, 3},
                   {1, 2, 1},
                   {1, 8, 1}},
                  {Layer(CLOUDS_STRATUS, 0, 1125, 8, 0, 2),
                   Layer(CLOUDS_THUNDERSTORM, 1225, 3725, 8, 0, 2),
                   Layer(CLOUDS_CIRRUS, 13000, 14000, 1, 0, 2)},
                  10000},
        BlockCase{
            "StratusThunderstormMissed",
            1,
            false,
            9,
            0,
            {{0, 30, 1},
             {0, 30, 2},
             {0, 2000, 2000},
             {0, 4, 1},
             {100, 500, 500},
             {1, 10, 2},
             {7, 8, 8},
             {0, 4, 0},
             {0, 3, 0},
             {1, 2, 1},
             {1, 8, 2}},
            {Layer(CLOUDS_STRATUS, 2000, 3125, 6, 0, 1), Layer(CLOUDS_STRATUS, 3625, 4375, 8, 0, 0),
             Layer(CLOUDS_CIRRUS, 10000, 11000, 2, 0, 2)},
            10000},
        BlockCase{"CumulusCell",
                  100,
                  false,
                  10,
                  0,
                  {{0, 30, 1}, {0, 30, 2}, {2000, 4000, 3000}, {0, 3, 1}, {1, 2, 1}, {1, 8, 6}},
                  {Layer(CLOUDS_CUMULUS, 3000, 5125, 2, 0, 2),
                   Layer(CLOUDS_CIRRUS, 11000, 12000, 6, 0, 2)},
                  10000},
        BlockCase{"CumulusGlobal",
                  255,
                  true,
                  10,
                  0,
                  {{0, 30, 1}, {0, 30, 2}, {1000, 4000, 1000}, {0, 3, 2}, {1, 2, 2}, {1, 3, 1}},
                  {Layer(CLOUDS_CUMULUS, 1000, 3625, 8, 0, 2),
                   Layer(CLOUDS_CIRRUS, 12000, 13000, 1, 0, 2)},
                  10000},
        BlockCase{"PrecipitationTriggerOfACell",
                  0,
                  false,
                  0,
                  3,
                  {{0, 30, 1}, {0, 30, 2}, {1, 80, 5}, {0, 3, 0}, {1, 2, 1}, {1, 8, 2}},
                  {Layer(CLOUDS_CIRRUS, 10000, 11000, 2, 0, 2)},
                  10000},
        BlockCase{"PrecipitationTriggerOfTheGlobalBlockReachesTheStratus",
                  49,
                  true,
                  0,
                  3,
                  {{0, 30, 1},
                   {0, 30, 2},
                   {1, 8, 1},
                   {0, 2000, 1000},
                   {0, 4, 4},
                   {100, 500, 300},
                   {7, 8, 7},
                   {0, 4, 1},
                   {0, 3, 1},
                   {1, 2, 1},
                   {1, 8, 4}},
                  {Layer(CLOUDS_STRATUS, 1000, 2125, 6, PRECIPITATION_RAIN, 4),
                   Layer(CLOUDS_STRATUS, 2425, 3175, 7, PRECIPITATION_RAIN, 1),
                   Layer(CLOUDS_CIRRUS, 11000, 12000, 4, 0, 2)},
                  10000}),
    [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

// Walks the clouds level across each band edge with an empty script, so every draw takes its
// lowest value and the first coverage shows the band: 1 to 49 give stratus 6, 50 to 94 stratus 8,
// 95 to 127 cumulus 2, 128 to 156 cumulus 4, 157 to 181 cumulus 6, 182 and up cumulus 8, and 0
// gives only cirrus at its lowest coverage, 1.
TEST(CloudClass, FollowsTheCloudsLevel) {
    struct Case {
        int level;
        std::vector<std::int32_t> types;
        std::int32_t coverage;  // of the first layer
    };
    const std::vector<std::int32_t> none = {CLOUDS_CIRRUS};
    const std::vector<std::int32_t> stratus = {CLOUDS_STRATUS, CLOUDS_STRATUS, CLOUDS_CIRRUS};
    const std::vector<std::int32_t> cumulus = {CLOUDS_CUMULUS, CLOUDS_CIRRUS};
    const Case cases[] = {
        {0, none, 1},      {1, stratus, 6},   {49, stratus, 6},  {50, stratus, 8},
        {70, stratus, 8},  {71, stratus, 8},  {94, stratus, 8},  {95, cumulus, 2},
        {127, cumulus, 2}, {128, cumulus, 4}, {156, cumulus, 4}, {157, cumulus, 6},
        {181, cumulus, 6}, {182, cumulus, 8}, {255, cumulus, 8},
    };
    for (const Case& c : cases) {
        GenerationState state;
        ScriptedRandom random;  // every draw takes its lowest value
        const WeatherBlock block = BuildWeatherBlock(UniformMaps(c.level, 128, 0), ThemeSettings{},
                                                     false, 0, 0, state, random);
        std::vector<std::int32_t> types;
        for (const CloudLayer& layer : block.clouds) types.push_back(layer.type);
        EXPECT_EQ(types, c.types) << "level " << c.level;
        EXPECT_EQ(block.clouds[0].coverage, c.coverage) << "level " << c.level;
    }
}

// Visibility, pressure, temperature and the height factor at the values where rounding decides.
TEST(BlockValues, RoundHalfToEvenInTheirOrderOfOperations) {
    // Cases named tie sit where the raw value ends in .5, and changing one setting by one moves
    // the value to the next .5. Half-to-even rounding then gives the same result for both
    // visibility ties and both pressure ties, while the temperature ties give 20 and 22.
    struct Case {
        const char* what;
        int height_level;
        int visibility_level;
        ThemeSettings settings;
        double visibility;
        double temperature;
        double pressure;
    };
    // Base settings shared by the cases are minimal visibility 10000, average temperature 20 and
    // average pressure 1025; each case's lambda changes only what that case tests.
    auto with = [](auto change) {
        ThemeSettings s;
        s.minimal_visibility = 10000;
        s.average_temperature = 20;
        s.average_pressure = 1025;
        change(s);
        return s;
    };
    // With height level 128, visibility level 0 gives 60000 and pressure 1074, while level 255
    // gives 10195 and 977 around the average of 1025.
    const Case cases[] = {
        {"clear and level", 128, 0, with([](ThemeSettings&) {}), 60000, 20, 1074},
        {"darkest visibility", 128, 255, with([](ThemeSettings&) {}), 10195, 20, 977},
        {"even visibility tie", 128, 8, with([](ThemeSettings&) {}), 58438, 20, 1071},
        {"odd visibility tie", 128, 8, with([](ThemeSettings& s) { s.minimal_visibility = 10001; }),
         58438, 20, 1071},
        {"unlimited", 128, 255, with([](ThemeSettings& s) { s.visibility_unlimited = 1; }), -1, 20,
         977},
        {"pressure tie, even", 128, 103, with([](ThemeSettings& s) { s.average_pressure = 1024; }),
         39883, 20, 1034},
        {"pressure tie, odd", 128, 103, with([](ThemeSettings&) {}), 39883, 20, 1034},
        {"pressure same", 128, 0, with([](ThemeSettings& s) { s.pressure_different = 0; }), 60000,
         20, 1025},
        {"temperature tie, even", 123, 0, with([](ThemeSettings&) {}), 60000, 20, 1074},
        {"temperature tie, odd", 123, 0, with([](ThemeSettings& s) { s.average_temperature = 21; }),
         60000, 22, 1074},
        {"coldest", 255, 0, with([](ThemeSettings& s) { s.average_temperature = -30; }), 60000, -43,
         1074},
        {"temperature same", 0, 0, with([](ThemeSettings& s) { s.temperature_different = 0; }),
         60000, 20, 1074},
        {"checked only as 1", 0, 0, with([](ThemeSettings& s) {
             // Values other than 1 act as unchecked: pressure stays at the average 1025 as in
             // "pressure same", visibility is not the unlimited -1, and the temperature at height
             // level 0 stays at the average, where a checked flag moves it (8 at an average of -5
             // in the precipitation test).
             s.temperature_different = 2;
             s.pressure_different = -1;
             s.visibility_unlimited = 2;
         }),
         60000, 20, 1025},
    };
    for (const Case& c : cases) {
        GenerationState state;
        ScriptedRandom random;
        const WeatherBlock block =
            BuildWeatherBlock(UniformMaps(0, c.height_level, c.visibility_level), c.settings, false,
                              5, 7, state, random);
        EXPECT_EQ(block.visibility, c.visibility) << c.what;
        EXPECT_EQ(block.temperature, c.temperature) << c.what;
        EXPECT_EQ(block.pressure, c.pressure) << c.what;
    }
}

// Levels of 255 move a non-global block's temperature and pressure, as the coldest and darkest
// cases show, yet the global block reports the averages unchanged.
TEST(BlockValues, GlobalBlockKeepsTheAverageTemperatureAndPressure) {
    ThemeSettings settings;
    settings.average_temperature = -12;
    settings.average_pressure = 999;
    GenerationState state;
    ScriptedRandom random;
    const WeatherBlock block =
        BuildWeatherBlock(UniformMaps(0, 255, 255), settings, true, 0, 0, state, random);
    EXPECT_EQ(block.temperature, -12);
    EXPECT_EQ(block.pressure, 999);
}

TEST(BlockValues, HeightFactorScalesTheCloudTops) {
    struct Case {
        int height_level;
        int scale;
        double cumulus_upper;  // from a cumulus base of 2000
    };
    const Case cases[] = {
        {75, 14, 2822},                   // 75 * 0.14 = 10.500000000000002 -> 11, not 10 (2793)
        {10, 100, 3965},                  // levels below 50 count as 50
        {255, 100, 9971}, {50, 1, 2500},  // 0.5 -> 0
        {150, 1, 2559},                   // 1.5 -> 2
    };
    for (const Case& c : cases) {
        ThemeSettings settings;
        settings.cloud_height_scale = c.scale;
        GenerationState state;
        ScriptedRandom random;
        // Clouds level 200 is in the cumulus band, and with an empty script the base takes its
        // lowest draw, 2000, so only the height factor moves the top.
        const WeatherBlock block = BuildWeatherBlock(UniformMaps(200, c.height_level, 0), settings,
                                                     false, 0, 0, state, random);
        ASSERT_EQ(block.clouds[0].type, CLOUDS_CUMULUS);
        EXPECT_EQ(block.clouds[0].lower, 2000);
        EXPECT_EQ(block.clouds[0].upper, c.cumulus_upper)
            << "level " << c.height_level << ", scale " << c.scale;
    }
}

// Gusts are 20 for any wind above 0 tried here, whether 1 or 75, and are 0 only when the wind is
// 0.
TEST(Winds, HaveNoGustsWithoutWind) {
    for (int wind : {0, 1, 75}) {
        ThemeSettings settings;
        settings.wind = wind;
        GenerationState state;
        ScriptedRandom random;
        const WeatherBlock block =
            BuildWeatherBlock(UniformMaps(0, 0, 0), settings, false, 0, 0, state, random);
        for (const WindLayer& layer : block.winds) {
            EXPECT_EQ(layer.speed, wind);
            EXPECT_EQ(layer.gusts, wind == 0 ? 0 : 20) << "wind " << wind;
        }
    }
}

// Steps of a run over cells in scan order, each with the draws it takes.
struct Step {
    // Passed to BuildWeatherBlock as the block's global flag.
    bool global;
    // Column in row 0 of the cell the block is built for.
    int x;
    std::vector<Draw> draws;
};

// Keeps the steps' order, giving one script for a shared source and the full log expected after
// the run.
std::vector<Draw> Concatenate(const std::vector<Step>& steps) {
    std::vector<Draw> all;
    for (const Step& step : steps) all.insert(all.end(), step.draws.begin(), step.draws.end());
    return all;
}

// Cell (0, 0) at clouds level 30 forms stratus and, at probability 10, a storm without a roll;
// cell (1, 0) at level 0 has only cirrus. Both blocks share state, so the storm's top raises the
// cirrus of its own block and of the next.
TEST(UpperAltitude, CarriesAThunderstormTopIntoTheNextCirrusLayer) {
    MapSet maps = UniformMaps(0, 255, 0);
    maps.clouds.Set(0, 0, Grey(30));
    ThemeSettings settings;
    settings.thunderstorm_probability = 10;
    settings.cloud_height_scale = 100;  // height factor 255
    const std::vector<Step> steps = {
        {false,
         0,
         {{0, 30, 0},
          {0, 30, 0},
          {0, 2000, 2000},
          {0, 4, 0},
          {100, 500, 500},
          {0, 4, 0},
          {0, 3, 0},
          {1, 2, 2},
          {1, 3, 1}}},
        {false, 1, {{0, 30, 0}, {0, 30, 0}, {0, 3, 1}, {1, 2, 2}, {1, 3, 1}}},
    };
    GenerationState state;
    ScriptedRandom random(Concatenate(steps));

    const WeatherBlock storm = BuildWeatherBlock(maps, settings, false, 0, 0, state, random);
    const WeatherBlock after = BuildWeatherBlock(maps, settings, false, 1, 0, state, random);

    // 2000 + 500 + 2500 * 255 / 256 = 4990.23 -> 4990; 5490 + 10000 * 255 / 256 = 15450.94 -> 15451
    ASSERT_EQ(storm.clouds.size(), 3u);
    EXPECT_EQ(storm.clouds[1].type, CLOUDS_THUNDERSTORM);
    EXPECT_EQ(storm.clouds[1].lower, 5490);
    EXPECT_EQ(storm.clouds[1].upper, 15451);
    EXPECT_EQ(storm.clouds[2].lower, 15451);
    EXPECT_EQ(storm.clouds[2].upper, 16451);
    ASSERT_EQ(after.clouds.size(), 1u);
    // The cirrus base is the carried altitude plus 1000 per step of the offset from 0 to 3: 15451
    // + 1000 * 1 = 16451.
    EXPECT_EQ(after.clouds[0].lower, 16451);
    EXPECT_EQ(after.clouds[0].upper, 17451);
    // The second block forms no storm and leaves upper_altitude at the storm's top.
    EXPECT_EQ(state.upper_altitude, 15451);
    EXPECT_EQ(random.draws(), Concatenate(steps));
}

TEST(Precipitation, KeepsTheTypeOfTheLastTrigger) {
    // Cloud-height levels of cells 0, 1, 2 of the first row: temperatures 8, 0 and -18 at -5.
    MapSet maps = UniformMaps(0, 0, 0);
    maps.cloud_height.Set(1, 0, Grey(78));
    maps.cloud_height.Set(2, 0, Grey(255));
    ThemeSettings settings;
    settings.average_temperature = -5;
    settings.precipitation_probability = 10;
    struct Case {
        Step step;
        double temperature;
        int precipitation;
    };
    // Clouds level 0 forms only cirrus, so each block takes two wind variations, the trigger and
    // these three cirrus draws.
    const std::vector<Draw> cirrus = {{0, 3, 0}, {1, 2, 1}, {1, 8, 1}};
    auto draws = [&](Draw trigger) {
        std::vector<Draw> d = {{0, 30, 0}, {0, 30, 0}, trigger};
        d.insert(d.end(), cirrus.begin(), cirrus.end());
        return d;
    };
    // The cases run in order on one state, so each expected type depends on the ones before: cell
    // 0 keeps the snow of the global block because its own trigger missed.
    const Case cases[] = {
        {{true, 0, draws({1, 1, 1})}, -5, PRECIPITATION_SNOW},   // the global trigger always fires
        {{false, 0, draws({1, 10, 2})}, 8, PRECIPITATION_SNOW},  // missed: kept
        {{false, 1, draws({1, 10, 1})}, 0, PRECIPITATION_RAIN},  // fired at 0: rain
        {{false, 2, draws({1, 10, 1})}, -18, PRECIPITATION_SNOW},
    };
    GenerationState state;
    std::vector<Step> steps;
    for (const Case& c : cases) steps.push_back(c.step);
    ScriptedRandom random(Concatenate(steps));
    for (const Case& c : cases) {
        const WeatherBlock block =
            BuildWeatherBlock(maps, settings, c.step.global, c.step.x, 0, state, random);
        EXPECT_EQ(block.temperature, c.temperature) << "cell " << c.step.x;
        // The state holds the type set by the last trigger that fired, chosen by that block's
        // temperature: rain at 0, snow at -5 and -18.
        EXPECT_EQ(state.precipitation, c.precipitation) << "cell " << c.step.x;
    }
    EXPECT_EQ(random.draws(), Concatenate(steps));
}

TEST(Precipitation, IsNoneWithoutDrawWhenItsProbabilityIsZero) {
    MapSet maps = UniformMaps(30, 128, 0);
    ThemeSettings settings;
    settings.precipitation_probability = 0;
    settings.thunderstorm_probability = 10;
    // The state starts with rain, so a probability of 0 is seen to clear the type rather than keep
    // the last one.
    GenerationState state{.precipitation = PRECIPITATION_RAIN};
    ScriptedRandom random;
    const WeatherBlock block = BuildWeatherBlock(maps, settings, false, 0, 0, state, random);
    EXPECT_EQ(state.precipitation, PRECIPITATION_NONE);
    for (const CloudLayer& layer : block.clouds) EXPECT_EQ(layer.precip, PRECIPITATION_NONE);
    // winds 2, stratus group 4 (a, rate, offset, rate), cirrus 3
    EXPECT_EQ(random.draws().size(), 9u);
}

// Only turbulent == 1 takes a draw from 0 to 4, and its value picks the turbulence, 3 heavy and 4
// severe; 0 and 2 draw nothing and give none. The other fields start at zero or none in every
// case.
TEST(BeginGeneration, DrawsTurbulenceOnlyWhenTurbulentIsChecked) {
    struct Case {
        std::int16_t turbulent;
        std::vector<Draw> draws;
        int turbulence;
    };
    const Case cases[] = {
        {0, {}, TURBULENCE_NONE},
        {2, {}, TURBULENCE_NONE},
        {1, {{0, 4, 3}}, TURBULENCE_HEAVY},
        {1, {{0, 4, 4}}, TURBULENCE_SEVERE},
    };
    for (const Case& c : cases) {
        ThemeSettings settings;
        settings.turbulent = c.turbulent;
        ScriptedRandom random(c.draws);
        const GenerationState state = BeginGeneration(settings, random);
        EXPECT_EQ(random.draws(), c.draws) << "turbulent " << c.turbulent;
        EXPECT_EQ(state.turbulence, c.turbulence);
        EXPECT_EQ(state.wind_direction, 0);
        EXPECT_EQ(state.precipitation, PRECIPITATION_NONE);
        EXPECT_EQ(state.upper_altitude, 0);
    }
}

// A single draw from 0 to 359 sets wind_direction; 359 checks that the top of the circle is kept.
TEST(DrawWindDirection, DrawsOneDirectionOfAFullCircle) {
    GenerationState state;
    ScriptedRandom random({{0, 359, 359}});
    DrawWindDirection(state, random);
    EXPECT_EQ(random.draws(), (std::vector<Draw>{{0, 359, 359}}));
    EXPECT_EQ(state.wind_direction, 359);
}

}  // namespace
}  // namespace nimbrel
