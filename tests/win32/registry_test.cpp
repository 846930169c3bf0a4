/*
 * Checks ReadRegistryValue against keys the test creates and deletes itself. The keys go under
 * HKEY_CURRENT_USER, and under HKEY_LOCAL_MACHINE only when the user may write there. ScratchKey
 * makes one key per process in a chosen registry view. RegistryValueTest fills that key with
 * values of several types before each test. Strings must arrive as the reader's buffer (text, NUL
 * and trailing spaces), and a REG_DWORD must arrive as a signed 32-bit number. Other types are
 * found but leave the passed value untouched, and only a missing key or value gives false.
 */
#include "host/registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

namespace nimbrel {
namespace {

using namespace std::string_literals;

// A key of the test's own in one registry view, deleted again with its values.
class ScratchKey {
  public:
    // The creation status is kept, not asserted, so a caller can skip on ERROR_ACCESS_DENIED. The
    // view flag joins KEY_ALL_ACCESS, so the 32-bit and 64-bit views each get their own key.
    ScratchKey(HKEY root, std::string path, REGSAM view)
        : root_(root), path_(std::move(path)), view_(view) {
        status_ = RegCreateKeyExA(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_,
                                  nullptr, &key_, nullptr);
    }
    ~ScratchKey() {
        // Only a key that was created is closed and deleted. The delete passes the same view flag,
        // so it removes the key of that view with its values.
        if (status_ != ERROR_SUCCESS) return;
        RegCloseKey(key_);
        RegDeleteKeyExA(root_, path_.c_str(), view_, 0);
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    LSTATUS status() const { return status_; }

    void Set(const char* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }
    void SetText(const char* name, DWORD type, const std::string& text) {
        // The size counts the terminating NUL, so an empty text still writes one byte.
        Set(name, type, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    void SetWideText(const wchar_t* name, const std::wstring& text) {
        // The size is in bytes: the characters plus the NUL, times the size of wchar_t.
        ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

  private:
    HKEY root_;
    std::string path_;
    REGSAM view_;
    HKEY key_ = nullptr;
    LSTATUS status_;
};

std::string OwnKeyPath() {
    // The process id keeps test runs that overlap from sharing one key.
    return "Software\\Nimbrel win32 test " + std::to_string(GetCurrentProcessId());
}

// The reader hands a string value over as the buffer it read into: the stored text, its NUL,
// and spaces (at least one) behind it.
void ExpectReaderText(const RegistryValue& value, const std::string& stored) {
    ASSERT_TRUE(std::holds_alternative<std::string>(value));
    const std::string& text = std::get<std::string>(value);
    // The buffer must hold at least the stored size plus the NUL plus one space, which is two
    // characters for the empty value.
    ASSERT_GE(text.size(), stored.size() + 2);
    EXPECT_EQ(text.substr(0, stored.size() + 1), stored + '\0');
    // find_first_not_of, starting after the NUL, gives npos only when nothing but spaces remains.
    EXPECT_EQ(text.find_first_not_of(' ', stored.size() + 1), std::string::npos)
        << "only spaces may follow the NUL";
}

class RegistryValueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(key_.status(), ERROR_SUCCESS);
        key_.SetText("exe Path", REG_SZ, "C:\\Program Files\\Microsoft Games\\FS9\\");
        key_.SetText("empty", REG_SZ, "");
        key_.SetText("padded", REG_SZ, "  D:\\FS9  ");
        key_.SetText("expandable", REG_EXPAND_SZ, "%ProgramFiles%\\FS9");
        // As a signed 32-bit value this bit pattern is -5, which the reader must return.
        const DWORD minus_five = 0xFFFFFFFBu;
        key_.Set("number", REG_DWORD, &minus_five, sizeof minus_five);
        const BYTE bytes[] = {1, 2, 3};
        key_.Set("binary", REG_BINARY, bytes, sizeof bytes);
    }

    const std::string path_ = OwnKeyPath();
    ScratchKey key_{HKEY_CURRENT_USER, path_, KEY_WOW64_32KEY};
};

TEST_F(RegistryValueTest, StringsArriveWithTheirNulAndTrailingSpaces) {
    for (const auto& [name, stored] :
         {std::pair{"exe Path"s, "C:\\Program Files\\Microsoft Games\\FS9\\"s},
          std::pair{"empty"s, ""s}, std::pair{"padded"s, "  D:\\FS9  "s}}) {
        SCOPED_TRACE(name);
        // Starting from another string shows that the read replaces the value instead of adding to
        // it.
        RegistryValue value = "earlier"s;
        ASSERT_TRUE(ReadRegistryValue(RegistryRoot::CurrentUser, path_, name, value));
        ExpectReaderText(value, stored);
    }
}

TEST_F(RegistryValueTest, DwordArrivesAsSignedNumber) {
    RegistryValue value;
    ASSERT_TRUE(ReadRegistryValue(RegistryRoot::CurrentUser, path_, "number", value));
    EXPECT_EQ(value, RegistryValue(std::int32_t{-5}));
}

// REG_EXPAND_SZ and REG_BINARY are found, yet they must leave "earlier" as it was; only an absent
// key or value returns false.
TEST_F(RegistryValueTest, OtherTypesAndMissingEntriesLeaveTheValue) {
    struct Case {
        std::string key_path;
        std::string name;
        bool found;
    };
    const Case cases[] = {
        {path_, "expandable", true},
        {path_, "binary", true},
        {path_, "no such value", false},
        {path_ + "\\no such key", "exe Path", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key_path + " / " + c.name);
        RegistryValue value = "earlier"s;
        EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, c.key_path, c.name, value), c.found);
        EXPECT_EQ(value, RegistryValue("earlier"s));
    }
}

TEST_F(RegistryValueTest, TextInTheAnsiCodePageArrivesAsUtf8) {
    // A folder name with a letter the ANSI code page holds, written in UTF-16.
    const std::wstring folder = L"C:\\Spiele\\Flugsimulator \u00e9t\u00e9";
    // WC_NO_BEST_FIT_CHARS together with the lossy flag detects a code page that would put another
    // character in place of é, and the test is skipped then.
    BOOL lossy = FALSE;
    char ansi[64];
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder.c_str(), -1, ansi, sizeof ansi,
                            nullptr, &lossy) == 0 ||
        lossy) {
        GTEST_SKIP() << "the ANSI code page has no \u00e9";
    }
    key_.SetWideText(L"accented", folder);
    RegistryValue value;
    ASSERT_TRUE(ReadRegistryValue(RegistryRoot::CurrentUser, path_, "accented", value));
    // The expected text is the same name in UTF-8, with each accented letter as two bytes.
    ExpectReaderText(value, "C:\\Spiele\\Flugsimulator \xc3\xa9t\xc3\xa9");
}

TEST(RegistryViewTest, LocalMachineIsReadInTheViewOfA32BitProgram) {
    const std::string path = OwnKeyPath();
    ScratchKey view32(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY);
    ScratchKey view64(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY);
    // Lacking rights for either key skips the test, and any other failure fails the asserts below.
    if (view32.status() == ERROR_ACCESS_DENIED || view64.status() == ERROR_ACCESS_DENIED) {
        GTEST_SKIP() << "writing HKEY_LOCAL_MACHINE needs an administrator";
    }
    ASSERT_EQ(view32.status(), ERROR_SUCCESS);
    ASSERT_EQ(view64.status(), ERROR_SUCCESS);
    // Different texts in the two views show which one the reader took, and it must be the 32-bit
    // one.
    view32.SetText("exe Path", REG_SZ, "D:\\FS9 32");
    view64.SetText("exe Path", REG_SZ, "D:\\FS9 64");

    RegistryValue value;
    ASSERT_TRUE(ReadRegistryValue(RegistryRoot::LocalMachine, path, "exe Path", value));
    ExpectReaderText(value, "D:\\FS9 32");
}

}  // namespace
}  // namespace nimbrel
