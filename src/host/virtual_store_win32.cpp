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

ThemePlace PlaceTheme(const std::string& target) {
    // %ProgramFiles%, %ProgramFiles(x86)% and %ProgramW6432%, as the system knows them.
    std::vector<std::string> program_files;
    for (const KNOWNFOLDERID* id :
         {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesX64}) {
        if (std::string folder = KnownFolder(*id); !folder.empty()) {
            program_files.push_back(std::move(folder));
        }
    }
    return PlaceTheme(target, program_files, KnownFolder(FOLDERID_LocalAppData));
}

}  // namespace nimbrel
