#include <string>

#include "host/file_system.h"
#include "host/known_folder_win32.h"
#include "host/user_folder.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

constexpr const char* kOperation = "cannot make the user's program folder";

}  // namespace

std::string UserFolder() {
    const std::string app_data = KnownFolder(FOLDERID_RoamingAppData);
    if (app_data.empty()) throw FileError(kOperation, "%APPDATA%", "the system names no folder");
    return app_data + "\\Nimbrel";
}

std::string WritableProgramFolder(const std::string& program_folder,
                                  const std::string& user_folder) {
    if (!CreatingFilesDenied(program_folder)) return program_folder;

    MakeFolders(user_folder, kOperation);
    // The template is the user's own copy, since each run sets its time stamps; a copy the user
    // put there stays.
    const std::string copy = user_folder + "\\Muster.bmp";
    const std::string installed = program_folder + "\\Muster.bmp";
    if (!FileExists(copy) && FileExists(installed)) {
        const std::wstring wide_copy = WideFromUtf8(copy);
        if (!CopyFileW(WideFromUtf8(installed).c_str(), wide_copy.c_str(), TRUE)) {
            throw FileError(kOperation, copy, SystemMessage(GetLastError()));
        }
        // An installed template may be read-only; its times could then never be set.
        SetFileAttributesW(wide_copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    return user_folder;
}

std::string WritableProgramFolder() {
    return WritableProgramFolder(ProgramFolder(), UserFolder());
}

}  // namespace nimbrel
