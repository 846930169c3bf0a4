#pragma once

#include <string>

namespace nimbrel {

// The folder that stands in for the program folder in everything the program writes: the settings
// file, themes when no simulator is found, and the template whose time stamps each run sets.
//
// A portable program folder the user can write to is that folder itself. A shared install (for
// instance /opt/nimbrel from the Debian package) is not writable; each user then gets a folder of
// their own, $XDG_CONFIG_HOME/nimbrel (else ~/.config/nimbrel), made on first use with a copy of
// the template and links to the source bitmaps, so it holds what a program folder holds.
// Throws FileError when that folder cannot be made.
std::string WritableProgramFolder();

#ifndef _WIN32
// The same for a program folder and a user folder given by the caller (tests).
std::string WritableProgramFolder(const std::string& program_folder,
                                  const std::string& user_folder);

// $XDG_CONFIG_HOME/nimbrel, else $HOME/.config/nimbrel.
std::string UserFolder();
#endif

}  // namespace nimbrel
