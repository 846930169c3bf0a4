/*
 * Moves each of the seven slider values into its control's range, leaving the check boxes and
 * texts unchanged.
 */
#include "theme_settings.h"

#include <algorithm>

namespace nimbrel {

ThemeSettings ClampToControls(ThemeSettings settings) {
    const auto sliders = Sliders(settings);
    for (std::size_t i = 0; i < sliders.size(); ++i) {
        *sliders[i] = std::clamp(*sliders[i], kSliderRanges[i].minimum, kSliderRanges[i].maximum);
    }
    return settings;
}

}  // namespace nimbrel
