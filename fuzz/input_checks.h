#pragma once

// What the readers of outside input must make of any bytes at all. The fuzz targets abort on a
// problem these checks name; the robustness tests run the same checks over every seed and every
// input that ever crashed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/registry.h"
#include "host/settings_file.h"
#include "host/theme_opening.h"
#include "theme/theme_reader.h"

namespace nimbrel::fuzz {

// The theme reader returns a whole grid or throws ThemeFormatError at an offset within the input
// (the end of it included). Empty when so, else what went wrong.
inline std::string CheckThemeReader(std::span<const std::uint8_t> bytes) {
    try {
        const ThemeContents theme = ReadTheme(bytes);
        if (theme.cells.size() != static_cast<std::size_t>(kCellBlockCount)) {
            return "a theme read with " + std::to_string(theme.cells.size()) + " cells";
        }
    } catch (const ThemeFormatError& error) {
        if (error.offset() > bytes.size()) {
            return "an error at offset " + std::to_string(error.offset()) + " of " +
                   std::to_string(bytes.size()) + " bytes: " + error.what();
        }
    }
    return {};
}

// The settings file at `path` loads, or names itself in its message. What loads without a message
// comes back unchanged when saved to `copy` and loaded again.
inline std::string CheckSettingsFile(const std::string& path, const std::string& copy) {
    ThemeSettings loaded;
    Thumbnail thumbnail = Thumbnail::Template;
    if (const auto message = LoadSettings(path, loaded, &thumbnail)) {
        if (message->find(path) == std::string::npos)
            return "a message without the file: " + *message;
        return {};
    }
    SaveSettings(copy, loaded, thumbnail);
    ThemeSettings reloaded;
    Thumbnail thumbnail_reloaded = Thumbnail::Template;
    if (const auto message = LoadSettings(copy, reloaded, &thumbnail_reloaded))
        return "the saved copy: " + *message;
    if (!(reloaded == loaded)) return "the saved copy loads other settings";
    if (thumbnail_reloaded != thumbnail) return "the saved copy loads another thumbnail";
    return {};
}

// An input of the extraction's fuzz target: the descriptor's bytes, a zero byte, then the theme's
// bytes. Without a zero byte the whole input is the theme, with no descriptor beside it.
struct ExtractionInput {
    std::optional<std::string_view> descriptor;
    std::string_view theme;
};

inline ExtractionInput SplitExtractionInput(std::string_view input) {
    const std::size_t zero = input.find('\0');
    if (zero == std::string_view::npos) return {std::nullopt, input};
    return {input.substr(0, zero), input.substr(zero + 1)};
}

// The seed the extraction tries: that of make_theme_seed's theme, so that its search runs through.
inline constexpr std::uint64_t kExtractionSeed = 2004;

// The theme at `theme_path` (of `size` bytes, its descriptor beside it or not) opens for editing
// as maps of greys and settings that the controls can hold, with texts that stay one line each in
// nb.ini; or it is reported as damaged at an offset within it, naming the file.
inline std::string CheckThemeExtraction(const std::string& theme_path, std::size_t size) {
    try {
        const ExtractedTheme theme = ExtractThemeFile(theme_path, kExtractionSeed);
        if (!(ClampToControls(theme.settings) == theme.settings)) {
            return "a slider beyond its control's range";
        }
        ThemeSettings settings = theme.settings;
        for (const std::int16_t* box : Checks(settings)) {
            if (*box != 0 && *box != 1) return "a check box neither clear nor checked";
        }
        for (const std::string* text :
             {&settings.file_name, &settings.title, &settings.description}) {
            if (text->find_first_of("\r\n") != std::string::npos) return "a text of two lines";
        }
        for (const WeatherMap* map :
             {&theme.maps.clouds, &theme.maps.cloud_height, &theme.maps.visibility}) {
            for (int y = 0; y < WeatherMap::kSize; ++y) {
                for (int x = 0; x < WeatherMap::kSize; ++x) {
                    if (map->At(x, y) != (map->At(x, y) & 0xFFu) * 0x010101u) {
                        return "a map colour that is no grey";
                    }
                }
            }
        }
        if (theme.remade_exactly && !theme.inputs_exact) return "remade from inexact inputs";
    } catch (const DamagedThemeError& error) {
        if (error.path() != theme_path)
            return std::string("an error naming another file: ") + error.what();
        if (error.offset() > size) {
            return "an error at offset " + std::to_string(error.offset()) + " of " +
                   std::to_string(size) + " bytes: " + error.what();
        }
    }
    return {};
}

// The simulator's key and value, as the theme location asks for them.
inline constexpr const char* kSimulatorKey =
    "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";
inline constexpr const char* kSimulatorValue = "exe Path";

// Looks the simulator up in the prefix's system.reg and turns a text found into a host path.
inline std::string CheckRegistryFile(const std::string& prefix) {
    RegistryValue value;
    if (!ReadWineRegistryValue(prefix, kSimulatorKey, kSimulatorValue, value)) {
        if (!std::holds_alternative<std::monostate>(value)) return "false, but a value was set";
        return {};
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // A text is left as the Windows reader leaves its buffer: a space always stands behind it.
        if (text->empty() || text->back() != ' ') return "a text without its trailing space";
        (void)WindowsPathToHost(prefix, *text);
    }
    return {};
}

}  // namespace nimbrel::fuzz
