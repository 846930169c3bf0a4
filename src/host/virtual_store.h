#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// Windows keeps for each user a copy of the Program Files folders, %LOCALAPPDATA%\VirtualStore,
// that it lays over the real folders for 32-bit programs without a manifest, such as the
// simulator: a file in the copy stands in for the file of that name in the real folder. Nimbrel is
// a 64-bit program and is not redirected; where the simulator's themes folder lies in Program
// Files and is closed to the pilot, Nimbrel writes the theme into the copy itself.

// The copy's path for `path` when `path` lies in one of `program_files_folders`: `local_app_data`,
// "\VirtualStore", then `path` without its drive, as Windows forms it
// ("C:\Program Files (x86)\FS9\x.wtb" gives "LOCALAPPDATA\VirtualStore\Program Files
// (x86)\FS9\x.wtb"). Letter case does not matter, "/" counts as "\" and a run of separators as one.
// Nothing when `path` lies in none of the folders (or names no drive).
std::optional<std::string> VirtualStorePath(std::string_view path,
                                            const std::vector<std::string>& program_files_folders,
                                            std::string_view local_app_data);

// Where a theme meant for a target path is written.
struct ThemePlace {
    // Where the theme, its descriptor and its thumbnail go.
    std::string target;
    // The same name in the other of the two places the simulator merges (the VirtualStore copy,
    // or the real folder when the theme goes into the copy); empty outside Program Files.
    std::string other;
    // True when `target` is the VirtualStore copy because the real folder refused the theme.
    bool diverted = false;
};

// What placing a theme asks of the system. The platform's bodies are HostStoreFolderOps
// (virtual_store_win32.cpp, virtual_store_posix.cpp); tests give their own.
class StoreFolderOps {
  public:
    virtual ~StoreFolderOps() = default;
    // True when the system refuses to create a file in `folder`, as Windows does in Program Files
    // for a program without administrator rights.
    virtual bool CreatingFilesDenied(const std::string& folder) const = 0;
    // Makes `folder` and the folders above it that are missing. Throws FileError with `operation`,
    // the folder that could not be made and the system's reason.
    virtual void MakeFolders(const std::string& folder, const std::string& operation) const = 0;
};

// The system's own: on Windows the probe of a new file and the folders made there; elsewhere no
// folder refuses a theme, as only Windows lays a VirtualStore over Program Files.
class HostStoreFolderOps final : public StoreFolderOps {
  public:
    bool CreatingFilesDenied(const std::string& folder) const override;
    void MakeFolders(const std::string& folder, const std::string& operation) const override;
};

// The place of a theme for `target` (as ResolveThemeTarget forms it). Where the themes folder
// lies in Program Files (the system's known folders; the 64-bit one where there is one) and the
// system refuses to create a file there, the theme goes into the VirtualStore copy of that
// folder, made when missing. Elsewhere, and on other systems, it goes to `target`. Throws
// FileError when the copy's folder cannot be made.
ThemePlace PlaceTheme(const std::string& target);

// The same, with the folders given (tests); `program_files_folders` and `local_app_data` as the
// system would name them, `ops` in place of the system's.
ThemePlace PlaceTheme(const std::string& target,
                      const std::vector<std::string>& program_files_folders,
                      const std::string& local_app_data,
                      const StoreFolderOps& ops = HostStoreFolderOps());

// The VirtualStore copy of the folder `folder` where it lies in Program Files (the system's known
// folders): the folder whose files the simulator shows in place of those in `folder`. Nothing
// elsewhere, and on other systems.
std::optional<std::string> VirtualStoreFolderOf(const std::string& folder);

// True when a theme of that name is in either place: the simulator shows the copy's file in place
// of the real one, so replacing either one replaces what the pilot sees.
bool ThemeExists(const ThemePlace& place);
// The theme of that name that is there, in the target's place first; empty when there is none.
std::string ExistingTheme(const ThemePlace& place);

// One line for the pilot when the theme went into the VirtualStore copy: which folder refused it,
// and when the simulator shows it. Empty otherwise.
std::string DivertedThemeNote(const ThemePlace& place);

// A warning when the theme goes into the real folder while the VirtualStore copy holds a theme of
// that name, which the simulator run without administrator rights shows instead. Empty otherwise.
std::string HiddenThemeWarning(const ThemePlace& place);

}  // namespace nimbrel
