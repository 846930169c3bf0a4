// File times on POSIX; the Windows build has its own tests of these.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "host/companion_files.h"
#include "scratch_folder.h"

namespace nimbrel {

// Lets gtest print LocalDateTime values in failure messages as year-month-day hour:minute:second;
// it sits in nimbrel so argument-dependent lookup finds it.
void PrintTo(const LocalDateTime& t, std::ostream* out) {
    *out << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
         << t.second;
}

namespace {

using test::MakeReadOnly;
using test::ScratchFolder;
using test::WriteBytes;

LocalDateTime AsLocal(time_t seconds) {
    struct tm local = {};
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1 below.
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

TEST(SetFileTimes, SetsAccessAndWriteTimesAsLocalTimes) {
    ScratchFolder folder;
    const std::string file = folder.File("Muster.bmp");
    WriteBytes(file, "BM");
    const LocalDateTime creation{2001, 2, 3, 4, 5, 6};
    const LocalDateTime access{2004, 1, 31, 23, 59, 58};
    const LocalDateTime write{2005, 7, 15, 12, 30, 45};

    // The creation time is passed, but only the access and write times are checked below.
    ASSERT_TRUE(SetFileTimes(file, creation, access, write));

    struct stat status;
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(AsLocal(status.st_atim.tv_sec), access);
    EXPECT_EQ(AsLocal(status.st_mtim.tv_sec), write);
    // Zero nanoseconds: the write time is set to the whole second, not the second plus leftover
    // fractions.
    EXPECT_EQ(status.st_mtim.tv_nsec, 0);
}

TEST(SetFileTimes, FailsWhereWindowsWouldAndLeavesTheTimes) {
    ScratchFolder folder;
    const std::string read_only = folder.File("read-only.bmp");
    WriteBytes(read_only, "BM");
    MakeReadOnly(read_only);
    const std::string writable = folder.File("writable.bmp");
    WriteBytes(writable, "BM");
    const LocalDateTime time{2005, 7, 15, 12, 30, 45};
    // Month 13 cannot be converted, so the call must fail even on a writable file.
    const LocalDateTime impossible{2005, 13, 15, 12, 30, 45};

    struct Case {
        std::string path;
        LocalDateTime write;
    };
    const Case cases[] = {
        {folder.File("missing.bmp"), time},
        {folder.MakeFolder("folder.bmp"), time},
        {read_only, time},
        {writable, impossible},
    };
    for (const Case& c : cases) {
        struct stat before, after;
        // A missing path has no times to compare afterwards, so only paths that existed are
        // checked.
        const bool existed = stat(c.path.c_str(), &before) == 0;
        EXPECT_FALSE(SetFileTimes(c.path, time, time, c.write)) << c.path;
        if (existed) {
            ASSERT_EQ(stat(c.path.c_str(), &after), 0);
            // A failed call must leave the modification time as it was.
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.path;
        }
    }
}

TEST(LocalNow, IsTheLocalClockToTheSecond) {
    const time_t before = time(nullptr);
    const LocalDateTime now = LocalNow();
    const time_t after = time(nullptr);
    // Either second is accepted, since the clock may tick between the two reads.
    EXPECT_TRUE(now == AsLocal(before) || now == AsLocal(after));
}

}  // namespace
}  // namespace nimbrel

#endif
