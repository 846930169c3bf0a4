#pragma once

#include "host/system_text_win32.h"

// After windows.h: the known-folder declarations need its types.
#include <shlobj.h>

#include <string>

namespace nimbrel {

// A folder the system knows by its id (FOLDERID_RoamingAppData and the like), as the system
// reports it for this user; empty when the system has none (FOLDERID_ProgramFilesX64 in a
// 32-bit program, for instance).
std::string KnownFolder(const KNOWNFOLDERID& id);

}  // namespace nimbrel
