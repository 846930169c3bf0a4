#pragma once

// Opening a theme file for editing again, for the window and the command-line tool alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "theme/theme_extraction.h"

namespace nimbrel {

// A theme file that is not a theme. what() reads as the user sees it, the same as `inspect`
// reports it:
//   /x/storm.wtb: offset 130: expected grid header byte 0x02, found 0x07
class DamagedThemeError : public std::runtime_error {
  public:
    DamagedThemeError(const std::string& path, std::size_t offset, const std::string& problem);

    const std::string& path() const { return path_; }
    std::size_t offset() const { return offset_; }
    const std::string& problem() const { return problem_; }

  private:
    std::string path_;
    std::size_t offset_;
    std::string problem_;
};

// The theme's name: the file name without a trailing ".wtb" (in any letter case), as the
// file-name box holds it: "/x/Storm.WTB" gives "Storm".
std::string ThemeNameOf(const std::string& theme_path);

// The descriptor beside a theme: its path without a trailing ".wtb", then ".wt".
std::string DescriptorPathOf(const std::string& theme_path);

// The title and the description of a descriptor's text (Windows-1252, as the companion files
// write it), as UTF-8: the quoted value of its "Title = " and "Description = " lines. A line
// missing gives an empty text. Never throws, whatever the text.
struct DescriptorTexts {
    std::string title;
    std::string description;
};
DescriptorTexts ReadDescriptorTexts(std::string_view bytes);

// The texts of the descriptor file at `descriptor_path` (read no further than a descriptor's
// largest sensible size). Throws FileError ("cannot read theme descriptor", the path and the
// system's reason).
DescriptorTexts ReadDescriptorFile(const std::string& descriptor_path);

// Opens the theme at `theme_path` (UTF-8) for editing: reads it (at most the largest theme's
// size and one byte more), finds the maps and settings that make it (ExtractTheme: the seed is
// that of the run that made it, when known), and fills in the settings' file_name (ThemeNameOf)
// and, when a descriptor is beside it (DescriptorPathOf), its title and description. Writes
// nothing. Throws FileError ("cannot read theme file" or "cannot read theme descriptor", the path
// and the system's reason) or DamagedThemeError; what() of either is one line for the user.
// This is the one road by which both the window and `nimbrel-cli extract` open a theme.
ExtractedTheme ExtractThemeFile(const std::string& theme_path,
                                std::optional<std::uint64_t> seed = std::nullopt);

}  // namespace nimbrel
