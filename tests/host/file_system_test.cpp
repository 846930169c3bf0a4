/*
 * Tests the host file functions against real files, each test in a fresh ScratchFolder that is
 * removed afterwards. Every failure must come as a FileError that carries the caller's or a fixed
 * operation text, the path, and the system's reason. The write tests snapshot the target's bytes
 * and the folder listing before each call. After a failure both must be unchanged, and after a
 * success only the target may exist, so no temporary file may be left beside it. Cases that need
 * symlinks, hard links or POSIX modes are compiled only off Windows.
 */
#include "host/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "theme/file_error.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nimbrel {
namespace {

using test::FsPath;
using test::MakeReadOnly;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;

// The reason a failure gives: the system's words for the POSIX error; on Windows, whose words
// differ, only that there is one.
void ExpectReason(const FileError& error, int posix_error) {
#ifdef _WIN32
    (void)posix_error;
    EXPECT_FALSE(error.reason().empty());
#else
    // Comparing with strerror's exact text means the reason must be the system's own words for
    // that errno, not a paraphrase.
    EXPECT_EQ(error.reason(), std::strerror(posix_error));
#endif
}

// Appends a NUL and "x", so the string is two bytes longer than the path a C call would see at the
// NUL; a function that passed c_str() would silently act on the real file, and the tests expect
// refusal instead.
std::string WithNul(const std::string& path) {
    return path + std::string(1, '\0') + "x";
}

TEST(ProgramFolder, HoldsTheRunningProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The folder is given without a trailing separator.
    EXPECT_NE(folder.back(), kPathSeparator.front());
    EXPECT_TRUE(FileExists(ProgramFile(NIMBREL_TEST_PROGRAM_NAME)));
}

TEST(FileExists, OnlyAnOrdinaryFileAtExactlyThatPath) {
    ScratchFolder folder;
    WriteBytes(folder.File("ab.wtb"), "theme");
    folder.MakeFolder("folder.wtb");
    struct Case {
        std::string path;
        bool exists;
    };
    // The '*' and '?' names must be taken literally, since "a*.wtb" would match ab.wtb as a
    // pattern; also covered are a path through an absent folder, the empty path and a path cut
    // short by a NUL.
    std::vector<Case> cases = {
        {folder.File("ab.wtb"), true},
        {folder.File("folder.wtb"), false},
        {folder.File("a*.wtb"), false},
        {folder.File("a?.wtb"), false},
        {folder.File("missing") + std::string(kPathSeparator) + "ab.wtb", false},
        {"", false},
        {WithNul(folder.File("ab.wtb")), false},
    };
#ifndef _WIN32
    // Relative targets resolve in the links' own folder; a link to the file counts as existing,
    // while a link to a folder or to nothing does not.
    ASSERT_EQ(symlink("ab.wtb", folder.File("link.wtb").c_str()), 0);
    ASSERT_EQ(symlink("folder.wtb", folder.File("folder-link.wtb").c_str()), 0);
    ASSERT_EQ(symlink("gone.wtb", folder.File("dangling.wtb").c_str()), 0);
    cases.push_back({folder.File("link.wtb"), true});
    cases.push_back({folder.File("folder-link.wtb"), false});
    cases.push_back({folder.File("dangling.wtb"), false});
#endif
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

// What stands at the target path before a file is put there.
enum class At { kNothing, kOldFile, kReadOnlyFile, kFolder, kDanglingLink, kNoFolder };

void Prepare(const std::string& target, At at) {
    switch (at) {
        case At::kOldFile:
            // The old bytes are longer than the new eight, so a write that failed to truncate
            // would leave a visible tail after "new\0text".
            WriteBytes(target, "old theme, longer than the new one");
            break;
        case At::kReadOnlyFile:
            WriteBytes(target, "old theme, longer than the new one");
            MakeReadOnly(target);
            break;
        case At::kFolder:
            std::filesystem::create_directory(FsPath(target));
            break;
        case At::kDanglingLink:
#ifndef _WIN32
            // A failed ASSERT here returns only from Prepare, not from the calling test.
            ASSERT_EQ(symlink("gone.wtb", target.c_str()), 0);
#endif
            break;
        case At::kNothing:
        case At::kNoFolder:
            break;
    }
}

// For every kind of file at the path, with and without replacing: the new file arrives whole,
// or the failure names the path and the system's reason and nothing there changes.
TEST(WriteNewFile, ReplacesOrRefusesWholeOrNotAtAll) {
    // Failures while writing carry the caller's operation text, passed as `write`; a failure to
    // put the file at its name carries the fixed text in `place`.
    const std::string write = "cannot write descriptor";
    const std::string place = "cannot put file in place";
    struct Case {
        const char* what;
        Replace replace;
        At at;
        int error;              // 0: written
        std::string operation;  // the failure's
    };
    // With replacing allowed, a read-only file or a folder still refuses the write; with it
    // refused, anything at the name, even a dangling link, fails at the placing step with EEXIST,
    // while a missing folder fails earlier, at writing.
    const std::vector<Case> cases = {
        {"new file", Replace::Allowed, At::kNothing, 0, ""},
        {"over an old file", Replace::Allowed, At::kOldFile, 0, ""},
        {"over a read-only file", Replace::Allowed, At::kReadOnlyFile, EACCES, write},
        {"over a folder", Replace::Allowed, At::kFolder, EISDIR, write},
        {"into a missing folder", Replace::Allowed, At::kNoFolder, ENOENT, write},
        {"new file, no replacing", Replace::Refused, At::kNothing, 0, ""},
        {"old file, no replacing", Replace::Refused, At::kOldFile, EEXIST, place},
        {"read-only file, no replacing", Replace::Refused, At::kReadOnlyFile, EEXIST, place},
        {"folder, no replacing", Replace::Refused, At::kFolder, EEXIST, place},
        {"missing folder, no replacing", Replace::Refused, At::kNoFolder, ENOENT, write},
#ifndef _WIN32
        {"dangling link, no replacing", Replace::Refused, At::kDanglingLink, EEXIST, place},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        // For kNoFolder the "missing" subfolder is never created, so the target's parent does not
        // exist.
        const std::string path = c.at == At::kNoFolder
                                     ? folder.File("missing") + std::string(kPathSeparator) + "a.wt"
                                     : folder.File("a.wt");
        Prepare(path, c.at);
        // ReadBytes gives "<missing>" or "<folder>" for those cases, so this comparison also
        // covers paths holding no file.
        const std::string before = ReadBytes(path);
        const Names names_before = folder.Names();
        try {
            // Eight explicit bytes with a NUL at index 3, so a write that stopped at the NUL would
            // fail the comparison below.
            WriteNewFile(path, std::string("new\0text", 8), c.replace, write);
            EXPECT_EQ(c.error, 0) << "no error";
            EXPECT_EQ(ReadBytes(path), std::string("new\0text", 8));
            // Only the target is listed: no temporary file stays behind after success.
            EXPECT_EQ(folder.Names(), Names{"a.wt"});
        } catch (const FileError& error) {
            EXPECT_NE(c.error, 0) << error.what();
            EXPECT_EQ(error.operation(), c.operation);
            EXPECT_EQ(error.path(), path);
            ExpectReason(error, c.error);
            EXPECT_EQ(ReadBytes(path), before);
            EXPECT_EQ(folder.Names(), names_before);
        }
    }
}

TEST(WriteNewFile, RefusesAPathWithANul) {
    ScratchFolder folder;
    WriteBytes(folder.File("a.wt"), "old");
    for (const Replace replace : {Replace::Allowed, Replace::Refused}) {
        SCOPED_TRACE(replace == Replace::Allowed);
        // Both with and without replacing, the NUL path is refused and the existing a.wt keeps
        // "old".
        EXPECT_THROW(WriteNewFile(WithNul(folder.File("a.wt")), "new", replace, "cannot write"),
                     FileError);
        EXPECT_EQ(ReadBytes(folder.File("a.wt")), "old");
        EXPECT_EQ(folder.Names(), Names{"a.wt"});
    }
}

#ifndef _WIN32
TEST(WriteFileReplacing, KeepsPermissionsAndLinks) {
    ScratchFolder folder;
    const std::string file = folder.File("nb.ini");
    WriteBytes(file, "old");
    // 0640 differs from the usual creation mode, so keeping it shows the mode was carried over.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(symlink("nb.ini", folder.File("link.ini").c_str()), 0);

    // Writing through the link must replace the linked file's content while the link stays a link.
    WriteFileReplacing(folder.File("link.ini"), "new", "cannot write settings file");

    EXPECT_EQ(ReadBytes(file), "new");
    struct stat link_status, file_status;
    ASSERT_EQ(lstat(folder.File("link.ini").c_str(), &link_status), 0);
    EXPECT_TRUE(S_ISLNK(link_status.st_mode));
    ASSERT_EQ(stat(file.c_str(), &file_status), 0);
    EXPECT_EQ(file_status.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Names(), (Names{"link.ini", "nb.ini"}));
}
#endif

TEST(ReadFileBytes, ReadsAllOrNamesTheFile) {
    ScratchFolder folder;
    // 200000 bytes exceed the first piece read, and the NUL at 7 shows reading is not cut short at
    // a zero byte.
    std::string content(200000, 'x');
    content[7] = '\0';
    WriteBytes(folder.File("big.bmp"), content);
    EXPECT_EQ(ReadFileBytes(folder.File("big.bmp"), "cannot read"), content);
    // A limit beyond the first piece read, and one at the file's size.
    EXPECT_EQ(ReadFileBytes(folder.File("big.bmp"), "cannot read", 70001),
              content.substr(0, 70001));
    // A limit equal to the file's size returns the whole file.
    EXPECT_EQ(ReadFileBytes(folder.File("big.bmp"), "cannot read", 200000), content);

    struct Case {
        std::string path;
        int error;
    };
    // A missing file gives ENOENT; a folder gives EISDIR.
    const Case cases[] = {
        {folder.File("missing.bmp"), ENOENT},
        {folder.MakeFolder("folder.bmp"), EISDIR},
    };
    for (const Case& c : cases) {
        try {
            ReadFileBytes(c.path, "cannot read thumbnail template");
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const FileError& error) {
            EXPECT_EQ(error.operation(), "cannot read thumbnail template");
            EXPECT_EQ(error.path(), c.path);
            ExpectReason(error, c.error);
        }
    }
}

TEST(RenameWithoutReplacing, RenamesButNeverOverAFile) {
    ScratchFolder folder;
    WriteBytes(folder.File("a.wt"), "a");
    WriteBytes(folder.File("b.wt"), "b");
    RenameWithoutReplacing(folder.File("a.wt"), folder.File("c.wt"), "cannot rename");
    EXPECT_EQ(folder.Names(), (Names{"b.wt", "c.wt"}));
    EXPECT_EQ(ReadBytes(folder.File("c.wt")), "a");
    try {
        // The target exists, so this must fail; the error names the source path c.wt, not the
        // target.
        RenameWithoutReplacing(folder.File("c.wt"), folder.File("b.wt"), "cannot rename");
        ADD_FAILURE() << "renamed over a file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.operation(), "cannot rename");
        EXPECT_EQ(error.path(), folder.File("c.wt"));
    }
    EXPECT_EQ(ReadBytes(folder.File("b.wt")), "b");
    EXPECT_EQ(ReadBytes(folder.File("c.wt")), "a");
    // A missing source also fails, and no d.wt appears.
    EXPECT_THROW(RenameWithoutReplacing(folder.File("gone.wt"), folder.File("d.wt"), "x"),
                 FileError);
    EXPECT_EQ(folder.Names(), (Names{"b.wt", "c.wt"}));
}

}  // namespace
}  // namespace nimbrel
