#pragma once

#include <functional>
#include <string>

#include "host/companion_files.h"
#include "theme/random_source.h"
#include "theme/theme_run.h"
#include "theme/theme_settings.h"
#include "theme/weather_map.h"

namespace nimbrel {

// What a GO press asks for beyond the maps and the settings.
struct ThemeRequest {
    // The theme file, as ResolveThemeTarget gives it or as the user named it.
    std::string target;
    // The folder of the thumbnail template `Muster.bmp`.
    std::string program_folder;
    // Whether the descriptor and the thumbnail are written beside the theme.
    bool companions = true;
    std::string title;
    std::string description;
    // Whether a theme already there may be replaced (WriteThemeFile decides). Refused: it is left
    // whole and the run fails, also when it appears only while the theme is being written.
    Replace replace = Replace::Allowed;
    // Draws the thumbnail from the theme; without, the thumbnail is the template as it is.
    ThumbnailDrawer draw_thumbnail = {};
};

// Makes a theme as GO does, for the window and the command-line tool alike: draws the run's start
// values, writes the theme file (WriteThemeFile decides whether a theme there is replaced), then
// its descriptor and thumbnail. `writing_starts` is called once the start values are drawn, before
// any file is touched. Every file goes through WriteNewFile. Throws FileError naming the path and
// the reason; the theme in place stays whole.
void MakeTheme(const MapSet& maps, const ThemeSettings& settings, const ThemeRequest& request,
               RandomSource& random, const std::function<void()>& writing_starts = {});

}  // namespace nimbrel
