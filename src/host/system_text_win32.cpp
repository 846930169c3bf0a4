/*
 * Converts text at the Win32 boundary between the program's UTF-8, the ANSI code page and UTF-16,
 * and turns a system error code into UTF-8 text. Each conversion first asks the system how long
 * the output will be, sizes the string to that, then converts again into it. ANSI text reaches
 * UTF-8 by way of UTF-16.
 */
#include "host/system_text_win32.h"

#include <limits>
#include <stdexcept>

namespace nimbrel {

namespace {

// The conversion functions take an int count, so a size above INT_MAX throws length_error. Passing
// an explicit count also means an embedded NUL is converted rather than ending the text.
int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("text too long for the system");
    }
    return static_cast<int>(size);
}

// Converts bytes in `code_page` to UTF-16; invalid input becomes U+FFFD rather than an error.
std::wstring WideFrom(UINT code_page, std::string_view text) {
    if (text.empty()) return {};
    const int length = CheckedLength(text.size());
    const int wide_length = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), length, wide.data(), wide_length);
    return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
    return WideFrom(CP_UTF8, utf8);
}

std::string Utf8FromAnsi(std::string_view ansi) {
    return Utf8FromWide(WideFrom(CP_ACP, ansi));
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = CheckedLength(wide.size());
    const int utf8_length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(utf8_length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), utf8_length, nullptr,
                        nullptr);
    return utf8;
}

std::string SystemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // With no message for the code, the text falls back to "system error " and the code in
    // decimal.
    if (length == 0 || buffer == nullptr) return "system error " + std::to_string(error);
    std::wstring message(buffer, length);
    // The message is copied out before LocalFree releases the buffer that the system allocated.
    LocalFree(buffer);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return Utf8FromWide(message);
}

}  // namespace nimbrel
