#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nimbrel {

// Text files are written in Windows-1252, what the simulator reads on Western systems.
// A character outside it becomes "?", as the Windows conversion does; invalid UTF-8 as well.
std::string Utf8ToWindows1252(std::string_view utf8);
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-16 code units (as Wine's registry files spell them) as UTF-8; an unpaired surrogate becomes
// "?".
std::string Utf16ToUtf8(std::u16string_view units);

// A text file's lines as they are read: a line runs up to the next CR or LF, an LF directly behind
// a CR belongs to that CR, and the last line may also end at the end of the file. Files written
// on Windows end their lines with CR LF, those edited elsewhere with LF (or CR): all read alike.
class LineReader {
  public:
    explicit LineReader(std::string_view bytes) : rest_(bytes) {}

    // The next line; nothing when the file has ended.
    std::optional<std::string_view> Next() {
        if (rest_.empty()) return std::nullopt;
        const std::size_t end = rest_.find_first_of("\r\n");
        if (end == std::string_view::npos) return std::exchange(rest_, {});
        const std::string_view line = rest_.substr(0, end);
        const bool crlf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
        rest_.remove_prefix(end + (crlf ? 2 : 1));
        return line;
    }

  private:
    std::string_view rest_;
};

}  // namespace nimbrel
