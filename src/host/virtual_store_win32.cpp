/*
 * Windows bodies for placing themes. HostStoreFolderOps forwards to the file-system helpers. The
 * one-argument PlaceTheme and VirtualStoreFolderOf gather the system's Program Files and local
 * application data folders and hand them to the path-based functions.
 */
#include "host/file_system.h"
#include "host/known_folder_win32.h"
#include "host/virtual_store.h"

namespace nimbrel {

bool HostStoreFolderOps::CreatingFilesDenied(const std::string& folder) const {
    return nimbrel::CreatingFilesDenied(folder);
}

void HostStoreFolderOps::MakeFolders(const std::string& folder,
                                     const std::string& operation) const {
    nimbrel::MakeFolders(folder, operation);
}

namespace {

// %ProgramFiles%, %ProgramFiles(x86)% and %ProgramW6432%, as the system knows them.
std::vector<std::string> ProgramFilesFolders() {
    std::vector<std::string> program_files;
    for (const KNOWNFOLDERID* id :
         {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesX64}) {
        // A known folder the system does not name comes back empty and is left out of the list.
        if (std::string folder = KnownFolder(*id); !folder.empty()) {
            program_files.push_back(std::move(folder));
        }
    }
    return program_files;
}

}  // namespace

ThemePlace PlaceTheme(const std::string& target) {
    return PlaceTheme(target, ProgramFilesFolders(), KnownFolder(FOLDERID_LocalAppData));
}

std::optional<std::string> VirtualStoreFolderOf(const std::string& folder) {
    // The copy of a file in the folder, less the file's name.
    const std::optional<std::string> copy =
        VirtualStorePath(folder + "\\x", ProgramFilesFolders(), KnownFolder(FOLDERID_LocalAppData));
    if (!copy) return std::nullopt;
    // The appended "\x" is two characters, so cutting two from the copy's path leaves the copy of
    // the folder itself.
    return copy->substr(0, copy->size() - 2);
}

}  // namespace nimbrel
