#pragma once

// A private folder for the fuzz targets whose readers take a path, not bytes.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace nimbrel::fuzz {

class ScratchFolder {
  public:
    ScratchFolder() {
        // Memory-backed where there is one: the file is rewritten for every input. A crash skips
        // the clean-up, so tools/run-fuzzers.sh names a folder of its own that it removes.
        const char* base = std::getenv("NIMBREL_FUZZ_SCRATCH");
        if (base == nullptr) base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/nimbrel-fuzz.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "mkdtemp %s: %s\n", pattern.c_str(), std::strerror(errno));
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const char* name) const { return path_ + "/" + name; }

    // Replaces the file's contents with the input; a harness failure, not a finding, if it can't.
    void Write(const std::string& file, const std::uint8_t* data, std::size_t size) const {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr || (size > 0 && std::fwrite(data, 1, size, out) != size) ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), std::strerror(errno));
            std::abort();
        }
    }

  private:
    std::string path_;
};

}  // namespace nimbrel::fuzz
