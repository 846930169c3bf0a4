#pragma once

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

// The folder that holds the running program's executable, without a trailing separator.
std::string ProgramFolder();

// The program folder, the separator and `name`, joined as they are.
std::string ProgramFile(std::string_view name);

// Flushes the closed file `temporary` to disk and puts it at `target`.
// With `replace`, a file at target is replaced atomically (rename over it; across volumes, a copy
// into the target's folder under a temporary name, flushed, then renamed over it): target holds
// the whole old file or the whole new one at every moment. Without `replace`, an existing file at
// target (even one FileExists does not see) makes it fail and nothing is replaced.
// On success `temporary` is gone. Throws FileError naming the path and the system's reason.
void PlaceFile(const std::string& temporary, const std::string& target, bool replace);

// The whole content of the file at `path`. Throws FileError with `operation`, the path and the
// system's reason.
std::string ReadFileBytes(const std::string& path, const std::string& operation);

// Writes `bytes` to `path` through a temporary file beside it, flushed, then put in place, so the
// old file stays whole until the new one is complete. A file there that is read-only is not
// replaced: that fails with the reason "Permission denied". Throws FileError with `operation`.
void WriteFileReplacing(const std::string& path, std::string_view bytes,
                        const std::string& operation);

// The host's operations for the theme writing run.
class HostThemeFileOps final : public ThemeFileOps {
  public:
    bool FileExists(const std::string& path) override { return nimbrel::FileExists(path); }
    void PutInPlace(const std::string& temporary, const std::string& target,
                    bool replace) override {
        PlaceFile(temporary, target, replace);
    }
};

}  // namespace nimbrel
