#include "host/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbrel {
namespace {

using namespace std::string_literals;

TEST(Windows1252, EveryByteComesBackUnchanged) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string original(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(original)), original) << "byte " << byte;
    }
}

TEST(Windows1252, MapsBothWays) {
    struct Case {
        std::string utf8;
        std::string windows1252;
    };
    const Case cases[] = {
        {"storm 1", "storm 1"},
        {"Z\u00fcrich \u00e9t\u00e9 \u00ff\u00a0", "Z\xfcrich \xe9t\xe9 \xff\xa0"},
        // The characters the code page keeps in 0x80..0x9F.
        {"\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u017d",
         "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e"},
        {"\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u017e\u0178",
         "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9e\x9f"},
        // The five bytes it leaves open stand for the control characters of the same number.
        {"\u0081\u008d\u008f\u0090\u009d", "\x81\x8d\x8f\x90\x9d"},
        {"a\0b"s, "a\0b"s},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.windows1252) << c.utf8;
        EXPECT_EQ(Windows1252ToUtf8(c.windows1252), c.utf8) << c.utf8;
    }
}

TEST(Windows1252, WhatItCannotHoldBecomesQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string windows1252;
    };
    const Case cases[] = {
        {"\u65e5\u672c", "??"},    // characters outside the code page
        {"\u0100x\u0080", "?x?"},  // near neighbours of mapped ones
        {"\U0001F600!", "?!"},     // four-byte sequence: one character
        {"a\xff"
         "b",
         "a?b"},                       // a byte that never starts a character
        {"a\xc3", "a?"},               // cut off at the end
        {"\xe2\x82x", "?x"},           // one mark for one broken piece
        {"\xc0\xaf", "??"},            // overlong form
        {"\xed\xa0\x80", "???"},       // a surrogate written as UTF-8
        {"\xf4\x90\x80\x80", "????"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.windows1252) << testing::PrintToString(c.utf8);
    }
}

TEST(Utf16ToUtf8, JoinsSurrogatePairsAndMarksLoneOnes) {
    struct Case {
        std::u16string units;
        std::string utf8;
    };
    const Case cases[] = {
        {u"D:\\FS9", "D:\\FS9"},
        {u"\u00e9\u20ac", "\u00e9\u20ac"},
        {u"\xd83d\xde00", "\U0001F600"},
        {u"\xd83dx", "?x"},
        {u"\xde00", "?"},
        {u"a\0b"s, "a\0b"s},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(c.units), c.utf8);
}

}  // namespace
}  // namespace nimbrel
