#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "theme/theme_run.h"

namespace nimbrel {

// The separator the program writes between a folder and a file name: "\" on Windows, "/" elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparator = "\\";
#else
inline constexpr std::string_view kPathSeparator = "/";
#endif

// Paths are UTF-8 text everywhere inside the program.

// True when an ordinary file of exactly that path exists: not a directory, not hidden or system
// (Windows), never taken as a pattern. A symbolic link counts by what it points to. False in every
// other case, also when the folder does not exist.
bool FileExists(const std::string& path);

// True when both paths name one existing file, however they are spelled: relative or absolute,
// through links, in another letter case where the file system ignores it. False when either is
// missing or cannot be looked at.
bool SameFile(const std::string& a, const std::string& b);

// The folder part of a file's path: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// The folder that holds the running program's executable, without a trailing separator.
std::string ProgramFolder();

// The program folder, the separator and `name`, joined as they are.
std::string ProgramFile(std::string_view name);

// The whole content of the file at `path`, or its first `limit` bytes when it is longer. Throws
// FileError with `operation`, the path and the system's reason.
std::string ReadFileBytes(const std::string& path, const std::string& operation,
                          std::size_t limit = std::numeric_limits<std::size_t>::max());

// Writes `bytes` as the file at `path`, the one way the program writes a file: into a temporary
// file created exclusively (never through a link, never an existing file) under a name nobody can
// foretell, in the folder of the file finally written, so that no write needs another folder to be
// writable. The temporary file is flushed, given the mode (and where allowed the owner and group)
// of the file it replaces, and renamed onto it in one step; on any failure it is removed and the
// old file stays whole. Replace::Allowed replaces an ordinary file there (a read-only one is
// refused with "Permission denied"); Replace::Refused makes any file there fail the write, in
// the rename itself, and the file stays as it was.
// A symbolic link at `path` is written through, as editors do: the link stays and the file it
// names gets the new content. Before the first write into a folder, the temporary files that
// ended runs left there are removed (RemoveLeftovers). Throws FileError with `operation`, or
// "cannot put file in place" for the last step, the path and the system's reason.
void WriteNewFile(const std::string& path, std::string_view bytes, Replace replace,
                  const std::string& operation);

// WriteNewFile replacing what is there.
inline void WriteFileReplacing(const std::string& path, std::string_view bytes,
                               const std::string& operation) {
    WriteNewFile(path, bytes, Replace::Allowed, operation);
}

// Fails with FileError(`operation`, path, reason) unless `path` names an ordinary file (a link
// counts by what it names). It looks without opening, so a FIFO, socket or device never blocks
// the program: those are refused with the reason "not an ordinary file".
void RequireOrdinaryFile(const std::string& path, const std::string& operation);

#ifdef _WIN32
// True when the system refuses to create a file in `folder` ("Access is denied."): a folder of
// Program Files for a program without administrator rights, for instance. Found by creating an
// empty file there, which is removed at once; a folder that is missing is not refused.
bool CreatingFilesDenied(const std::string& folder);
#endif

// Renames the file (or link) `from` to `to`, never over an existing file: a file at `to` makes it
// fail ("File exists") and both stay as they were. Throws FileError with `operation`, `from` and
// the system's reason.
void RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& operation);

// Makes `folder` and the folders above it that are missing. Throws FileError with `operation`,
// the folder that could not be made and the system's reason.
void MakeFolders(const std::string& folder, const std::string& operation);

// The temporary files of WriteNewFile are named ".nimbrel-PID-RANDOM.tmp": the writer's process
// number, then 16 random hexadecimal digits.
std::string TemporaryFileName(unsigned long process_id);

// The writer's process number when `name` is a temporary file name of this program: the present
// pattern, or those of earlier versions (".nimbrel-PID-N.tmp", and ".NAME.wtb.PID.tmp" of the
// command-line tool). Nothing for every other name.
std::optional<unsigned long> TemporaryFileWriter(std::string_view name);

// Removes from `folder` the temporary files of this program (TemporaryFileWriter) whose writer
// has ended, or that are older than a day: only ordinary files of this user, never a link or
// anything else. Each folder is swept once per run (SweepLeftovers); failures are passed over.
void RemoveLeftovers(const std::string& folder);

// The sweep itself, each time it is called: the platform's own body of RemoveLeftovers.
void SweepLeftovers(const std::string& folder);

// The host's operations for the theme writing run.
class HostThemeFileOps final : public ThemeFileOps {
  public:
    bool FileExists(const std::string& path) override { return nimbrel::FileExists(path); }
    void WriteFile(const std::string& target, std::string_view bytes, Replace replace) override {
        WriteNewFile(target, bytes, replace, "cannot write theme file");
    }
};

}  // namespace nimbrel
