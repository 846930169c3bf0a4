#pragma once

#include <optional>
#include <string>

#include "host/settings_file.h"
#include "host/theme_maker.h"
#include "host/virtual_store.h"
#include "theme/theme_settings.h"

namespace nimbrel {

// What a theme's making may choose beyond its place, its maps and its settings. GO takes the
// start values: it has asked before replacing, and writes the settings' title and description.
struct ThemeChoices {
    Thumbnail thumbnail = Thumbnail::Template;
    Replace replace = Replace::Allowed;
    bool companions = true;
    // Texts of the descriptor in place of the settings' title and description.
    std::optional<std::string> title;
    std::optional<std::string> description;
};

// The request for a theme at `place`, for the window and the command-line tool alike. The
// template thumbnail comes from `writable_folder` (WritableProgramFolder), the folder of the
// settings file, where a shared install gives each user a copy of the template whose times each
// run may set.
ThemeRequest BuildThemeRequest(const ThemePlace& place, const std::string& writable_folder,
                               const ThemeSettings& settings, const ThemeChoices& choices = {});

}  // namespace nimbrel
