/*
 * Checks the host file helpers against real files in a fresh scratch folder. Each test builds its
 * files with MakeFile or CreateDirectoryW and then calls a helper. It checks either the result or
 * the thrown FileError: its operation, its path, and a reason equal to SystemMessage of an
 * expected error code. It then checks what the folder holds afterwards through Content, Attributes
 * and Names. A refused or failed write must leave the old file whole and must leave no extra file
 * beside it.
 */
#include "host/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/system_text_win32.h"
#include "scratch_folder.h"
#include "theme/file_error.h"

namespace nimbrel {
namespace {

using test::Attributes;
using test::Content;
using test::MakeFile;
using test::ScratchFolder;

// A read-only file still counts as existing. Hidden and system files, a folder of that name and
// wildcard patterns must all give false, and so must a path through a missing folder, without
// throwing.
TEST(FileExistsTest, OnlyAnOrdinaryFileOfExactlyThatPathCounts) {
    ScratchFolder folder;
    MakeFile(folder.File("plain.wtb"), "x");
    MakeFile(folder.File("readonly.wtb"), "x", FILE_ATTRIBUTE_READONLY);
    MakeFile(folder.File("hidden.wtb"), "x", FILE_ATTRIBUTE_HIDDEN);
    MakeFile(folder.File("system.wtb"), "x", FILE_ATTRIBUTE_SYSTEM);
    MakeFile(folder.File("ab.wtb"), "x");
    MakeFile(folder.File("th\xc3\xa9me \xe2\x80\x93 \xe5\xa4\xa9.wtb"), "x");
    // A folder under a file-like name shows that FileExists tells folders apart from files.
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder.File("folder.wtb")).c_str(), nullptr));

    const struct {
        std::string name;
        bool exists;
    } cases[] = {
        {"plain.wtb", true},
        {"readonly.wtb", true},
        {"th\xc3\xa9me \xe2\x80\x93 \xe5\xa4\xa9.wtb", true},
        {"hidden.wtb", false},
        {"system.wtb", false},
        {"folder.wtb", false},
        // Wildcards are no pattern: "ab.wtb" beside them never counts.
        {"a?.wtb", false},
        {"a*.wtb", false},
        {"*", false},
        {"missing.wtb", false},
        {"no such folder\\plain.wtb", false},
    };
    // SCOPED_TRACE adds the case's name to any failure, so a failing row can be found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(folder.File(c.name)), c.exists);
    }
    // An empty path is expected to name no file.
    EXPECT_FALSE(FileExists(""));
}

TEST(ProgramFolderTest, HoldsTheRunningProgram) {
    // ProgramFolder must have no trailing backslash, so ProgramFile joins it with exactly one
    // separator, and the running program's own file must exist there.
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    EXPECT_EQ(ProgramFile(NIMBREL_TEST_PROGRAM_NAME), folder + "\\" + NIMBREL_TEST_PROGRAM_NAME);
    EXPECT_TRUE(FileExists(ProgramFile(NIMBREL_TEST_PROGRAM_NAME)));
}

// What the theme writing run does at its end: replace the theme FileExists reports, else put
// the finished theme at a free name.
void WriteAsTheRunDoes(const std::string& target, std::string_view bytes) {
    HostThemeFileOps files;
    // The mode comes from FileExists, so a hidden or system file that it does not report is
    // written with Replace::Refused and must be refused, not overwritten.
    files.WriteFile(target, bytes, files.FileExists(target) ? Replace::Allowed : Replace::Refused);
}

// Each case gets its own scratch folder. A read-only file is reported by FileExists, so it is
// written with Replace::Allowed and yields ERROR_ACCESS_DENIED, not ERROR_ALREADY_EXISTS.
TEST(ThemeWriteTest, ReplacesAnOrdinaryThemeAndRefusesOthersKeepingThemWhole) {
    const struct {
        const char* label;
        bool old_theme;
        DWORD old_attributes;
        DWORD refusal;  // 0: the new theme is placed
    } cases[] = {
        {"no theme there", false, 0, 0},
        {"ordinary theme", true, FILE_ATTRIBUTE_NORMAL, 0},
        // FileExists does not see these, so the move must not replace them.
        {"hidden theme", true, FILE_ATTRIBUTE_HIDDEN, ERROR_ALREADY_EXISTS},
        {"system theme", true, FILE_ATTRIBUTE_SYSTEM, ERROR_ALREADY_EXISTS},
        {"read-only theme", true, FILE_ATTRIBUTE_READONLY, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder themes;
        const std::string target = themes.File("storm.wtb");
        // MakeFile sets the attributes after writing, so the old file holds "old" with exactly
        // these flags.
        if (c.old_theme) MakeFile(target, "old", c.old_attributes);

        if (c.refusal == 0) {
            WriteAsTheRunDoes(target, "new theme");
            EXPECT_EQ(Content(target), "new theme");
            EXPECT_EQ(themes.Names(), std::set<std::string>{"storm.wtb"}) << "nothing left beside";
        } else {
            try {
                WriteAsTheRunDoes(target, "new theme");
                // This is reached only if the write returned instead of throwing.
                ADD_FAILURE() << "placed over the old theme";
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), target);
                EXPECT_EQ(error.reason(), SystemMessage(c.refusal));
            }
            EXPECT_EQ(Content(target), "old");
            // Masking with the old flags checks that they survived the refusal, whatever other
            // attributes the system reports.
            EXPECT_EQ(Attributes(target) & c.old_attributes, c.old_attributes);
            EXPECT_EQ(themes.Names(), std::set<std::string>{"storm.wtb"}) << "nothing left beside";
        }
    }
}

TEST(WriteFileReplacingTest, ReplacesWholeAndLeavesNothingBeside) {
    ScratchFolder folder;
    const std::string path = folder.File("storm.wt");
    WriteFileReplacing(path, "first", "cannot write descriptor");
    EXPECT_EQ(Content(path), "first");
    // The earlier content is longer than the next write, so a write that only overwrote the start
    // would leave a tail behind.
    MakeFile(path, "a longer earlier content");
    // The explicit length 9 keeps the embedded NUL inside the string, so the NUL and the CR LF
    // must come back byte for byte.
    WriteFileReplacing(path, std::string("se\0cond\r\n", 9), "cannot write descriptor");
    EXPECT_EQ(Content(path), std::string("se\0cond\r\n", 9));
    EXPECT_EQ(folder.Names(), std::set<std::string>{"storm.wt"});
}

// A read-only file and a folder under the target's name both give ERROR_ACCESS_DENIED, and the
// operation text that was passed in comes back unchanged.
TEST(WriteFileReplacingTest, RefusesReadOnlyFileAndFolderKeepingThemWhole) {
    ScratchFolder folder;
    const std::string read_only = folder.File("storm.wt");
    const std::string directory = folder.File("storm.bmp");
    MakeFile(read_only, "old", FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(directory).c_str(), nullptr));
    for (const std::string& path : {read_only, directory}) {
        SCOPED_TRACE(path);
        try {
            WriteFileReplacing(path, "new", "cannot write descriptor");
            ADD_FAILURE() << "replaced";
        } catch (const FileError& error) {
            EXPECT_EQ(error.operation(), "cannot write descriptor");
            EXPECT_EQ(error.path(), path);
            EXPECT_EQ(error.reason(), SystemMessage(ERROR_ACCESS_DENIED));
        }
    }
    EXPECT_EQ(Content(read_only), "old");
    // The folder must still be a folder after the refused write.
    EXPECT_EQ(Attributes(directory) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"storm.bmp", "storm.wt"}));
}

// A themes folder that is gone: with or without replacing, the failure names the file to be
// written, and nothing is left anywhere.
TEST(WriteNewFileTest, MissingFolderFailsNamingThePathAndLeavesNothing) {
    ScratchFolder folder;
    const std::string path = folder.File("no such folder\\storm.wtb");
    for (const Replace replace : {Replace::Refused, Replace::Allowed}) {
        SCOPED_TRACE(replace == Replace::Allowed);
        try {
            WriteNewFile(path, "new theme", replace, "cannot write theme file");
            ADD_FAILURE() << "wrote into a missing folder";
        } catch (const FileError& error) {
            EXPECT_EQ(error.operation(), "cannot write theme file");
            EXPECT_EQ(error.path(), path);
            EXPECT_EQ(error.reason(), SystemMessage(ERROR_PATH_NOT_FOUND));
        }
        // Nothing may be made, not even the missing folder in the scratch folder above it.
        EXPECT_TRUE(folder.Names().empty()) << "nothing left behind";
    }
}

TEST(ReadFileBytesTest, ReadsEveryByteOrNamesTheMissingFile) {
    ScratchFolder folder;
    // The data is 100000 bytes, far more than one 4096-byte read, and i * 7 modulo 256 reaches all
    // 256 byte values because 7 is odd. The file is read-only, so reading must not need write
    // access.
    std::string bytes(100000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    MakeFile(folder.File("Muster.bmp"), bytes, FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ReadFileBytes(folder.File("Muster.bmp"), "cannot read template"), bytes);

    const std::string missing = folder.File("missing.bmp");
    try {
        ReadFileBytes(missing, "cannot read template");
        ADD_FAILURE() << "read a missing file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "cannot read template");
        EXPECT_EQ(error.path(), missing);
        EXPECT_EQ(error.reason(), SystemMessage(ERROR_FILE_NOT_FOUND));
    }
}

// A NUL would end the path early for the system and so name another, existing file.
TEST(FileSystemTest, PathWithNulNamesNoFile) {
    ScratchFolder folder;
    MakeFile(folder.File("storm.wtb"), "old");
    // The explicit length 14 keeps the NUL and ".bak" inside the std::string.
    const std::string cut = folder.File(std::string("storm.wtb\0.bak", 14));
    EXPECT_FALSE(FileExists(cut));
    EXPECT_THROW(ReadFileBytes(cut, "cannot read"), FileError);
    for (const Replace replace : {Replace::Allowed, Replace::Refused}) {
        EXPECT_THROW(WriteNewFile(cut, "new", replace, "cannot write"), FileError);
    }
    // The existing file that the cut path would reach must still hold "old", and no file with a
    // partial name may appear.
    EXPECT_EQ(Content(folder.File("storm.wtb")), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"storm.wtb"});
}

}  // namespace
}  // namespace nimbrel
