/*
 * Lists the themes in the simulator's folders and the fallback folder, reads each one for the
 * window, and renames, deletes and restores a theme's files together. A theme is the group of
 * files whose stems match under NameKey and whose endings are those of kThemeParts; FindThemeFiles
 * builds the groups, MakeListedTheme turns a group into a ListedTheme, and each action first reads
 * the folder again through CurrentFiles. File changes go through LibraryFileOps, and when a later
 * file fails, an action puts back the files it has already changed, naming in its message any that
 * could not go back.
 */
#include "app/theme_library.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <span>
#include <system_error>

#include "host/companion_files.h"
#include "host/file_system.h"
#include "host/theme_location.h"
#include "host/theme_opening.h"
#include "host/virtual_store.h"
#include "theme/file_error.h"
#include "theme/format.h"
#include "theme/text.h"
#include "theme/theme_extraction.h"

namespace nimbrel {

namespace {

// A thumbnail is at most kMaxThumbnailSide pixels square; a larger file is read no further.
constexpr std::size_t kMaxPictureRead = std::size_t{32} << 20;

// Built from a u8string so that the UTF-8 text is taken as UTF-8 on every platform, not in the
// system's narrow encoding.
std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The inverse of FsPath: the path's text as UTF-8 bytes in a std::string.
std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A separator is added only when the folder does not already end in either slash, so
// "C:\\Themes\\" and "a.wtb" give "C:\\Themes\\a.wtb"; an empty folder still gets one, which gives
// a path from the root.
std::string Joined(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
    return folder + std::string(kPathSeparator) + name;
}

// The key a name is known by in a folder: the simulator's folders ignore letter case.
std::string NameKey(std::string_view name) {
    // Folds only ASCII A to Z; the bytes of other UTF-8 letters are kept, so "Föhn" and "FÖHN"
    // remain two keys.
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return key;
}

std::string Quoted(const std::string& path) {
    return "\"" + ShownPath(path) + "\"";
}

// The part a file name is and the theme's name in it; nothing for any other file.
std::optional<std::pair<ThemePart, std::string>> PartOfFile(const std::string& file_name) {
    // Parts are tried in kThemeParts order and the ending is compared with SameLetters, so
    // "Storm.WTB" gives the theme part named "Storm"; a file named just ".wtb" gives an empty
    // name.
    for (const ThemePart part : kThemeParts) {
        const std::string ending = "." + std::string(PartExtension(part));
        if (file_name.size() >= ending.size() &&
            SameLetters(std::string_view(file_name).substr(file_name.size() - ending.size()),
                        ending)) {
            return std::pair(part, file_name.substr(0, file_name.size() - ending.size()));
        }
    }
    return std::nullopt;
}

// `files` is indexed by a ThemePart's value and holds the file name as found; an empty entry means
// no file of that part.
struct FoundTheme {
    std::string name;  // from the theme file when there is one, else from the descriptor
    std::array<std::string, 3> files;
};

// The themes' files in `folder`, by NameKey. Throws FileError when the folder cannot be read.
std::map<std::string, FoundTheme> FindThemeFiles(const std::string& folder) {
    // The iterator reports failures through `error`, the loop stops at the first one, and it is
    // thrown after the loop, so a folder that fails part-way throws instead of returning a partial
    // map.
    std::error_code error;
    std::filesystem::directory_iterator entries(FsPath(folder), error);
    std::map<std::string, FoundTheme> found;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string file_name = Utf8Of(entries->path().filename());
        const auto part = PartOfFile(file_name);
        std::error_code kind_error;
        // Directories with a theme's ending are skipped; when is_directory itself fails it returns
        // false and sets kind_error, so such an entry is kept as a file.
        if (!part || entries->is_directory(kind_error)) continue;
        // Stems that differ only in ASCII case join one group; two files of one part, such as
        // "a.wtb" and "A.WTB", leave the one the iterator met last.
        FoundTheme& theme = found[NameKey(part->second)];
        std::string& file = theme.files[static_cast<int>(part->first)];
        file = file_name;
        // The spelling of the name comes from the theme file when there is one, otherwise from the
        // first other file met.
        if (part->first == ThemePart::Theme || theme.name.empty()) theme.name = part->second;
    }
    if (error) throw FileError("cannot read themes folder", folder, error.message());
    return found;
}

// Converts the file clock's time to the system clock and then to whole seconds since the Unix
// epoch; nothing when the time cannot be read.
std::optional<std::int64_t> ModifiedSeconds(const std::string& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(FsPath(path), error);
    if (error) return std::nullopt;
    const auto utc = std::chrono::file_clock::to_sys(written);
    return std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch()).count();
}

// A descriptor that cannot be read leaves title and description empty and adds its message to
// `problems`, so the theme is still listed.
ListedTheme MakeListedTheme(const ThemeFolder& folder, const FoundTheme& found) {
    ListedTheme theme;
    theme.name = found.name;
    theme.folder = folder;
    theme.files = found.files;
    if (theme.Has(ThemePart::Descriptor)) {
        try {
            const DescriptorTexts texts = ReadDescriptorFile(theme.PathOf(ThemePart::Descriptor));
            theme.title = texts.title;
            theme.description = texts.description;
        } catch (const FileError& error) {
            theme.problems.push_back(error.what());
        }
    }
    // The theme file's time is preferred; the descriptor's is taken only when there is no theme
    // file or its time could not be read.
    for (const ThemePart part : {ThemePart::Theme, ThemePart::Descriptor}) {
        if (theme.Has(part) && !theme.modified)
            theme.modified = ModifiedSeconds(theme.PathOf(part));
    }
    return theme;
}

// The theme's files as they are now: those of the listing must all still be there (any that is
// gone is named, and `nothing_done` says what was therefore left undone); one that has come since
// is taken along, so that the three files always go together.
std::vector<std::string> CurrentFiles(const ListedTheme& theme, const std::string& nothing_done) {
    std::map<std::string, FoundTheme> found;
    try {
        // The folder is read again instead of trusting the listing, since files may have been
        // renamed, removed or added since it was made.
        found = FindThemeFiles(theme.folder.path);
    } catch (const FileError& error) {
        throw ThemeActionError(error.what() + ("; " + nothing_done));
    }
    const auto here = found.find(NameKey(theme.name));
    std::vector<std::string> files;
    for (const ThemePart part : kThemeParts) {
        const int index = static_cast<int>(part);
        const bool now = here != found.end() && !here->second.files[index].empty();
        // A part that was listed but is missing now stops the whole action before any file is
        // touched.
        if (theme.Has(part) && !now) {
            throw ThemeActionError(Quoted(theme.PathOf(part)) + " is gone; " + nothing_done);
        }
        // Paths come in kThemeParts order, built from the names as they are now, which may be
        // spelt differently from the listing.
        if (now) files.push_back(Joined(theme.folder.path, here->second.files[index]));
    }
    return files;
}

bool PathTaken(const std::string& path) {
    std::error_code error;
    // symlink_status counts a dangling symbolic link as taken; when the status cannot be read, the
    // status it returns makes exists false.
    return std::filesystem::exists(std::filesystem::symlink_status(FsPath(path), error));
}

// The same name in the same folder, with a new stem.
std::string RenamedPath(const std::string& path, const std::string& new_name) {
    // The name must carry a theme part's ending, as every path from CurrentFiles does;
    // "/t/Storm.WTB" with "Gale" gives "/t/Gale.WTB", the ending keeping its spelling.
    const std::string file_name = Utf8Of(FsPath(path).filename());
    const auto part = PartOfFile(file_name);
    const std::string ending = file_name.substr(part->second.size());
    return path.substr(0, path.size() - file_name.size()) + new_name + ending;
}

}  // namespace

std::vector<ThemeFolder> ThemeFolders(const std::string& fallback_folder) {
    std::string simulator_folder;
    // The folder of the target resolved for an empty theme name; when it is the fallback folder,
    // only the fallback is listed, otherwise the order is simulator folder, its virtual store copy
    // when there is one, then the fallback.
    const std::string folder = FolderOf(ResolveThemeTarget("", simulator_folder, fallback_folder));
    std::vector<ThemeFolder> folders;
    // A trailing slash is also added to both paths, so "/a/b" and "/a/b/" both normalise to
    // "/a/b/" and count as one folder.
    const auto same = [](const std::string& a, const std::string& b) {
        return FsPath(a).lexically_normal() == FsPath(b).lexically_normal() ||
               FsPath(a + "/").lexically_normal() == FsPath(b + "/").lexically_normal();
    };
    if (!same(folder, fallback_folder)) {
        folders.push_back({folder, ThemeFolderKind::Simulator});
        if (const std::optional<std::string> copy = VirtualStoreFolderOf(folder)) {
            folders.push_back({*copy, ThemeFolderKind::VirtualStore});
        }
    }
    folders.push_back({fallback_folder, ThemeFolderKind::Fallback});
    return folders;
}

std::string_view PartExtension(ThemePart part) {
    switch (part) {
        case ThemePart::Theme:
            return "wtb";
        case ThemePart::Descriptor:
            return "wt";
        case ThemePart::Picture:
            return "bmp";
    }
    // Reached only for a value outside the enumerators, giving an empty extension.
    return {};
}

// With no file name recorded for the part, the path is built from the theme's name, so "Storm"
// with no picture gives FOLDER/Storm.bmp.
std::string ListedTheme::PathOf(ThemePart part) const {
    const std::string& file = files[static_cast<int>(part)];
    return Joined(folder.path, file.empty() ? name + "." + std::string(PartExtension(part)) : file);
}

// Parts come in kThemeParts order.
std::vector<ThemePart> ListedTheme::Missing() const {
    std::vector<ThemePart> missing;
    for (const ThemePart part : kThemeParts) {
        if (!Has(part)) missing.push_back(part);
    }
    return missing;
}

ThemeListing ListThemes(const std::vector<ThemeFolder>& folders) {
    ThemeListing listing;
    for (const ThemeFolder& folder : folders) {
        std::map<std::string, FoundTheme> found;
        try {
            // A folder that cannot be read adds its message to `problems`, and the other folders
            // are still listed.
            found = FindThemeFiles(folder.path);
        } catch (const FileError& error) {
            // Windows makes the copy only when a program first writes into it.
            std::error_code missing;
            if (folder.kind == ThemeFolderKind::VirtualStore &&
                !std::filesystem::exists(FsPath(folder.path), missing)) {
                continue;
            }
            listing.problems.push_back(error.what());
            continue;
        }
        for (const auto& [key, theme] : found) {
            // A picture alone (the template, the source bitmaps) is no theme.
            if (theme.files[0].empty() && theme.files[1].empty()) continue;
            listing.themes.push_back(MakeListedTheme(folder, theme));
        }
    }
    // Folder by folder the themes come sorted; stable, so each name keeps the folders' order.
    std::stable_sort(listing.themes.begin(), listing.themes.end(),
                     [](const ListedTheme& a, const ListedTheme& b) {
                         return NameKey(a.name) < NameKey(b.name);
                     });
    return listing;
}

// Any FileError, a missing template included, gives an empty string; an empty picture file then
// equals it and counts as no picture of its own.
std::string TemplateBytes(const std::string& fallback_folder) {
    try {
        return ReadFileBytes(Joined(fallback_folder, kTemplateBitmap), "cannot read template",
                             kMaxPictureRead);
    } catch (const FileError&) {
        return {};
    }
}

ThemeReading ReadListedTheme(const ListedTheme& theme, std::string_view template_bytes) {
    ThemeReading reading;
    const std::string theme_path = theme.PathOf(ThemePart::Theme);
    try {
        if (!theme.Has(ThemePart::Theme)) {
            throw FileError("cannot read theme file", theme_path, "No such file or directory");
        }
        const std::string bytes =
            ReadFileBytes(theme_path, "cannot read theme file", kMaxThemeFileSize + 1);
        const std::span blocks(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        try {
            reading.contents = ReadTheme(blocks);
        } catch (const ThemeFormatError& error) {
            // ThemeFormatError carries no path; rethrowing it as DamagedThemeError adds the theme
            // file's path, so why_not names the file.
            throw DamagedThemeError(theme_path, error.offset(), error.problem());
        }
        // Set only after ReadTheme succeeded; should ExtractTheme throw afterwards, the theme
        // still opens while why_not holds that message.
        reading.opens = true;
        reading.made_by_nimbrel = ExtractTheme(blocks).inputs_exact;
    } catch (const std::exception& error) {
        reading.why_not = error.what();
    }
    // The picture is examined whether or not the theme opened.
    if (theme.Has(ThemePart::Picture)) {
        const std::string picture_path = theme.PathOf(ThemePart::Picture);
        try {
            const std::string bytes =
                ReadFileBytes(picture_path, "cannot read theme picture", kMaxPictureRead);
            // A picture byte for byte equal to the template is not decoded and leaves own_picture
            // as it was.
            if (bytes != template_bytes) {
                QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
                QBuffer buffer(&data);
                QImageReader reader(&buffer, "bmp");
                // Only the BMP header is consulted through canRead and size, not a full decode.
                reading.own_picture = reader.canRead() && reader.size().isValid();
                if (!reading.own_picture)
                    reading.picture_problem = Quoted(picture_path) + " is no picture";
            }
        } catch (const FileError& error) {
            reading.picture_problem = error.what();
        }
    }
    return reading;
}

void LibraryFileOps::Rename(const std::string& from, const std::string& to) const {
    // RenameWithoutReplacing is used, so a file already at `to` stops the rename instead of being
    // overwritten.
    RenameWithoutReplacing(from, to, "cannot rename theme file");
}

std::optional<std::string> LibraryFileOps::MoveToTrash(const std::string& path,
                                                       std::string& reason) const {
    QFile file(QString::fromStdString(path));
    if (!file.moveToTrash()) {
        // On failure nothing is returned and `reason` carries Qt's error text for the message.
        reason = file.errorString().toStdString();
        return std::nullopt;
    }
    // Once moved, the file's name is its path in the trash.
    return file.fileName().toStdString();
}

void LibraryFileOps::RestoreFromTrash(const std::string& in_trash, const std::string& path) const {
    RenameWithoutReplacing(in_trash, path, "cannot restore theme file");
    // The trash's note of the file, which would list it still: on Windows "$I..." beside the
    // "$R..." file, elsewhere the freedesktop trash's info/NAME.trashinfo.
    const std::filesystem::path moved = FsPath(in_trash);
    const std::string name = Utf8Of(moved.filename());
    std::error_code ignored;
    // A Windows trash name "$RAB12.wtb" has its note in "$IAB12.wtb" in the same folder.
    if (name.starts_with("$R")) {
        std::filesystem::remove(moved.parent_path() / FsPath("$I" + name.substr(2)), ignored);
    } else if (moved.parent_path().filename() == "files") {
        std::filesystem::remove(
            moved.parent_path().parent_path() / "info" / FsPath(name + ".trashinfo"), ignored);
    }
}

void LibraryFileOps::Remove(const std::string& path) const {
    std::error_code error;
    // remove returns false without setting `error` when nothing was there; that case is reported
    // as no such file.
    if (!std::filesystem::remove(FsPath(path), error) || error) {
        throw FileError("cannot delete theme file", path,
                        error ? error.message() : "No such file or directory");
    }
}

// Checks in order: empty name, a forbidden character, the exact same name, a readable folder, a
// new spelling of its own name, and a name held by another group; empty means the rename may go
// ahead.
std::string RenameRefusal(const ListedTheme& theme, const std::string& new_name) {
    if (new_name.empty()) return "a theme needs a name";
    // The view has length 4 so that the NUL byte is in the set; "a/b" is refused with "/" shown,
    // and an embedded NUL is shown as "NUL".
    if (const std::size_t bad = new_name.find_first_of(std::string_view("/\\:\0", 4));
        bad != std::string::npos) {
        const std::string shown = new_name[bad] == '\0' ? "NUL" : std::string(1, new_name[bad]);
        return "\"" + new_name + "\" cannot be a theme's name: it holds \"" + shown + "\"";
    }
    // An exact match only, so a change of letter case passes here.
    if (new_name == theme.name) return "the theme is named \"" + new_name + "\" already";
    std::map<std::string, FoundTheme> found;
    try {
        // The folder is read before the case-only test, so an unreadable folder refuses a new
        // spelling as well.
        found = FindThemeFiles(theme.folder.path);
    } catch (const FileError& error) {
        return error.what();
    }
    // A new spelling of its own name takes nothing from another theme.
    if (NameKey(new_name) == NameKey(theme.name)) return {};
    // Any group with the new key counts as taken, even one holding only a picture; every group has
    // at least one file name, so `file` points at one.
    if (const auto taken = found.find(NameKey(new_name)); taken != found.end()) {
        const auto file = std::find_if(taken->second.files.begin(), taken->second.files.end(),
                                       [](const std::string& f) { return !f.empty(); });
        return "\"" + new_name + "\" is taken: " + Quoted(Joined(theme.folder.path, *file)) +
               " exists";
    }
    return {};
}

void RenameTheme(const ListedTheme& theme, const std::string& new_name, const LibraryFileOps& ops) {
    if (const std::string refusal = RenameRefusal(theme, new_name); !refusal.empty()) {
        throw ThemeActionError(refusal + "; nothing was renamed");
    }
    const std::vector<std::string> files = CurrentFiles(theme, "nothing was renamed");
    // A new spelling of the same name goes through a temporary name: a system that ignores
    // letter case may take the direct rename for one to the same name and leave it as it was.
    const bool same_name = NameKey(new_name) == NameKey(theme.name);
    // The process id goes into the temporary name.
    const auto process = static_cast<unsigned long>(QCoreApplication::applicationPid());
    const auto move = [&](const std::string& from, const std::string& to) {
        if (!same_name) return ops.Rename(from, to);
        const std::string temporary = Joined(FolderOf(from), TemporaryFileName(process));
        ops.Rename(from, temporary);
        try {
            ops.Rename(temporary, to);
        } catch (const FileError&) {
            // When the second step fails, the file is put back under its old name before the error
            // goes on.
            ops.Rename(temporary, from);
            throw;
        }
    };
    // The old paths of files already moved, undone in reverse order when a later file fails.
    std::vector<std::string> renamed;
    for (const std::string& file : files) {
        try {
            move(file, RenamedPath(file, new_name));
            renamed.push_back(file);
        } catch (const FileError& error) {
            std::string message = error.what();
            for (auto back = renamed.rbegin(); back != renamed.rend(); ++back) {
                try {
                    // Undoing uses the same `move`, so a case-only rename is undone through a
                    // temporary name too; the first undo that fails ends the undoing, and the
                    // message names both failures.
                    move(RenamedPath(*back, new_name), *back);
                } catch (const FileError& stuck) {
                    throw ThemeActionError(message + "; and " + stuck.what());
                }
            }
            throw ThemeActionError(message + "; nothing was renamed");
        }
    }
}

DeletedTheme DeleteTheme(const ListedTheme& theme, Deletion deletion, const LibraryFileOps& ops) {
    const std::vector<std::string> files = CurrentFiles(theme, "nothing was deleted");
    DeletedTheme deleted{theme.name, theme.folder, {}};
    if (deletion == Deletion::ToTrash) {
        for (const std::string& file : files) {
            std::string reason;
            if (const std::optional<std::string> in_trash = ops.MoveToTrash(file, reason)) {
                deleted.files.emplace_back(file, *in_trash);
                continue;
            }
            const std::string message =
                "the system's trash does not take " + Quoted(file) + ": " + reason;
            // Its own error type only when no file has gone to the trash yet; after that the moved
            // files are brought back through RestoreTheme.
            if (deleted.files.empty()) throw NoTrashError(message + "; nothing was deleted");
            try {
                // RestoreTheme checks every path before moving any, so it may refuse and leave
                // every moved file in the trash.
                RestoreTheme(deleted, ops);
            } catch (const ThemeActionError& stuck) {
                throw ThemeActionError(message + "; and " + stuck.what());
            }
            throw ThemeActionError(message + "; nothing was deleted");
        }
        return deleted;
    }
    // For good: first each file out of the simulator's sight under a temporary name of the
    // program's, which can still be undone; only then are they deleted. (Should the program end in
    // between, the next run sweeps them away as leftovers.)
    const auto process = static_cast<unsigned long>(QCoreApplication::applicationPid());
    // Pairs of own name and temporary name, in the order the files were hidden.
    std::vector<std::pair<std::string, std::string>> hidden;
    for (const std::string& file : files) {
        const std::string temporary = Joined(FolderOf(file), TemporaryFileName(process));
        try {
            ops.Rename(file, temporary);
            hidden.emplace_back(file, temporary);
        } catch (const FileError& error) {
            for (auto back = hidden.rbegin(); back != hidden.rend(); ++back) {
                try {
                    ops.Rename(back->second, back->first);
                } catch (const FileError& stuck) {
                    throw ThemeActionError(std::string(error.what()) + "; and " + stuck.what());
                }
            }
            throw ThemeActionError(std::string(error.what()) + "; nothing was deleted");
        }
    }
    for (auto next = hidden.begin(); next != hidden.end(); ++next) {
        try {
            // Each removal comes only after every file is hidden, so an earlier failure could
            // still be undone completely.
            ops.Remove(next->second);
        } catch (const FileError& error) {
            // What is not deleted yet goes back under its own name.
            std::string message = "cannot delete " + Quoted(next->first) + ": " + error.reason();
            // The failed file and every later one go back under their own names; those removed
            // before it are gone, and every rename that fails is added to the message instead of
            // stopping.
            for (; next != hidden.end(); ++next) {
                try {
                    ops.Rename(next->second, next->first);
                } catch (const FileError& stuck) {
                    message += std::string("; and ") + stuck.what();
                }
            }
            throw ThemeActionError(message);
        }
    }
    // After deleting for good, `files` is left empty, so RestoreTheme has nothing to bring back.
    return deleted;
}

void RestoreTheme(const DeletedTheme& deleted, const LibraryFileOps& ops) {
    // Every path is checked first, so nothing moves when any own path is taken again or any file
    // has left the trash.
    for (const auto& [path, in_trash] : deleted.files) {
        if (PathTaken(path)) {
            throw ThemeActionError(Quoted(path) + " is there again; nothing was restored");
        }
        if (!PathTaken(in_trash)) {
            throw ThemeActionError(Quoted(in_trash) +
                                   " is no longer in the trash; nothing was restored");
        }
    }
    std::vector<std::string> restored;
    for (const auto& [path, in_trash] : deleted.files) {
        try {
            ops.RestoreFromTrash(in_trash, path);
            restored.push_back(path);
        } catch (const FileError& error) {
            std::string message = error.what();
            // Files already restored go back to the trash; any that cannot are named, and their
            // own paths stay taken.
            for (const std::string& back : restored) {
                std::string reason;
                if (!ops.MoveToTrash(back, reason)) {
                    message += "; and " + Quoted(back) + " stays back: " + reason;
                }
            }
            throw ThemeActionError(message + "; the theme stays in the trash");
        }
    }
}

}  // namespace nimbrel
