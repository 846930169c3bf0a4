#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "round_half_even.h"

namespace nimbrel {

// The fourteen values of the main window's controls, with the window's start values.
struct ThemeSettings {
    std::int32_t minimal_visibility = 10000;     // Slider1
    std::int32_t thunderstorm_probability = 0;   // Slider2
    std::int32_t precipitation_probability = 0;  // Slider3
    std::int32_t average_temperature = 20;       // Slider4
    std::int32_t average_pressure = 1025;        // Slider5
    std::int32_t cloud_height_scale = 50;        // Slider6
    std::int32_t wind = 10;                      // Slider7
    std::int16_t temperature_different = 1;      // Check1
    std::int16_t pressure_different = 1;         // Check2
    std::int16_t visibility_unlimited = 0;       // Check3
    std::int16_t turbulent = 0;                  // Check4
    std::string file_name;                       // Text1, without ".wtb"
    std::string title;                           // Text2
    std::string description;                     // Text3

    friend bool operator==(const ThemeSettings&, const ThemeSettings&) = default;
};

// A check box counts as checked only with the value 1.
constexpr bool IsChecked(std::int16_t state) {
    return state == 1;
}

struct SliderRange {
    std::int32_t minimum;
    std::int32_t maximum;
};

// The ranges of Slider1..Slider7, in that order.
inline constexpr SliderRange kSliderRanges[7] = {
    {100, 70000}, {0, 10}, {0, 10}, {-30, 30}, {950, 1100}, {1, 100}, {0, 75},
};

// Slider1..Slider7 and Check1..Check4 in order, for code that walks the controls as a table.
inline std::array<std::int32_t*, 7> Sliders(ThemeSettings& s) {
    return {&s.minimal_visibility,
            &s.thunderstorm_probability,
            &s.precipitation_probability,
            &s.average_temperature,
            &s.average_pressure,
            &s.cloud_height_scale,
            &s.wind};
}
inline std::array<std::int16_t*, 4> Checks(ThemeSettings& s) {
    return {&s.temperature_different, &s.pressure_different, &s.visibility_unlimited, &s.turbulent};
}

// A value as a position of a slider of that range: rounded half to even and held to the range; a
// NaN gives the slider's minimum.
inline std::int32_t SliderPosition(double value, SliderRange range) {
    if (!(value > range.minimum)) return range.minimum;
    if (value > range.maximum) return range.maximum;
    return static_cast<std::int32_t>(RoundHalfEven(value));
}

// Each slider value moved into its control's range, as a slider does with a position set on it.
ThemeSettings ClampToControls(ThemeSettings settings);

}  // namespace nimbrel
