/*
 * Opens an existing theme. It reads the theme file, hands its bytes to ExtractTheme, then takes
 * the file-name setting from the path, and the title and description from a ".wt" descriptor
 * beside it when there is one. A format error from the reader becomes a DamagedThemeError carrying
 * the path, offset and problem.
 */
#include "host/theme_opening.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "host/file_system.h"
#include "host/text_codec.h"
#include "theme/file_error.h"
#include "theme/format.h"
#include "theme/text.h"
#include "theme/theme_reader.h"

namespace nimbrel {

namespace {

constexpr std::string_view kThemeEnding = ".wtb";

// A descriptor holds four short lines; a longer file is read no further than this.
constexpr std::size_t kMaxDescriptorSize = 1 << 20;

// Drops a final ".wtb" when SameLetters matches it against the last four characters, so
// "Storm.wtb" gives "Storm"; any other text comes back unchanged.
std::string_view WithoutThemeEnding(std::string_view path) {
    if (path.size() >= kThemeEnding.size() &&
        SameLetters(path.substr(path.size() - kThemeEnding.size()), kThemeEnding)) {
        path.remove_suffix(kThemeEnding.size());
    }
    return path;
}

// Cuts spaces and tabs from both ends, so "  a b\t" gives "a b"; an all-blank text gives an empty
// view.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

DamagedThemeError::DamagedThemeError(const std::string& path, std::size_t offset,
                                     const std::string& problem)
    : std::runtime_error(path + ": " + ThemeFormatError(offset, problem).what()),
      path_(path),
      offset_(offset),
      problem_(problem) {}

// The last path component is taken as UTF-8 through u8string, then loses its ending:
// "/themes/Storm.wtb" gives "Storm".
std::string ThemeNameOf(const std::string& theme_path) {
    const std::u8string name =
        std::filesystem::path(std::u8string(theme_path.begin(), theme_path.end()))
            .filename()
            .u8string();
    return std::string(WithoutThemeEnding(std::string(name.begin(), name.end())));
}

// Swaps the ending for ".wt", so "a/Storm.wtb" gives "a/Storm.wt"; a path without ".wtb" gets
// ".wt" appended.
std::string DescriptorPathOf(const std::string& theme_path) {
    return std::string(WithoutThemeEnding(theme_path)) + ".wt";
}

DescriptorTexts ReadDescriptorTexts(std::string_view bytes) {
    DescriptorTexts texts;
    bool have_title = false;
    bool have_description = false;
    LineReader lines(bytes);
    // Lines without '=' are skipped. Only the first Title and the first Description count, and a
    // key that never appears leaves its text at its default.
    while (const std::optional<std::string_view> line = lines.Next()) {
        const std::size_t equals = line->find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trimmed(line->substr(0, equals));
        std::string_view value = Trimmed(line->substr(equals + 1));
        // The texts are written between double quotes, unescaped: a quote inside stays.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (!have_title && SameLetters(key, "Title")) {
            texts.title = Windows1252ToUtf8(value);
            have_title = true;
        } else if (!have_description && SameLetters(key, "Description")) {
            texts.description = Windows1252ToUtf8(value);
            have_description = true;
        }
    }
    return texts;
}

DescriptorTexts ReadDescriptorFile(const std::string& descriptor_path) {
    return ReadDescriptorTexts(
        ReadFileBytes(descriptor_path, "cannot read theme descriptor", kMaxDescriptorSize));
}

ExtractedTheme ExtractThemeFile(const std::string& theme_path, std::optional<std::uint64_t> seed) {
    // No theme is larger than kMaxThemeFileSize; one byte more shows the reader that a longer file
    // does not end where a theme ends, and a huge file is never read whole.
    const std::string bytes =
        ReadFileBytes(theme_path, "cannot read theme file", kMaxThemeFileSize + 1);
    ExtractedTheme theme;
    try {
        theme = ExtractTheme(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), seed);
    } catch (const ThemeFormatError& error) {
        throw DamagedThemeError(theme_path, error.offset(), error.problem());
    }
    theme.settings.file_name = ThemeNameOf(theme_path);
    const std::string descriptor_path = DescriptorPathOf(theme_path);
    // Without a descriptor, the title and description stay as ExtractTheme left them; a descriptor
    // that exists but fails to read throws from ReadFileBytes.
    if (FileExists(descriptor_path)) {
        const DescriptorTexts texts = ReadDescriptorFile(descriptor_path);
        theme.settings.title = texts.title;
        theme.settings.description = texts.description;
    }
    return theme;
}

}  // namespace nimbrel
