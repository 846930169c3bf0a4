#pragma once

// A folder of its own for each test, removed afterwards, and small helpers for the files in it.
// Paths are the program's UTF-8 strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace nimbrel::test {

inline std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write test file " << path;
}

// The file's bytes; "<missing>" when there is no file, "<folder>" for a folder.
inline std::string ReadBytes(const std::string& path) {
    if (std::filesystem::is_directory(FsPath(path))) return "<folder>";
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void MakeReadOnly(const std::string& path) {
    std::filesystem::permissions(FsPath(path),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
}

class ScratchFolder {
  public:
    // A new folder in the system's folder for temporary files.
    ScratchFolder() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        do {
            path_ = base / ("nimbrel-host-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~ScratchFolder() {
        // Read-only files would keep Windows from removing the folder.
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error)) {
            if (!entry.is_symlink()) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, error);
            }
        }
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path() const { return Utf8Path(path_); }

    // `name` inside the folder, joined with the program's separator.
    std::string File(std::string_view name) const {
        return path() + std::string(kPathSeparator) + std::string(name);
    }

    std::string MakeFolder(std::string_view name) const {
        const std::string folder = File(name);
        std::filesystem::create_directories(FsPath(folder));
        return folder;
    }

    // The names in the folder (not below it), sorted.
    std::vector<std::string> Names(std::string_view name = {}) const {
        std::vector<std::string> names;
        const std::string folder = name.empty() ? path() : File(name);
        for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
            names.push_back(Utf8Path(entry.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace nimbrel::test
