#include "theme_run.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "file_error.h"
#include "format.h"

namespace nimbrel {
namespace {

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The temporary theme file, created or emptied on opening. Every failure throws FileError with
// the system's reason, read from errno right after the failing call.
class TemporaryThemeFile {
  public:
    explicit TemporaryThemeFile(const std::string& path) : path_(path) {
        errno = 0;
        file_.open(PathFromUtf8(path), std::ios::binary | std::ios::out | std::ios::trunc);
        if (!file_.is_open()) Fail();
    }

    void Write(const ByteStream& bytes) {
        errno = 0;
        file_.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
        if (!file_) Fail();
    }

    void Close() {
        errno = 0;
        file_.close();
        if (!file_) Fail();
    }

  private:
    [[noreturn]] void Fail() const {
        const int error = errno;
        throw FileError("cannot write theme file", path_,
                        error != 0 ? std::generic_category().message(error) : "unknown error");
    }

    std::string path_;
    std::ofstream file_;
};

// Builds the blocks in file order into memory and writes the theme in one piece: it is about a
// megabyte, and one large write costs the system less than several smaller ones.
void WriteBlocks(const MapSet& maps, const ThemeSettings& settings, GenerationState& state,
                 RandomSource& random, TemporaryThemeFile& file) {
    ByteStream stream;
    stream.reserve(kMaxThemeFileSize);

    WriteFirstHeader(stream);
    WriteWeatherBlock(stream, BuildWeatherBlock(maps, settings, true, 0, 0, state, random));
    WriteGridHeader(stream);
    DrawWindDirection(state, random);
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            WriteWeatherBlock(stream,
                              BuildWeatherBlock(maps, settings, false, x, y, state, random));
        }
    }
    file.Write(stream);
}

}  // namespace

void WriteThemeFile(const MapSet& maps, const ThemeSettings& settings,
                    const std::string& target_path, const std::string& temporary_path,
                    GenerationState& state, RandomSource& random, ThemeFileOps& files) {
    bool created = false;
    try {
        {
            TemporaryThemeFile file(temporary_path);
            created = true;
            WriteBlocks(maps, settings, state, random, file);
            file.Close();
        }
        const bool replace = files.FileExists(target_path);
        files.PutInPlace(temporary_path, target_path, replace);
    } catch (...) {
        // Only a file this run opened is ours to remove; the target was never touched.
        if (created) {
            std::error_code ignored;
            std::filesystem::remove(PathFromUtf8(temporary_path), ignored);
        }
        throw;
    }
}

}  // namespace nimbrel
