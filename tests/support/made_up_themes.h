#pragma once

// Themes made up for the tests of the pilot's themes: one as Nimbrel makes it, one another program
// could have made, their descriptors, small pictures, and a trash of the test's own.

#include <QByteArray>
#include <QRgb>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "app/theme_library.h"
#include "bmp_writer.h"
#include "theme/file_error.h"
#include "theme/format.h"
#include "theme/generation.h"
#include "theme/random_source.h"
#include "theme/theme_reader.h"
#include "theme/theme_run.h"

namespace nimbrel::test {

// A theme as Nimbrel makes it: a row of stratus (y = 3) under a clear sky.
inline std::string NimbrelTheme() {
    static const std::string bytes = [] {
        MapSet maps;
        for (int x = 0; x < 64; ++x) maps.clouds.Set(x, 3, 0x1E1E1Eu);
        const ThemeSettings settings;
        SeededRandom random(7);
        GenerationState state = BeginGeneration(settings, random);
        return std::string(BuildTheme(maps, settings, state, random).view());
    }();
    return bytes;
}

// A theme the weather model cannot have made: the global block's visibility is not the first
// cell's.
inline std::string ForeignTheme() {
    const std::string nimbrel = NimbrelTheme();
    ThemeContents theme =
        ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(nimbrel.data()), nimbrel.size()));
    theme.global.visibility = 20938;
    ByteStream stream;
    WriteFirstHeader(stream);
    WriteWeatherBlock(stream, theme.global);
    WriteGridHeader(stream);
    for (const ThemeCell& cell : theme.cells) WriteWeatherBlock(stream, cell.block);
    return std::string(stream.begin(), stream.end());
}

// A descriptor as the simulator reads it; the texts in Windows-1252.
inline std::string Descriptor(const std::string& title_1252, const std::string& description_1252) {
    return "[Main]\r\nTitle = \"" + title_1252 + "\"\r\nDescription = \"" + description_1252 +
           "\"\r\nVersion = 9.00\r\n";
}

// A 4 x 4 BMP of one colour.
inline std::string Picture(QRgb colour) {
    return BmpBytes({4, 4, 24, false, {}}, [&](int, int) { return colour; }).toStdString();
}

// The system's operations for the themes, with the n-th of one kind failing, and a trash that is
// a folder of the test's own; a trash that takes nothing where `no_trash` is set.
class ScriptedOps : public LibraryFileOps {
  public:
    explicit ScriptedOps(std::string trash) : trash_(std::move(trash)) {}

    int fail_rename_at = -1;
    int fail_trash_at = -1;
    int fail_remove_at = -1;
    bool no_trash = false;
    mutable int renames = 0;
    mutable int trashed = 0;
    mutable int removes = 0;

    void Rename(const std::string& from, const std::string& to) const override {
        if (renames++ == fail_rename_at) throw FileError("cannot rename theme file", from, "Busy");
        LibraryFileOps::Rename(from, to);
    }
    std::optional<std::string> MoveToTrash(const std::string& path,
                                           std::string& reason) const override {
        if (no_trash || trashed++ == fail_trash_at) {
            reason = "No trash here";
            return std::nullopt;
        }
        const std::string in_trash = trash_ + "/" + std::to_string(trashed);
        std::filesystem::rename(Fs(path), Fs(in_trash));
        return in_trash;
    }
    void RestoreFromTrash(const std::string& in_trash, const std::string& path) const override {
        LibraryFileOps::Rename(in_trash, path);
    }
    void Remove(const std::string& path) const override {
        if (removes++ == fail_remove_at) throw FileError("cannot delete theme file", path, "Busy");
        LibraryFileOps::Remove(path);
    }

  private:
    static std::filesystem::path Fs(const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    }
    std::string trash_;
};

}  // namespace nimbrel::test
