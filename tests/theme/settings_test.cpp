/*
 * Checks that ClampToControls pulls each of the seven slider fields, reached through Sliders, to
 * the nearest end of its range. It also checks that the check box fields, reached through Checks,
 * and the three text fields pass through unchanged, even when a check holds a value no box would
 * have.
 */
#include <gtest/gtest.h>

#include "theme/theme_settings.h"

namespace nimbrel {
namespace {

TEST(ClampToControls, MovesEachSliderIntoItsRangeAndKeepsTheRest) {
    struct Range {
        std::int32_t minimum;
        std::int32_t maximum;
    };
    // Each slider's range, in the order Sliders returns its pointers, so ranges[i] pairs with
    // Sliders(...)[i].
    const Range ranges[] = {{100, 70000}, {0, 10},  {0, 10}, {-30, 30},
                            {950, 1100},  {1, 100}, {0, 75}};
    ThemeSettings low;
    ThemeSettings high;
    ThemeSettings inside;
    // low sits one below each minimum and high 1000 above each maximum. inside sits exactly on
    // each maximum, so the upper bound must be inclusive for clamping to leave inside equal to
    // itself.
    for (std::size_t i = 0; i < 7; ++i) {
        *Sliders(low)[i] = ranges[i].minimum - 1;
        *Sliders(high)[i] = ranges[i].maximum + 1000;
        *Sliders(inside)[i] = ranges[i].maximum;
    }
    for (ThemeSettings* s : {&low, &high, &inside}) {
        *Checks(*s)[0] = 0;
        *Checks(*s)[3] = 7;  // not a check box state, but not a slider's business either
        s->file_name = "storm";
        s->title = "Storm";
        s->description = "Heavy weather";
    }

    const ThemeSettings clamped_low = ClampToControls(low);
    const ThemeSettings clamped_high = ClampToControls(high);
    EXPECT_EQ(ClampToControls(inside), inside);
    for (std::size_t i = 0; i < 7; ++i) {
        ThemeSettings copy = clamped_low;
        EXPECT_EQ(*Sliders(copy)[i], ranges[i].minimum) << "Slider" << i + 1;
        copy = clamped_high;
        EXPECT_EQ(*Sliders(copy)[i], ranges[i].maximum) << "Slider" << i + 1;
    }
    for (const ThemeSettings* s : {&clamped_low, &clamped_high}) {
        EXPECT_EQ(s->temperature_different, 0);
        EXPECT_EQ(s->turbulent, 7);
        // pressure_different is never set here, and clamping leaves it at 1.
        EXPECT_EQ(s->pressure_different, 1);
        EXPECT_EQ(s->file_name, "storm");
        EXPECT_EQ(s->title, "Storm");
        EXPECT_EQ(s->description, "Heavy weather");
    }
}

}  // namespace
}  // namespace nimbrel
