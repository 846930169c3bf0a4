#pragma once

// Text at the Win32 boundary: the program's UTF-8 paths for the W functions, and the system's
// own words for an error code.

// Without it <windows.h> makes min and max macros, which break std::min and std::max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace nimbrel {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// Text in the ANSI code page (what the A functions hand out) as UTF-8.
std::string Utf8FromAnsi(std::string_view ansi);

// The system's message for `error`, e.g. "Access is denied.", without the line end.
std::string SystemMessage(DWORD error);

}  // namespace nimbrel
