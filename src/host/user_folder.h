#pragma once

#include <string>

namespace nimbrel {

// The folder that stands in for the program folder in everything the program writes: the settings
// file, themes when no simulator is found, and the template whose time stamps each run sets.
//
// A portable program folder the user can write to is that folder itself. A shared install is not
// writable (on Linux /opt/nimbrel from the Debian package, on Windows a folder in Program Files);
// each user then gets a folder of their own (UserFolder), made on first use with a copy of the
// template. On Linux it also gets links to the source bitmaps, so it holds what a program folder
// holds; on Windows the window reads them from the program folder itself.
// Throws FileError when that folder cannot be made.
std::string WritableProgramFolder();

// The same for a program folder and a user folder given by the caller (tests).
std::string WritableProgramFolder(const std::string& program_folder,
                                  const std::string& user_folder);

// The user's own folder: on Linux $XDG_CONFIG_HOME/nimbrel, else $HOME/.config/nimbrel; on
// Windows %APPDATA%\Nimbrel, as the system knows the user's roaming application data.
std::string UserFolder();

}  // namespace nimbrel
