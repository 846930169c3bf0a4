#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/companion_files.h"
#include "host/file_system.h"
#include "host/user_folder.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

constexpr const char* kOperation = "cannot make the user's program folder";

// What a program folder holds besides the programs: the source bitmaps, linked, and the
// template, copied, since each run sets its time stamps.
constexpr const char* kLinkedFiles[] = {"clouds.bmp", "cloudshgt.bmp", "view.bmp"};
constexpr const char* kCopiedFiles[] = {kTemplateBitmap};

std::string Join(const std::string& folder, const char* name) {
    return folder + std::string(kPathSeparator) + name;
}

}  // namespace

std::string UserFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative path.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/nimbrel";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/nimbrel";
}

std::string WritableProgramFolder(const std::string& program_folder,
                                  const std::string& user_folder) {
    if (access(program_folder.c_str(), W_OK) == 0) return program_folder;

    std::error_code error;
    std::filesystem::create_directories(user_folder, error);
    if (error) throw FileError(kOperation, user_folder, error.message());
    for (const char* name : kLinkedFiles) {
        const std::string link = Join(user_folder, name);
        const std::string installed = Join(program_folder, name);
        // A link or a file the user put there stays; a missing or dangling one is made anew.
        if (FileExists(link) || !FileExists(installed)) continue;
        std::filesystem::remove(link, error);
        std::filesystem::create_symlink(installed, link, error);
        if (error) throw FileError(kOperation, link, error.message());
    }
    for (const char* name : kCopiedFiles) {
        const std::string copy = Join(user_folder, name);
        const std::string installed = Join(program_folder, name);
        if (FileExists(copy) || !FileExists(installed)) continue;
        std::filesystem::copy_file(installed, copy, error);
        if (error) throw FileError(kOperation, copy, error.message());
        // The copy is the user's own: its time stamps are set on every run.
        std::filesystem::permissions(copy, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
    }
    return user_folder;
}

std::string WritableProgramFolder() {
    return WritableProgramFolder(ProgramFolder(), UserFolder());
}

}  // namespace nimbrel
