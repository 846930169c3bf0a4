/*
 * Checks SetFileTimes and LocalNow against the system clock and real files. ReadTimes opens a file
 * and returns its three FILETIMEs. ToLocal turns a UTC FILETIME back into the local date-time that
 * SetFileTimes is given. Comparisons go field by field through the tuples Fields makes. Ticks
 * compares raw values where a time must stay exactly unchanged. The creation time is checked only
 * when not running under Wine.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <tuple>

#include "host/companion_files.h"
#include "host/system_text_win32.h"
#include "scratch_folder.h"

namespace nimbrel {
namespace {

using test::MakeFile;
using test::ScratchFolder;

struct FileTimes {
    FILETIME creation, last_access, last_write;
};

FileTimes ReadTimes(const std::string& path) {
    const HANDLE file =
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // EXPECT_NE records a failure but does not return, so GetFileTime still runs on the handle.
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << SystemMessage(GetLastError());
    FileTimes times{};
    EXPECT_TRUE(GetFileTime(file, &times.creation, &times.last_access, &times.last_write));
    CloseHandle(file);
    return times;
}

// A file time as the local date-time it shows, the inverse of what SetFileTimes is given.
LocalDateTime ToLocal(const FILETIME& utc) {
    FILETIME local;
    SYSTEMTIME system;
    // The time is converted from UTC to local first and then split into calendar fields. The
    // milliseconds are dropped, as LocalDateTime holds whole seconds.
    EXPECT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_TRUE(FileTimeToSystemTime(&local, &system));
    return {system.wYear, system.wMonth, system.wDay, system.wHour, system.wMinute, system.wSecond};
}

// Tuples supply the ordered comparison used by EXPECT_EQ and EXPECT_LE.
auto Fields(const LocalDateTime& t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::uint64_t Ticks(const FILETIME& time) {
    // Joins the two 32-bit halves into one count of 100-nanosecond intervals; for example, high 1
    // and low 2 give 4294967298.
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// Wine keeps no creation time apart from the Unix file's own times.
bool RunsUnderWine() {
    // ntdll exports wine_get_version only under Wine, so a found address identifies it.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The values include a leap day, 29 February 2004, and 23:59:58 on the last day of a year.
constexpr LocalDateTime kCreation{2004, 2, 29, 13, 45, 7};
constexpr LocalDateTime kLastAccess{2010, 7, 4, 0, 0, 59};
constexpr LocalDateTime kLastWrite{2023, 12, 31, 23, 59, 58};

TEST(SetFileTimesTest, SetsEachTimeFromItsLocalDateTime) {
    ScratchFolder folder;
    const std::string path = folder.File("Muster.bmp");
    MakeFile(path, "BM");
    ASSERT_TRUE(SetFileTimes(path, kCreation, kLastAccess, kLastWrite));

    const FileTimes times = ReadTimes(path);
    EXPECT_EQ(Fields(ToLocal(times.last_access)), Fields(kLastAccess));
    EXPECT_EQ(Fields(ToLocal(times.last_write)), Fields(kLastWrite));
    if (!RunsUnderWine()) {
        EXPECT_EQ(Fields(ToLocal(times.creation)), Fields(kCreation));
    }
}

// SetFileTimes must return false for a read-only file, a missing file, and a file held open
// without sharing, and it must leave the last-write times unchanged.
TEST(SetFileTimesTest, FileThatCannotBeOpenedForWritingKeepsItsTimes) {
    ScratchFolder folder;
    const std::string read_only = folder.File("readonly.bmp");
    const std::string held_open = folder.File("held.bmp");
    MakeFile(read_only, "BM", FILE_ATTRIBUTE_READONLY);
    MakeFile(held_open, "BM");
    const FileTimes read_only_before = ReadTimes(read_only);
    const FileTimes held_open_before = ReadTimes(held_open);

    EXPECT_FALSE(SetFileTimes(read_only, kCreation, kLastAccess, kLastWrite));
    EXPECT_FALSE(SetFileTimes(folder.File("missing.bmp"), kCreation, kLastAccess, kLastWrite));
    // Share mode 0 stops any other handle from opening the file while holder is open.
    const HANDLE holder = CreateFileW(WideFromUtf8(held_open).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SetFileTimes(held_open, kCreation, kLastAccess, kLastWrite));
    CloseHandle(holder);

    // Raw ticks compare exactly, which is finer than the second-level fields.
    EXPECT_EQ(Ticks(ReadTimes(read_only).last_write), Ticks(read_only_before.last_write));
    EXPECT_EQ(Ticks(ReadTimes(held_open).last_write), Ticks(held_open_before.last_write));
}

TEST(LocalNowTest, IsTheLocalClockToTheSecond) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    const LocalDateTime now = LocalNow();
    GetLocalTime(&after);
    const auto Seconds = [](const SYSTEMTIME& t) {
        return std::tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    };
    // LocalNow is read between two readings of the local clock, so its seconds must lie between
    // them, with the tuples compared in order from year to second.
    EXPECT_LE(Seconds(before), Fields(now));
    EXPECT_LE(Fields(now), Seconds(after));
}

}  // namespace
}  // namespace nimbrel
