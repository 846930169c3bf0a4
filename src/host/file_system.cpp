#include "host/file_system.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

#include "theme/text.h"

namespace nimbrel {

namespace {

constexpr std::string_view kTemporaryStem = ".nimbrel-";
constexpr std::string_view kTemporaryEnd = ".tmp";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The whole of `digits` as a process number; nothing unless it is all decimal digits.
std::optional<unsigned long> ProcessNumber(std::string_view digits) {
    const std::optional<unsigned long> number = ParseWholeNumber<unsigned long>(digits);
    if (number == 0ul) return std::nullopt;
    return number;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    // Taken apart as UTF-8, whatever the system's own code page.
    const std::filesystem::path folder =
        std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path();
    if (folder.empty()) return ".";
    const std::u8string text = folder.u8string();
    return std::string(text.begin(), text.end());
}

std::string ProgramFile(std::string_view name) {
    std::string path = ProgramFolder();
    path += kPathSeparator;
    path += name;
    return path;
}

std::string TemporaryFileName(unsigned long process_id) {
    // The system's random device: a name that another user could foretell could be prepared.
    static std::random_device device;
    const std::uint64_t random = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    constexpr char kDigits[] = "0123456789abcdef";
    std::string name(kTemporaryStem);
    name += std::to_string(process_id);
    name += '-';
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(random >> shift) & 0xF];
    name += kTemporaryEnd;
    return name;
}

std::optional<unsigned long> TemporaryFileWriter(std::string_view name) {
    if (!name.ends_with(kTemporaryEnd)) return std::nullopt;
    name.remove_suffix(kTemporaryEnd.size());
    if (name.starts_with(kTemporaryStem)) {
        // .nimbrel-PID-RANDOM.tmp, and .nimbrel-PID-N.tmp of earlier versions.
        name.remove_prefix(kTemporaryStem.size());
        const std::size_t dash = name.find('-');
        if (dash == std::string_view::npos || dash + 1 == name.size()) return std::nullopt;
        for (const char c : name.substr(dash + 1)) {
            if (!IsHexDigit(c)) return std::nullopt;
        }
        return ProcessNumber(name.substr(0, dash));
    }
    // .NAME.wtb.PID.tmp, the command-line tool's temporary theme of earlier versions.
    constexpr std::string_view kThemeEnd = ".wtb.";
    const std::size_t theme_end = name.rfind(kThemeEnd);
    if (!name.starts_with('.') || theme_end == std::string_view::npos || theme_end < 2) {
        return std::nullopt;
    }
    return ProcessNumber(name.substr(theme_end + kThemeEnd.size()));
}

void RemoveLeftovers(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    SweepLeftovers(folder);
}

}  // namespace nimbrel
