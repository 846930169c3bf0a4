#include "host/companion_files.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/file_system.h"
#include "host/text_codec.h"
#include "theme/file_error.h"
#include "theme/text.h"

namespace nimbrel {

namespace {

// Cuts `count` characters off the end of `path` and appends `ending`.
std::string ReplaceEnd(const std::string& path, std::size_t count, std::string_view ending) {
    std::string result = path.substr(0, path.size() - std::min(count, path.size()));
    result += ending;
    return result;
}

// Whether two paths built the same way name one file. Windows compares file names without regard
// to case, so there a theme named "muster" in the program folder has the template as thumbnail.
bool SamePath(std::string_view a, std::string_view b) {
#ifdef _WIN32
    return SameLetters(a, b);
#else
    return a == b;
#endif
}

}  // namespace

void WriteCompanionFiles(const std::string& target_path, const std::string& program_folder,
                         const std::string& title, const std::string& description,
                         const ThumbnailDrawer& draw_thumbnail) {
    const std::string descriptor_path = ReplaceEnd(target_path, 3, "wt");
    const std::string descriptor = "[Main]\r\nTitle = \"" + title + "\"\r\nDescription = \"" +
                                   description + "\"\r\nVersion = 9.00\r\n";
    WriteFileReplacing(descriptor_path, Utf8ToWindows1252(descriptor),
                       "cannot write theme descriptor");

    const std::string thumbnail_path = ReplaceEnd(descriptor_path, 2, "bmp");
    std::string template_path = program_folder;
    template_path += kPathSeparator;
    template_path += kTemplateBitmap;

    // The template carries the time of the run, whenever its times can be set.
    const LocalDateTime creation = LocalNow();
    const LocalDateTime last_access = LocalNow();
    const LocalDateTime last_write = LocalNow();
    SetFileTimes(template_path, creation, last_access, last_write);

    std::string picture = ReadFileBytes(template_path, "cannot read thumbnail template");
    // A theme named after the template has the template itself as thumbnail: it stays as it is,
    // so that every later theme still finds it.
    if (SamePath(thumbnail_path, template_path) || SameFile(thumbnail_path, template_path)) return;
    if (draw_thumbnail) {
        const std::string theme_bytes = ReadFileBytes(target_path, "cannot read theme file");
        ThemeContents theme;
        try {
            theme = ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(theme_bytes.data()),
                                        theme_bytes.size()));
        } catch (const ThemeFormatError& error) {
            throw FileError("cannot read theme file", target_path, error.what());
        }
        picture = draw_thumbnail(theme, template_path, picture);
    }
    WriteFileReplacing(thumbnail_path, picture, "cannot write thumbnail");
}

}  // namespace nimbrel
