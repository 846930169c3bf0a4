// The one way the program writes a file: exclusive temporary files under names nobody can
// foretell, the no-replace rule, concurrent writers, and the sweep of leftovers.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/file_system.h"
#include "scratch_folder.h"
#include "theme/file_error.h"

#ifdef _WIN32
#include <windows.h>

#include "host/system_text_win32.h"
#else
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace nimbrel {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

unsigned long OwnProcess() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// The number of a process that has ended.
unsigned long EndedProcess() {
#ifdef _WIN32
    return 0xFFFFFFF0ul;  // above every process number Windows hands out
#else
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<unsigned long>(child);
#endif
}

TEST(TemporaryFileWriter, KnowsThisProgramsNamesOnly) {
    struct Case {
        std::string name;
        std::optional<unsigned long> writer;
    };
    const Case cases[] = {
        {".nimbrel-4711-0123456789abcdef.tmp", 4711},
        {".nimbrel-12-3.tmp", 12},    // earlier versions counted
        {".storm.wtb.815.tmp", 815},  // the command-line tool's earlier name
        {".a.b.wtb.815.tmp", 815},
        {".nimbrel-4711-0123456789ABCDEF.tmp", std::nullopt},
        {".nimbrel-4711-.tmp", std::nullopt},
        {".nimbrel--0123.tmp", std::nullopt},
        {".nimbrel-0-0123.tmp", std::nullopt},
        {".nimbrel-4711-0123.tmp.bak", std::nullopt},
        {"nimbrel-4711-0123.tmp", std::nullopt},
        {".storm.wtb.x815.tmp", std::nullopt},
        {".wtb.815.tmp", std::nullopt},
        {"storm.wtb.815.tmp", std::nullopt},
        {"wtemp.bgl", std::nullopt},
        {"storm.wtb", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TemporaryFileWriter(c.name), c.writer) << c.name;

    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) {
        const std::string name = TemporaryFileName(4711);
        EXPECT_EQ(name.size(), std::string(".nimbrel-4711-0123456789abcdef.tmp").size()) << name;
        EXPECT_EQ(TemporaryFileWriter(name), 4711ul) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 100u) << "names are drawn, not counted";
}

TEST(WriteNewFile, WithoutReplaceLeavesAnExistingFileWhole) {
    ScratchFolder folder;
    const std::string path = folder.File("storm.wtb");
    WriteNewFile(path, "first", Replace::Refused, "cannot write theme file");
    EXPECT_EQ(ReadBytes(path), "first");
    try {
        WriteNewFile(path, "second", Replace::Refused, "cannot write theme file");
        ADD_FAILURE() << "an existing file was replaced";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "cannot put file in place");
        EXPECT_EQ(error.path(), path);
    }
    EXPECT_EQ(ReadBytes(path), "first");
    EXPECT_EQ(folder.Names(), Names{"storm.wtb"});
}

// Many writers at once, to one name and to names of their own: each file is one writer's whole
// content, and nothing is left beside.
TEST(WriteNewFile, ConcurrentWritersNeverMixTheirBytes) {
    ScratchFolder folder;
    constexpr int kWriters = 4;
    constexpr int kRounds = 20;
    const auto content = [](int writer) {
        return std::string(300000, static_cast<char>('a' + writer));
    };
    std::vector<std::thread> threads;
    for (int writer = 0; writer < kWriters; ++writer) {
        threads.emplace_back([&, writer] {
            for (int round = 0; round < kRounds; ++round) {
                WriteNewFile(folder.File("shared.wt"), content(writer), Replace::Allowed,
                             "cannot write");
                WriteNewFile(folder.File("own" + std::to_string(writer) + ".wt"), content(writer),
                             Replace::Allowed, "cannot write");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    const std::string shared = ReadBytes(folder.File("shared.wt"));
    bool whole = false;
    for (int writer = 0; writer < kWriters; ++writer) {
        whole = whole || shared == content(writer);
        EXPECT_EQ(ReadBytes(folder.File("own" + std::to_string(writer) + ".wt")), content(writer));
    }
    EXPECT_TRUE(whole) << "the shared file holds a mix";
    EXPECT_EQ(folder.Names(), (Names{"own0.wt", "own1.wt", "own2.wt", "own3.wt", "shared.wt"}));
}

// The first write into a folder removes what ended runs left there, and nothing else.
TEST(RemoveLeftovers, TakesOnlyFilesOfEndedRuns) {
    ScratchFolder folder;
    const unsigned long ended = EndedProcess();
    const std::string ended_name = TemporaryFileName(ended);
    const std::string own_name = TemporaryFileName(OwnProcess());
    const std::string old_tool_name = ".storm.wtb." + std::to_string(ended) + ".tmp";
    const std::string old_host_name = ".nimbrel-" + std::to_string(ended) + "-3.tmp";
    for (const std::string& name :
         {ended_name, own_name, old_tool_name, old_host_name, std::string("wtemp.bgl"),
          std::string(".storm.wtb.tmp"), std::string("storm.wtb")}) {
        WriteBytes(folder.File(name), "left");
    }
    const std::string ended_folder = TemporaryFileName(ended);
    folder.MakeFolder(ended_folder);
#ifndef _WIN32
    // A link named like a leftover is not this program's file, whatever it points to.
    const std::string ended_link = TemporaryFileName(ended);
    ASSERT_EQ(symlink("storm.wtb", folder.File(ended_link).c_str()), 0);
#endif

    WriteFileReplacing(folder.File("storm.wt"), "descriptor", "cannot write theme descriptor");

    Names expected = {own_name,    "wtemp.bgl",  ".storm.wtb.tmp",
                      "storm.wtb", ended_folder, "storm.wt"};
#ifndef _WIN32
    expected.push_back(ended_link);
#endif
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected);
    EXPECT_EQ(ReadBytes(folder.File("storm.wtb")), "left");
}

#ifdef _WIN32
// A temporary file is held without sharing while it is written: nobody opens, renames or deletes
// it, and the sweep passes over a file its writer still holds.
TEST(RemoveLeftovers, PassesOverAFileStillHeldOpen) {
    ScratchFolder folder;
    const std::string held = TemporaryFileName(EndedProcess());
    const std::wstring wide = WideFromUtf8(folder.File(held));
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteFileReplacing(folder.File("storm.wt"), "descriptor", "cannot write theme descriptor");
    EXPECT_EQ(folder.Names(), (Names{held, "storm.wt"}));
    CloseHandle(file);
}
#else
TEST(RemoveLeftovers, KeepsRunningWritersFilesForADayAndSecondNamesAlways) {
    ScratchFolder folder;
    // The process that started this test is running: its file stays, unless it is days old.
    const std::string running = ".nimbrel-" + std::to_string(getppid()) + "-1.tmp";
    WriteBytes(folder.File(running), "in progress");
    const std::string aged = ".nimbrel-" + std::to_string(getppid()) + "-2.tmp";
    WriteBytes(folder.File(aged), "forgotten");
    const timeval two_days_ago[2] = {{time(nullptr) - 2 * 86400, 0},
                                     {time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(utimes(folder.File(aged).c_str(), two_days_ago), 0);
    // A second name for a file (a hard link) is not a leftover of this program either.
    const std::string linked = TemporaryFileName(EndedProcess());
    WriteBytes(folder.File("kept"), "kept");
    ASSERT_EQ(link(folder.File("kept").c_str(), folder.File(linked).c_str()), 0);

    WriteFileReplacing(folder.File("storm.wt"), "descriptor", "cannot write theme descriptor");
    Names expected = {running, linked, "kept", "storm.wt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected);
}

// Root may remove anything: the sweep takes only its own user's files, so a leftover of an ended
// run that belongs to another user stays, however old.
TEST(RemoveLeftovers, AsRootLeavesAnotherUsersLeftoverAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    ScratchFolder folder;
    const std::string others = TemporaryFileName(EndedProcess());
    WriteBytes(folder.File(others), "another user's");
    ASSERT_EQ(chown(folder.File(others).c_str(), 65534, 65534), 0);
    const timeval two_days_ago[2] = {{time(nullptr) - 2 * 86400, 0},
                                     {time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(utimes(folder.File(others).c_str(), two_days_ago), 0);
    const std::string own = TemporaryFileName(EndedProcess());
    WriteBytes(folder.File(own), "root's own");

    WriteFileReplacing(folder.File("storm.wt"), "descriptor", "cannot write theme descriptor");
    Names expected = {others, "storm.wt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected);
    EXPECT_EQ(ReadBytes(folder.File(others)), "another user's");
}

TEST(WriteNewFile, KeepsTheModeOfEachReplacedFile) {
    ScratchFolder folder;
    for (const mode_t mode : {0600u, 0640u, 0664u, 0755u}) {
        const std::string path = folder.File("storm.wtb");
        WriteBytes(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        WriteNewFile(path, "new", Replace::Allowed, "cannot write theme file");
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(ReadBytes(path), "new");
    }
}
#endif

}  // namespace
}  // namespace nimbrel
