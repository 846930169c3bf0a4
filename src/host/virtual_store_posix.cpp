#include "host/file_system.h"
#include "host/virtual_store.h"

namespace nimbrel {

// Only Windows lays a VirtualStore over Program Files: no folder here sends a theme into one.
bool HostStoreFolderOps::CreatingFilesDenied(const std::string&) const {
    return false;
}

void HostStoreFolderOps::MakeFolders(const std::string& folder,
                                     const std::string& operation) const {
    nimbrel::MakeFolders(folder, operation);
}

ThemePlace PlaceTheme(const std::string& target) {
    return {target, {}, false};
}

std::optional<std::string> VirtualStoreFolderOf(const std::string&) {
    return std::nullopt;
}

}  // namespace nimbrel
