#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <string_view>

namespace nimbrel::test {

// A folder of the test's own in `parent`, by default the system's temporary folder, removed with
// all it holds. Its name starts with `label`.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& parent = "",
                           std::string_view label = "nimbrel-win32");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "\\" + std::string(name); }
    // The names in the folder, to see that nothing was left behind.
    std::set<std::string> Names() const;

  private:
    std::string path_;
};

// Creates or empties the file at `path` with `bytes`, then gives it `attributes`.
void MakeFile(const std::string& path, std::string_view bytes,
              DWORD attributes = FILE_ATTRIBUTE_NORMAL);
std::string Content(const std::string& path);
DWORD Attributes(const std::string& path);

}  // namespace nimbrel::test
