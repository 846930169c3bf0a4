#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

// Text files are written in Windows-1252, what the simulator reads on Western systems.
// A character outside it becomes "?", as the Windows conversion does; invalid UTF-8 as well.
std::string Utf8ToWindows1252(std::string_view utf8);
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-16 code units (as Wine's registry files spell them) as UTF-8; an unpaired surrogate becomes
// "?".
std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace nimbrel
