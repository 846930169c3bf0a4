// The registry of a Wine prefix, which the POSIX build reads in place of the Windows registry.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/registry.h"
#include "scratch_folder.h"

namespace nimbrel {
namespace {

using namespace std::string_literals;
using test::ScratchFolder;
using test::WriteBytes;

// The key as the reader is asked for it, with single backslashes; in the file each backslash of a
// section name is doubled.
constexpr char kKey[] = "Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";
// Header of a Wine registry file; a file that begins otherwise is not read, as
// NothingWithoutARegistryFile shows.
const std::string kHeader = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";

// The simulator's key in both views, each with its own folder.
const std::string kBothViews = R"(
[Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0] 1700000000
#time=1d9f0c1e2a3b4c5
"exe Path"="C:\\Plain"

[Software\\Wow6432Node\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0] 1700000000
#time=1d9f0c1e2a3b4c5
"exe Path"="D:\\Wow"
)";

// The 32-bit view's key of a 64-bit prefix holding `values`.
std::string Wow(const std::string& values) {
    // Builds a 32-bit view's section with the timestamp and #time lines, then the given value
    // lines.
    return "\n[Software\\\\Wow6432Node\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0]"
           " 1700000000\n#time=1d9f0c1e2a3b4c5\n" +
           values + "\n";
}

// A text as the Windows reader leaves it: the string, its NUL and the one spare space.
RegistryValue Text(const std::string& stored) {
    // The "s literal makes a std::string, so the NUL is kept; a plain character literal would end
    // the text at it.
    return stored + "\0 "s;
}

class WineRegistryTest : public testing::Test {
  protected:
    ScratchFolder folder_;
    // Members are initialised in declaration order, so folder_ exists before its path is taken;
    // each test gets its own prefix.
    const std::string prefix_ = folder_.path();
};

TEST_F(WineRegistryTest, ReadsValuesAsTheWindowsReaderLeavesThem) {
    // Put into the output before each read; cases expecting kPrevious need a true return with the
    // output left as it was.
    const RegistryValue kPrevious = "previous"s;
    struct Case {
        const char* what;
        std::string arch;
        std::string body;
        std::optional<RegistryValue> value;  // nothing: not found
        // The default-value case passes "" to read the value written as "@".
        std::string name = "exe Path";
    };
    // "#arch=win64" reads the Wow6432Node view, "#arch=win32" the plain key, and no arch line the
    // Wow6432Node view if present, else the plain key. Worked numbers: hex(4):0a,01 reads
    // little-endian as 0x010a = 266, dword:ffffffff is -1 as a signed 32-bit value, and hex(1)
    // bytes are UTF-16LE pairs ending in a zero pair. The last case needs the exact key: a subkey
    // or "9.01" does not match.
    const Case cases[] = {
        {"64-bit prefix: 32-bit view", "#arch=win64", kBothViews, Text("D:\\Wow")},
        {"32-bit prefix", "#arch=win32", kBothViews, Text("C:\\Plain")},
        {"no arch line, but a 32-bit view", "", kBothViews, Text("D:\\Wow")},
        {"no arch line, no 32-bit view", "",
         "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0]\n"
         "\"exe Path\"=\"C:\\\\FS9\"\n",
         Text("C:\\FS9")},
        {"escapes", "#arch=win64", Wow(R"("exe Path"="a\\b\"c\x00e9\xe9z\101\t\xd83d\xde00\q")"),
         Text("a\\b\"c\u00e9\u00e9zA\t\U0001F600q")},
        {"trailing backslash", "#arch=win64", Wow(R"("exe Path"="D:\\FS9\\")"), Text("D:\\FS9\\")},
        {"NUL inside", "#arch=win64", Wow(R"("exe Path"="D:\\FS9\0old")"), Text("D:\\FS9\0old"s)},
        {"empty string", "#arch=win64", Wow(R"("exe Path"="")"), Text("")},
        {"str: form", "#arch=win64", Wow(R"("exe Path"=str:"E:\\FS")"), Text("E:\\FS")},
        {"string as hex(1)", "#arch=win64", Wow(R"("exe Path"=hex(1):44,00,3a,00,00,00)"),
         Text("D:")},
        {"dword", "#arch=win64", Wow(R"("exe Path"=dword:0000000a)"), std::int32_t{10}},
        {"negative dword", "#arch=win64", Wow(R"("exe Path"=dword:ffffffff)"), std::int32_t{-1}},
        {"short dword as hex(4)", "#arch=win64", Wow(R"("exe Path"=hex(4):0a,01)"),
         std::int32_t{266}},
        {"long dword as hex(4)", "#arch=win64", Wow(R"("exe Path"=hex(4):01,00,00,00,00)"),
         std::nullopt},
        {"expandable string", "#arch=win64", Wow(R"("exe Path"=str(2):"%ProgramFiles%\\FS9")"),
         kPrevious},
        {"string as hex(1) over lines", "#arch=win64",
         Wow("\"exe Path\"=hex(1):44,00,3a,00,5c,00,\\\n  46,00,53,00,\\\n  39,00,00,00"),
         Text("D:\\FS9")},
        {"after a value over lines", "#arch=win64",
         Wow("\"Other\"=hex(7):41,00,42,00,00,00,43,00,44,00,00,00,00,00,45,00,46,00,\\\n"
             "  47,00,00,00,00,00\n\"exe Path\"=\"D:\\\\FS9\""),
         Text("D:\\FS9")},
        {"unreadable value", "#arch=win64", Wow(R"("exe Path"="D:\\FS9)"), kPrevious},
        {"names in another case", "#arch=win64",
         "[software\\\\WOW6432NODE\\\\microsoft\\\\MICROSOFT GAMES\\\\flight simulator\\\\9.0]\n"
         "\"EXE PATH\"=\"D:\\\\Case\"\n",
         Text("D:\\Case")},
        {"default value", "#arch=win64", Wow(R"(@="D:\\Default")"), Text("D:\\Default"), ""},
        {"missing value", "#arch=win64", Wow(R"("Other"="D:\\FS9")"), std::nullopt},
        {"missing key", "#arch=win64",
         "[Software\\\\Wow6432Node\\\\Microsoft\\\\Microsoft Games\\\\Flight "
         "Simulator\\\\9.0\\\\Sub]"
         "\n\"exe Path\"=\"D:\\\\Sub\"\n"
         "[Software\\\\Wow6432Node\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.01]\n"
         "\"exe Path\"=\"D:\\\\Other\"\n",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewrites system.reg for each case: header, arch line (possibly empty), then the
        // sections.
        WriteBytes(prefix_ + "/system.reg", kHeader + c.arch + "\n" + c.body);
        RegistryValue value = kPrevious;
        // The return must say whether a value is expected, and a failed read leaves the output at
        // kPrevious.
        EXPECT_EQ(ReadWineRegistryValue(prefix_, kKey, c.name, value), c.value.has_value());
        EXPECT_EQ(value, c.value.value_or(kPrevious));
    }
}

TEST_F(WineRegistryTest, NothingWithoutARegistryFile) {
    RegistryValue value = "previous"s;
    EXPECT_FALSE(ReadWineRegistryValue(prefix_, kKey, "exe Path", value));
    // A file without the Wine header still fails the read and leaves the value untouched.
    WriteBytes(prefix_ + "/system.reg", "REGEDIT4\n" + kBothViews);
    EXPECT_FALSE(ReadWineRegistryValue(prefix_, kKey, "exe Path", value));
    EXPECT_EQ(value, RegistryValue("previous"s));
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // Copied into a string, since the pointer getenv returns may not survive the setenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value unsets the variable instead of setting it.
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // Restores the saved value, or unsets the variable if it had none.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(WineRegistryTest, ThePrefixComesFromTheEnvironment) {
    {
        // Inside this block WINEPREFIX unset or empty both fall back to HOME + "/.wine"; the
        // guards unwind in reverse order, so WINEPREFIX is restored by the guard that saved its
        // original value last.
        ScopedEnvironment home("HOME", "/home/pilot");
        ScopedEnvironment prefix("WINEPREFIX", nullptr);
        EXPECT_EQ(WinePrefix(), "/home/pilot/.wine");
        ScopedEnvironment empty_prefix("WINEPREFIX", "");
        EXPECT_EQ(WinePrefix(), "/home/pilot/.wine");
    }
    // Points WINEPREFIX at the scratch folder until the test ends.
    ScopedEnvironment prefix("WINEPREFIX", prefix_.c_str());
    EXPECT_EQ(WinePrefix(), prefix_);

    WriteBytes(prefix_ + "/system.reg", kHeader + "#arch=win64\n" + kBothViews);
    WriteBytes(prefix_ + "/user.reg",
               kHeader + "#arch=win64\n[Software\\\\Nimbrel] 1700000000\n\"Folder\"=\"U:\\\\x\"\n");
    RegistryValue value;
    // LocalMachine reads system.reg; its win64 arch selects the 32-bit view, hence "D:\Wow".
    EXPECT_TRUE(ReadRegistryValue(RegistryRoot::LocalMachine, kKey, "exe Path", value));
    EXPECT_EQ(value, Text("D:\\Wow"));
    // CurrentUser reads user.reg instead.
    EXPECT_TRUE(ReadRegistryValue(RegistryRoot::CurrentUser, "Software\\Nimbrel", "Folder", value));
    EXPECT_EQ(value, Text("U:\\x"));
    // The simulator's key is written only to system.reg, so the user's file has no such value.
    EXPECT_FALSE(ReadRegistryValue(RegistryRoot::CurrentUser, kKey, "exe Path", value));
}

TEST_F(WineRegistryTest, WindowsPathsGoThroughTheDriveLinks) {
    const std::string devices = folder_.MakeFolder("dosdevices");
    const std::string games = folder_.MakeFolder("games");
    std::filesystem::create_directories(prefix_ + "/drive_c/FS9");
    // A relative link, resolved from the dosdevices folder, so c: reaches the prefix's drive_c.
    ASSERT_EQ(symlink("../drive_c", (devices + "/c:").c_str()), 0);
    ASSERT_EQ(symlink(games.c_str(), (devices + "/d:").c_str()), 0);
    // z: links to the host root, so "Z:\opt\fs9" becomes "/opt/fs9".
    ASSERT_EQ(symlink("/", (devices + "/z:").c_str()), 0);

    struct Case {
        std::string windows;
        std::string host;
    };
    // A trailing "\" is kept as "/", and "C:FS9" maps like "C:\FS9"; a drive letter with no link,
    // a UNC path, a path with no drive, an empty text and "12" all give "".
    const Case cases[] = {
        {"C:\\FS9", prefix_ + "/drive_c/FS9"},
        {"c:\\FS9\\", prefix_ + "/drive_c/FS9/"},
        {"C:", prefix_ + "/drive_c"},
        {"C:FS9", prefix_ + "/drive_c/FS9"},
        {"D:\\Flight Sim\\FS9", games + "/Flight Sim/FS9"},
        {"Z:\\opt\\fs9", "/opt/fs9"},
        {"E:\\FS9", ""},
        {"\\\\server\\share\\FS9", ""},
        {"\\FS9", ""},
        {"", ""},
        {"12", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsPathToHost(prefix_, c.windows), c.host) << c.windows;
    // The result passes through the c: link to the real folder made above.
    EXPECT_TRUE(std::filesystem::is_directory(WindowsPathToHost(prefix_, "C:\\FS9")));
}

}  // namespace
}  // namespace nimbrel

#endif
