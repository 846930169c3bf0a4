#pragma once

class QSlider;

namespace nimbrel {

// The unit of Slider1..Slider7's value, where the value surely has one.
inline constexpr const char* kSliderUnits[7] = {"", "", "", "\u00b0C", " hPa", "%", ""};

// Shows the slider's value in its tool tip: while the pointer rests on it, and beside the pointer
// while the thumb is dragged. The window itself shows no numbers.
void AddValueTip(QSlider& slider, const char* unit);

}  // namespace nimbrel
