#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/file_system.h"
#include "host/registry.h"
#include "host/text_codec.h"
#include "theme/text.h"

// Wine keeps the registry of a prefix as text files: system.reg for HKEY_LOCAL_MACHINE,
// user.reg for HKEY_CURRENT_USER. After the line "WINE REGISTRY Version 2" and global options
// such as "#arch=win64", a line "[Software\\Wine\\Key] 1700000000" opens a key (the time is
// optional) and lines "name"=data give its values, "@" naming the default value. Names and
// strings escape like C; "\x" with up to four hex digits is one UTF-16 code unit. A hex value
// may go on over further lines while a line ends in "\".

namespace nimbrel {

namespace {

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kString = 1;
constexpr std::uint32_t kNumber = 4;

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Registry names compare without regard to case.
bool StartsWithName(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && SameLetters(text.substr(0, start.size()), start);
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// An escaped name or string from `pos` up to the unescaped `end`, as UTF-8; `pos` moves past
// `end`. Nothing when `end` never comes.
std::optional<std::string> ParseEscaped(std::string_view line, std::size_t& pos, char end) {
    constexpr std::string_view kLetters = "abefnrtv";
    constexpr std::u16string_view kControls = u"\a\b\x1b\f\n\r\t\v";
    std::string text;
    std::u16string units;  // code units waiting to be joined into characters
    const auto take = [&](char c) {
        // Wine writes only ASCII; other bytes are taken as the UTF-8 they would be here.
        if (static_cast<unsigned char>(c) < 0x80) {
            units += static_cast<char16_t>(c);
        } else {
            text += Utf16ToUtf8(std::exchange(units, {}));
            text += c;
        }
    };
    while (pos < line.size() && line[pos] != end) {
        const char c = line[pos++];
        if (c != '\\' || pos == line.size()) {
            take(c);
            continue;
        }
        const char escaped = line[pos++];
        int digits = 0;
        char16_t unit = 0;
        if (const std::size_t letter = kLetters.find(escaped); letter != std::string_view::npos) {
            units += kControls[letter];
        } else if (escaped == 'x') {  // up to four hex digits; "\x" alone is an x
            for (; digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0; ++digits) {
                unit = static_cast<char16_t>(unit * 16 + HexDigit(line[pos++]));
            }
            units += digits == 0 ? u'x' : unit;
        } else if (IsOctalDigit(escaped)) {  // up to three octal digits
            unit = static_cast<char16_t>(escaped - '0');
            for (digits = 1; digits < 3 && pos < line.size() && IsOctalDigit(line[pos]); ++digits) {
                unit = static_cast<char16_t>(unit * 8 + (line[pos++] - '0'));
            }
            units += unit;
        } else {  // "\\", "\"", "\[", "\]" and any other character stand for themselves
            take(escaped);
        }
    }
    if (pos >= line.size()) return std::nullopt;
    ++pos;
    text += Utf16ToUtf8(units);
    return text;
}

// One value as the file holds it: its type and its data in one of the file's three forms.
struct WineValue {
    enum class Form { kString, kDword, kHex };
    Form form = Form::kHex;
    std::uint32_t type = kNone;
    std::string data;          // kString: the text as UTF-8, without the stored NUL; kHex: bytes
    std::uint32_t number = 0;  // kDword
};

// Reads the comma-separated hex bytes of a value, following "\" onto the next lines.
bool ParseHexBytes(std::string_view rest, std::istream& in, std::string& bytes) {
    std::string next_line;
    for (;;) {
        std::size_t pos = 0;
        while (pos < rest.size() && HexDigit(rest[pos]) >= 0) {
            unsigned byte = 0;
            while (pos < rest.size() && HexDigit(rest[pos]) >= 0) {
                byte = byte * 16 + static_cast<unsigned>(HexDigit(rest[pos++]));
                if (byte > 0xFF) return false;
            }
            bytes += static_cast<char>(byte);
            while (pos < rest.size() && IsSpace(rest[pos])) ++pos;
            if (pos < rest.size() && rest[pos] == ',') ++pos;
            while (pos < rest.size() && IsSpace(rest[pos])) ++pos;
        }
        while (pos < rest.size() && IsSpace(rest[pos])) ++pos;
        if (pos == rest.size()) return true;
        if (rest[pos] != '\\' || !std::getline(in, next_line)) return false;
        rest = next_line;
        while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    }
}

std::uint32_t ParseDword(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    std::uint64_t number = 0;
    for (; pos < text.size() && HexDigit(text[pos]) >= 0; ++pos) {
        // More digits than 64 bits hold read as all ones, as the C library's reading does.
        number = number > (UINT64_MAX >> 4) ? UINT64_MAX : number * 16 + HexDigit(text[pos]);
    }
    return static_cast<std::uint32_t>(number);
}

// The data behind "name"=. A value Wine cannot read counts as one of type 0 (REG_NONE), as Wine
// then keeps it.
WineValue ParseData(std::string_view data, std::istream& in) {
    WineValue value;
    const auto string_form = [&](std::size_t tag_length, std::uint32_t type) {
        std::size_t pos = tag_length;
        const std::optional<std::string> text = ParseEscaped(data, pos, '"');
        if (!text) return WineValue{};
        return WineValue{WineValue::Form::kString, type, *text, 0};
    };
    if (data.starts_with("\"")) return string_form(1, kString);
    if (data.starts_with("str:\"")) return string_form(5, kString);
    if (data.starts_with("str(2):\"")) return string_form(8, 2);
    if (data.starts_with("str(7):\"")) return string_form(8, 7);
    if (data.starts_with("dword:")) {
        return WineValue{WineValue::Form::kDword, kNumber, {}, ParseDword(data.substr(6))};
    }

    std::uint32_t type = 3;  // REG_BINARY
    std::size_t pos = 0;
    if (data.starts_with("hex:")) {
        pos = 4;
    } else if (data.starts_with("hex(")) {
        type = 0;
        for (pos = 4; pos < data.size() && HexDigit(data[pos]) >= 0; ++pos) {
            type = type * 16 + static_cast<std::uint32_t>(HexDigit(data[pos]));
        }
        if (data.substr(pos, 2) != "):") return value;
        pos += 2;
    } else {
        return value;
    }
    if (!ParseHexBytes(data.substr(pos), in, value.data)) return WineValue{};
    value.type = type;
    return value;
}

// Bytes of UTF-16 text, low byte first, as UTF-8; an odd last byte is no character.
std::string FromUtf16Bytes(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return Utf16ToUtf8(units);
}

// Gives `value` what a Windows reader of the value leaves there; false when that read fails.
bool Deliver(const WineValue& found, RegistryValue& value) {
    const bool hex = found.form == WineValue::Form::kHex;
    if (found.type == kString) {
        // The reader's buffer: the stored string with its NUL, then the one spare space.
        value = (hex ? FromUtf16Bytes(found.data) : found.data + '\0') + ' ';
    } else if (found.type == kNumber) {
        std::uint32_t number = found.number;
        if (hex) {
            // A four-byte read fails on more bytes and takes fewer as they are.
            if (found.data.size() > 4) return false;
            for (std::size_t i = found.data.size(); i-- > 0;) {
                number = number << 8 | static_cast<unsigned char>(found.data[i]);
            }
        }
        value = static_cast<std::int32_t>(number);
    }
    return true;
}

// The key as a 32-bit program sees it in a 64-bit prefix: HKEY_LOCAL_MACHINE\Software is
// redirected below Software\Wow6432Node, except for the shared Software\Classes.
std::string RedirectedKey(std::string_view key_path) {
    constexpr std::string_view kSoftware = "Software";
    if (!StartsWithName(key_path, kSoftware)) return {};
    std::string_view rest = key_path.substr(kSoftware.size());
    if (!rest.empty() && rest.front() != '\\') return {};
    if (!rest.empty()) rest.remove_prefix(1);
    const std::string_view first = rest.substr(0, rest.find('\\'));
    if (SameLetters(first, "Classes") || SameLetters(first, "Wow6432Node")) return {};
    std::string redirected = "Software\\Wow6432Node";
    if (!rest.empty()) {
        // Appended piece by piece: GCC 12's -O3 warns (-Wrestrict) about a prepended copy.
        redirected += '\\';
        redirected += rest;
    }
    return redirected;
}

// Looks the value up in one registry file, in one pass over its lines. With a redirected key
// the file's "#arch" line picks the view; a file without it is taken as 64-bit when it holds a
// Wow6432Node key.
bool ReadRegistryFile(const std::string& file_path, const std::string& key_path,
                      const std::string& redirected_key, const std::string& value_name,
                      RegistryValue& value) {
    std::ifstream in(file_path, std::ios::binary);
    std::string line;
    const auto next_line = [&] {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    if (!next_line() || line != "WINE REGISTRY Version 2") return false;

    enum class Arch { kUnknown, k32, k64 } arch = Arch::kUnknown;
    enum class Section { kNone, kOther, kPlain, kRedirected } section = Section::kNone;
    bool has_wow_node = false;
    std::optional<WineValue> plain, redirected;

    while (next_line()) {
        std::size_t pos = 0;
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        if (pos == line.size()) continue;
        const std::string_view rest = std::string_view(line).substr(pos);
        if (rest.front() == '[') {
            std::size_t end = 1;
            const std::optional<std::string> key = ParseEscaped(rest, end, ']');
            section = !key                          ? Section::kOther
                      : SameLetters(*key, key_path) ? Section::kPlain
                      : !redirected_key.empty() && SameLetters(*key, redirected_key)
                          ? Section::kRedirected
                          : Section::kOther;
            if (key && StartsWithName(*key, "Software\\Wow6432Node")) has_wow_node = true;
        } else if (rest.starts_with("#arch=") && section == Section::kNone) {
            if (rest == "#arch=win64") arch = Arch::k64;
            if (rest == "#arch=win32") arch = Arch::k32;
        } else if ((rest.front() == '"' || rest.front() == '@') &&
                   (section == Section::kPlain || section == Section::kRedirected)) {
            std::size_t end = 1;
            std::string name;
            if (rest.front() == '"') {
                const std::optional<std::string> quoted = ParseEscaped(rest, end, '"');
                if (!quoted) continue;
                name = *quoted;
            }
            while (end < rest.size() && IsSpace(rest[end])) ++end;
            if (end == rest.size() || rest[end] != '=' || !SameLetters(name, value_name)) continue;
            ++end;
            while (end < rest.size() && IsSpace(rest[end])) ++end;
            // A later line for the same value wins, as when Wine loads the file.
            (section == Section::kPlain ? plain : redirected) = ParseData(rest.substr(end), in);
        }
    }

    const bool use_redirected =
        !redirected_key.empty() && (arch == Arch::k64 || (arch == Arch::kUnknown && has_wow_node));
    const std::optional<WineValue>& found = use_redirected ? redirected : plain;
    return found && Deliver(*found, value);
}

}  // namespace

std::string WinePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix != nullptr && *prefix != '\0') return prefix;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "";
    }
    return std::string(home) + "/.wine";
}

bool ReadWineRegistryValue(const std::string& prefix, const std::string& key_path,
                           const std::string& value_name, RegistryValue& value) {
    return ReadRegistryFile(prefix + "/system.reg", key_path, RedirectedKey(key_path), value_name,
                            value);
}

bool ReadRegistryValue(RegistryRoot root, const std::string& key_path,
                       const std::string& value_name, RegistryValue& value) {
    const std::string prefix = WinePrefix();
    if (root == RegistryRoot::LocalMachine) {
        return ReadWineRegistryValue(prefix, key_path, value_name, value);
    }
    // The current user's Software keys are the same for 32-bit and 64-bit programs.
    return ReadRegistryFile(prefix + "/user.reg", key_path, {}, value_name, value);
}

std::string WindowsPathToHost(const std::string& prefix, const std::string& windows_path) {
    if (windows_path.size() < 2 || windows_path[1] != ':') return {};
    const char letter = LowerAscii(windows_path[0]);
    if (letter < 'a' || letter > 'z') return {};

    // dosdevices/d: is usually a symbolic link to the drive's folder, "../drive_c" for C:.
    const std::string devices = prefix + "/dosdevices";
    const std::string device = devices + "/" + letter + ":";
    struct stat status;
    if (lstat(device.c_str(), &status) != 0) return {};
    std::string root = device;
    if (S_ISLNK(status.st_mode)) {
        std::string target(4096, '\0');
        const ssize_t length = readlink(device.c_str(), target.data(), target.size());
        if (length > 0 && static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            struct stat devices_status;
            if (target.front() == '/') {
                root = target;
            } else if (target.starts_with("../") && lstat(devices.c_str(), &devices_status) == 0 &&
                       !S_ISLNK(devices_status.st_mode)) {
                // Up from a real dosdevices folder is the prefix itself.
                root = FolderOf(devices) + target.substr(2);
            } else {
                root = devices + "/" + target;
            }
        }
    }

    std::string rest = windows_path.substr(2);
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    if (rest.empty()) return root;
    if (!root.empty() && root.back() == '/') root.pop_back();
    if (rest.front() != '/') root += '/';
    return root + rest;
}

}  // namespace nimbrel
