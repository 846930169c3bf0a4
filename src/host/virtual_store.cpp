/*
 * Decides where a theme file is written when its target may lie under a Program Files folder, and
 * reports on the two places the simulator merges. VirtualStorePath maps a drive path into the
 * user's VirtualStore copy. PlaceTheme asks the StoreFolderOps whether the target's folder refuses
 * new files; if it does, PlaceTheme makes the copy's folder and diverts the theme there.
 * ThemeExists, ExistingTheme, DivertedThemeNote and HiddenThemeWarning then read the resulting
 * ThemePlace.
 */
#include "host/virtual_store.h"

#include <algorithm>

#include "host/file_system.h"
#include "theme/file_error.h"
#include "theme/text.h"

namespace nimbrel {

namespace {

// `path` with "\" for "/", a run of separators as one and no separator at the end.
std::string WindowsForm(std::string_view path) {
    std::string form = ShownPath(path);
    // The swap comes before the trim below, so a trailing "/" is trimmed as well; a lone "\" keeps
    // its one character.
    std::replace(form.begin(), form.end(), '/', '\\');
    while (form.size() > 1 && form.back() == '\\') form.pop_back();
    return form;
}

// The folder part of a Windows path on any system, cut at its last "\" or "/" (FolderOf splits
// only at the separators of the system it runs on).
std::string FolderOfWindowsPath(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

std::optional<std::string> VirtualStorePath(std::string_view path,
                                            const std::vector<std::string>& program_files_folders,
                                            std::string_view local_app_data) {
    const std::string file = WindowsForm(path);
    // Only a "X:\..." form counts as naming a drive, so "C:" alone or a path starting "\\" gives
    // nothing.
    const bool has_drive = file.size() > 2 && file[1] == ':' && file[2] == '\\';
    if (!has_drive) return std::nullopt;
    for (const std::string& folder : program_files_folders) {
        const std::string protected_folder = WindowsForm(folder);
        // A folder matches only when the file lies strictly inside it: the character at the
        // folder's length must be "\" and at least one more must follow. So "C:\Program Files"
        // itself and "C:\Program Files (x86)\x" do not match "C:\Program Files"; the leading part
        // is compared with SameLetters.
        if (protected_folder.empty() || file.size() <= protected_folder.size() + 1 ||
            file[protected_folder.size()] != '\\' ||
            !SameLetters(std::string_view(file).substr(0, protected_folder.size()),
                         protected_folder)) {
            continue;
        }
        // substr(2) drops only the drive letter and colon and keeps the leading "\": "C:\Program
        // Files\FS9\x.wtb" with local_app_data "D:\L" gives "D:\L\VirtualStore\Program
        // Files\FS9\x.wtb".
        return WindowsForm(local_app_data) + "\\VirtualStore" + file.substr(2);
    }
    return std::nullopt;
}

ThemePlace PlaceTheme(const std::string& target,
                      const std::vector<std::string>& program_files_folders,
                      const std::string& local_app_data, const StoreFolderOps& ops) {
    const std::optional<std::string> copy =
        VirtualStorePath(target, program_files_folders, local_app_data);
    // Outside Program Files there is a single place, so `other` stays empty and nothing is probed.
    if (!copy) return {target, {}, false};
    // The probe is on the real folder. When it refuses, the copy's folder is made, which may throw
    // FileError, and target and other swap places with diverted set.
    if (ops.CreatingFilesDenied(FolderOfWindowsPath(target))) {
        ops.MakeFolders(FolderOfWindowsPath(*copy),
                        "cannot make the themes folder's copy in the VirtualStore");
        return {*copy, target, true};
    }
    // The real folder takes the theme, but the copy's path is kept in `other` so
    // HiddenThemeWarning can find an older file there.
    return {target, *copy, false};
}

bool ThemeExists(const ThemePlace& place) {
    return !ExistingTheme(place).empty();
}

std::string ExistingTheme(const ThemePlace& place) {
    // The target is looked at first, so when both places hold the file the target's path is the
    // one returned.
    for (const std::string& there : {place.target, place.other}) {
        if (!there.empty() && FileExists(there)) return there;
    }
    return {};
}

std::string DivertedThemeNote(const ThemePlace& place) {
    if (!place.diverted) return {};
    // When diverted, `other` is the real path, so its folder is the one that refused the theme.
    return "The simulator's themes folder \"" + ShownPath(FolderOfWindowsPath(place.other)) +
           "\" needs administrator rights, so the theme went into your VirtualStore, where "
           "Flight Simulator finds it when it runs without them.";
}

std::string HiddenThemeWarning(const ThemePlace& place) {
    // Only a theme written to the real folder while a file of that name already sits in the copy
    // gives a warning.
    if (place.diverted || place.other.empty() || !FileExists(place.other)) return {};
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about a short literal + string.
    std::string warning = "\"";
    warning += ShownPath(place.other);
    warning +=
        "\" holds an older theme of this name, which Flight Simulator run without "
        "administrator rights shows in place of the new one; delete it to see the new one";
    return warning;
}

}  // namespace nimbrel
