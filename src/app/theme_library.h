#pragma once

// The pilot's themes where Nimbrel puts them, for the "Themes" window and `nimbrel-cli list`,
// `rename` and `delete`: each theme its three files (.wtb, .wt, .bmp), listed, renamed and deleted
// together, so that the simulator never lists half a theme.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "theme/theme_reader.h"

namespace nimbrel {

enum class ThemeFolderKind {
    Simulator,     // the simulator's Weather/Themes folder
    VirtualStore,  // Windows' copy of it, whose files the simulator shows in place of the real ones
    Fallback,      // where themes go without a simulator: the program folder or the user's
};

struct ThemeFolder {
    std::string path;
    ThemeFolderKind kind = ThemeFolderKind::Fallback;

    friend bool operator==(const ThemeFolder&, const ThemeFolder&) = default;
};

// The folders where GO and `--name` put themes: the simulator's themes folder when the registry
// names one (with its VirtualStore copy where it lies in Program Files), then `fallback_folder`
// (WritableProgramFolder in the programs). The fallback folder alone without a simulator.
std::vector<ThemeFolder> ThemeFolders(const std::string& fallback_folder);

// The three files of a theme, in the order they are handled.
enum class ThemePart { Theme, Descriptor, Picture };
inline constexpr std::array<ThemePart, 3> kThemeParts = {ThemePart::Theme, ThemePart::Descriptor,
                                                         ThemePart::Picture};
// "wtb", "wt", "bmp": the file's extension, as `missing` names a part.
std::string_view PartExtension(ThemePart part);

struct ListedTheme {
    std::string name;
    ThemeFolder folder;
    // The file names of the parts that are there, as spelled in the folder; empty for a missing
    // one.
    std::array<std::string, 3> files;
    std::string title;
    std::string description;
    // When the theme file (else the descriptor) was last written, in seconds since 1970 UTC.
    std::optional<std::int64_t> modified;
    // What is wrong with a part that is there, one line each, naming the file.
    std::vector<std::string> problems;

    bool Has(ThemePart part) const { return !files[static_cast<int>(part)].empty(); }
    std::string PathOf(ThemePart part) const;
    std::vector<ThemePart> Missing() const;
};

struct ThemeListing {
    // Sorted by name (letter case aside), then by folder in the order given.
    std::vector<ListedTheme> themes;
    // Folders that could not be read, one line each with the system's reason.
    std::vector<std::string> problems;
};

// The themes in `folders`: every name with a theme file or a descriptor, its parts found whatever
// their letter case (the simulator's folders ignore it), its title and description read from the
// descriptor (Windows-1252). A temporary file of a run still writing is never a theme. A missing
// VirtualStore copy is no problem; any other folder that cannot be read is. Reads no theme file.
ThemeListing ListThemes(const std::vector<ThemeFolder>& folders);

// The template Muster.bmp of `fallback_folder`, which themes made with it hold as their picture;
// empty when it cannot be read.
std::string TemplateBytes(const std::string& fallback_folder);

// What reading a listed theme's file tells.
struct ThemeReading {
    // Ctrl+O opens it: its file is there and is a theme.
    bool opens = false;
    // It opens and the weather model finds the inputs that make it exactly.
    bool made_by_nimbrel = false;
    // Why it does not open, as Ctrl+O says it.
    std::string why_not;
    // Its picture is one of its own: a .bmp that is a picture and not the template.
    bool own_picture = false;
    // What is wrong with the picture, naming the file ("... is no picture").
    std::string picture_problem;
    // The theme's blocks, when it opens.
    std::optional<ThemeContents> contents;
};

// Reads the theme's file and picture. `template_bytes` is the template Muster.bmp (empty when it
// cannot be read), which a picture identical to it is taken for. Never throws for what the files
// hold.
ThemeReading ReadListedTheme(const ListedTheme& theme, std::string_view template_bytes);

// A rename or deletion that was refused or failed. what() is one line for the pilot; nothing was
// changed, or what was changed was put back (the message says so when that failed too).
class ThemeActionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The system's trash cannot take the theme: nothing was moved. The caller may ask the pilot
// whether to delete it for good.
class NoTrashError : public ThemeActionError {
  public:
    using ThemeActionError::ThemeActionError;
};

// What the actions ask of the system; tests give their own to make a step fail.
class LibraryFileOps {
  public:
    virtual ~LibraryFileOps() = default;
    // RenameWithoutReplacing; throws FileError.
    virtual void Rename(const std::string& from, const std::string& to) const;
    // Moves the file to the system's trash and returns its path there; nothing, with `reason`, when
    // the trash does not take it.
    virtual std::optional<std::string> MoveToTrash(const std::string& path,
                                                   std::string& reason) const;
    // Moves a file back from the trash to `path` (never over a file) and drops the trash's note of
    // it. Throws FileError.
    virtual void RestoreFromTrash(const std::string& in_trash, const std::string& path) const;
    // Deletes the file for good. Throws FileError.
    virtual void Remove(const std::string& path) const;
};

// Why `new_name` cannot be the name of `theme`: empty, holding "/", "\" or ":", or taken in its
// folder by any of a theme's three files. Empty when the name can be given.
std::string RenameRefusal(const ListedTheme& theme, const std::string& new_name);

// Renames the theme's files together to `new_name`, the descriptor's title left as it is. Throws
// ThemeActionError: a refused name (RenameRefusal), a file of the listing that is gone (named;
// nothing renamed), a failure of the system, after which what was renamed is put back.
void RenameTheme(const ListedTheme& theme, const std::string& new_name,
                 const LibraryFileOps& ops = LibraryFileOps());

enum class Deletion { ToTrash, ForGood };

// A theme moved to the trash: its files, where they were and where they went.
struct DeletedTheme {
    std::string name;
    ThemeFolder folder;
    std::vector<std::pair<std::string, std::string>> files;  // (path, path in the trash)
};

// Deletes the theme's files together: to the system's trash, or for good. Throws NoTrashError when
// the trash does not take the first file, and ThemeActionError for a file of the listing that is
// gone (named; nothing deleted) or a failure half-way, after which what was deleted is put back.
// Returns what a later RestoreTheme needs (no files for a deletion for good).
DeletedTheme DeleteTheme(const ListedTheme& theme, Deletion deletion,
                         const LibraryFileOps& ops = LibraryFileOps());

// Puts a theme moved to the trash back where it was. Throws ThemeActionError when a file of that
// name is there now, or one is gone from the trash (named; nothing restored), or the system fails
// half-way (what was restored goes back to the trash's place).
void RestoreTheme(const DeletedTheme& deleted, const LibraryFileOps& ops = LibraryFileOps());

}  // namespace nimbrel
