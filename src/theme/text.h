#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace nimbrel {

// The letter in lower case when it is one of A to Z; every other byte as it is.
constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The same text without regard to the case of A to Z, as Windows compares file and registry
// names; every other byte must match exactly.
constexpr bool SameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The whole of `text` as a whole number of that type; nothing for anything else (an empty text,
// signs where the type has none, spaces, fractions, numbers beyond the type).
template <class Number>
std::optional<Number> ParseWholeNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

}  // namespace nimbrel
