#include "host/known_folder_win32.h"

namespace nimbrel {

std::string KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) {
        folder = Utf8FromWide(path);
    }
    // Freed whatever the call gave.
    CoTaskMemFree(path);
    return folder;
}

}  // namespace nimbrel
