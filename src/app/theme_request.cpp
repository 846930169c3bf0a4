/*
 * Fills a ThemeRequest from the place, the writable folder, the settings and the choices; a title
 * or description given in the choices wins over the settings'.
 */
#include "app/theme_request.h"

#include "pictures/thumbnail.h"

namespace nimbrel {

ThemeRequest BuildThemeRequest(const ThemePlace& place, const std::string& writable_folder,
                               const ThemeSettings& settings, const ThemeChoices& choices) {
    ThemeRequest request;
    request.target = place.target;
    request.program_folder = writable_folder;
    request.companions = choices.companions;
    request.title = choices.title.value_or(settings.title);
    request.description = choices.description.value_or(settings.description);
    request.replace = choices.replace;
    // Only Drawn sets the drawing function; otherwise draw_thumbnail keeps its default.
    if (choices.thumbnail == Thumbnail::Drawn) request.draw_thumbnail = DrawThumbnail;
    return request;
}

}  // namespace nimbrel
