#include <filesystem>
#include <system_error>

#include "host/virtual_store.h"
#include "theme/file_error.h"

namespace nimbrel {

// Only Windows lays a VirtualStore over Program Files: no folder here sends a theme into one.
bool HostStoreFolderOps::CreatingFilesDenied(const std::string&) const {
    return false;
}

void HostStoreFolderOps::MakeFolders(const std::string& folder,
                                     const std::string& operation) const {
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(std::u8string(folder.begin(), folder.end())), error);
    if (error) throw FileError(operation, folder, error.message());
}

ThemePlace PlaceTheme(const std::string& target) {
    return {target, {}, false};
}

}  // namespace nimbrel
