#include "host/theme_location.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "host/file_system.h"
#include "host/registry.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

constexpr char kSimulatorKey[] = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";
constexpr char kSimulatorValue[] = "exe Path";

// The registry's folder text as a folder on this machine, followed by the themes folder; empty
// when the text names no folder here.
std::string ThemesFolder(const std::string& simulator_folder) {
#ifdef _WIN32
    return simulator_folder + "\\Weather\\Themes\\";
#else
    // The folder the program fell back to on an earlier press is a path of this machine already.
    const std::string folder = simulator_folder.starts_with('/')
                                   ? simulator_folder
                                   : WindowsPathToHost(WinePrefix(), simulator_folder);
    return folder.empty() ? std::string() : folder + "/Weather/Themes/";
#endif
}

}  // namespace

void CheckThemesFolder(const std::string& target, const std::string& program_folder) {
    const auto path = [](const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).lexically_normal();
    };
    const std::filesystem::path folder = path(target).parent_path();
    if (folder == path(program_folder) || folder == path(program_folder + "/")) return;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return;
    const std::u8string shown = folder.u8string();
    throw FileError("cannot write the theme into the simulator's themes folder",
                    std::string(shown.begin(), shown.end()),
                    error ? error.message() : "No such file or directory");
}

std::string SimulatorLookupWarning() {
#ifdef _WIN32
    return {};
#else
    // A folder that is there but holds no registry: most likely the wrong folder. (A path to
    // nowhere is how scripts and tests say "no Wine here" and passes silently.)
    const char* prefix = std::getenv("WINEPREFIX");
    std::error_code error;
    if (prefix == nullptr || *prefix == '\0' || !std::filesystem::is_directory(prefix, error) ||
        FileExists(std::string(prefix) + "/system.reg")) {
        return {};
    }
    return "WINEPREFIX \"" + std::string(prefix) +
           "\" is not a Wine prefix (it has no system.reg); themes go to the program folder";
#endif
}

std::string ResolveThemeTarget(const std::string& theme_name, std::string& simulator_folder,
                               const std::string& program_folder) {
    RegistryValue value = simulator_folder;
    const bool found =
        ReadRegistryValue(RegistryRoot::LocalMachine, kSimulatorKey, kSimulatorValue, value);
    std::string folder;
    if (found) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            simulator_folder = std::to_string(*number);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            simulator_folder = *text;
        }
        // Trimming first drops the spaces behind the reader's NUL, so the cut at the NUL then
        // leaves exactly the stored string.
        const std::size_t first = simulator_folder.find_first_not_of(' ');
        const std::size_t last = simulator_folder.find_last_not_of(' ');
        simulator_folder = first == std::string::npos
                               ? std::string()
                               : simulator_folder.substr(first, last - first + 1);
        simulator_folder = simulator_folder.substr(0, simulator_folder.find('\0'));
        folder = ThemesFolder(simulator_folder);
    } else {
        simulator_folder = program_folder;
    }
    // Without the simulator, or with a folder this machine cannot reach, themes go beside the
    // program.
    if (folder.empty()) folder = program_folder + std::string(kPathSeparator);
    return folder + theme_name + ".wtb";
}

ThemePlace PrepareThemePlace(const std::string& theme_name, std::string& simulator_folder,
                             const std::string& program_folder,
                             const std::function<void(const std::string&)>& warn) {
    if (const std::string warning = SimulatorLookupWarning(); !warning.empty()) warn(warning);
    const std::string target = ResolveThemeTarget(theme_name, simulator_folder, program_folder);
    CheckThemesFolder(target, program_folder);
    return PlaceTheme(target);
}

}  // namespace nimbrel
