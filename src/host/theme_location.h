#pragma once

#include <functional>
#include <string>

#include "host/virtual_store.h"

namespace nimbrel {

// Forms the target path for the theme named `theme_name` (the file-name box's text, unchanged):
// the simulator's "Weather/Themes" folder when the registry names the simulator, else the program
// folder, then the name and ".wtb". `simulator_folder` is the folder text that lives on between
// two GO presses; it is read and updated as the lookup leaves it. `program_folder` is the folder
// that stands in for the program folder in everything written (WritableProgramFolder) in the
// programs, and a folder of their own in tests.
std::string ResolveThemeTarget(const std::string& theme_name, std::string& simulator_folder,
                               const std::string& program_folder);

// A target outside the program folder whose folder is missing (a simulator installed without its
// Weather/Themes folder) throws FileError naming that folder; the theme could otherwise only fail
// once written, when it is put in place, with a reason that does not say which folder is missing.
void CheckThemesFolder(const std::string& target, const std::string& program_folder);

// What keeps the lookup from the simulator, for a warning: on Linux, a WINEPREFIX that names a
// folder that is no Wine prefix (no system.reg in it). Empty when there is nothing to say.
std::string SimulatorLookupWarning();

// The steps before a theme named `theme_name` is written where GO puts it: the warning about the
// lookup (SimulatorLookupWarning, handed to `warn`), the target (ResolveThemeTarget), its folder
// (CheckThemesFolder), its place (PlaceTheme). Throws FileError.
ThemePlace PrepareThemePlace(const std::string& theme_name, std::string& simulator_folder,
                             const std::string& program_folder,
                             const std::function<void(const std::string&)>& warn);

}  // namespace nimbrel
