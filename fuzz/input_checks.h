#pragma once

// What the readers of outside input must make of any bytes at all. The fuzz targets abort on a
// problem these checks name; the robustness tests run the same checks over every seed and every
// input that ever crashed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "host/registry.h"
#include "host/settings_file.h"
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
    if (const auto message = LoadSettings(path, loaded)) {
        if (message->find(path) == std::string::npos)
            return "a message without the file: " + *message;
        return {};
    }
    SaveSettings(copy, loaded);
    ThemeSettings reloaded;
    if (const auto message = LoadSettings(copy, reloaded)) return "the saved copy: " + *message;
    if (!(reloaded == loaded)) return "the saved copy loads other settings";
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
