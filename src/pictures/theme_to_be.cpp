#include "pictures/theme_to_be.h"

#include <cstdint>
#include <memory>
#include <span>

#include "pictures/theme_picture.h"
#include "theme/generation.h"
#include "theme/theme_reader.h"
#include "theme/theme_run.h"

namespace nimbrel {

QImage RenderThemeToBe(const MapSet& maps, const ThemeSettings& settings,
                       const RandomSource& random, const QString& title, int cell_size) {
    const std::unique_ptr<RandomSource> draws = random.Clone();
    GenerationState state = BeginGeneration(settings, *draws);
    const ThemeBytes bytes = BuildTheme(maps, settings, state, *draws);
    // Read back from its bytes, as `render` reads the file: the picture is of the values the file
    // holds, not of the model's doubles before they were written as floats.
    const ThemeContents theme =
        ReadTheme(std::span<const std::uint8_t>(bytes.data.get(), bytes.size));
    return RenderThemePicture(theme, title, cell_size);
}

}  // namespace nimbrel
