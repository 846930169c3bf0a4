// The user's own folder on Linux, for an install the user cannot write: where it lies, and what it
// holds after a run (links to the source bitmaps, a copy of the template, the user's own files
// kept).

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "host/user_folder.h"
#include "scratch_folder.h"

namespace nimbrel {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// An environment variable set for one test and given back afterwards.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        Set(value);
    }
    ~ScopedVariable() { Set(was_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> was_;
};

TEST(UserFolderTest, IsNimbrelInTheConfigFolderTheXdgRulesName) {
    struct Case {
        const char* what;
        std::optional<std::string> config;
        std::string folder;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", "/srv/config", "/srv/config/nimbrel"},
        {"XDG_CONFIG_HOME unset", std::nullopt, "/home/pilot/.config/nimbrel"},
        {"XDG_CONFIG_HOME empty", "", "/home/pilot/.config/nimbrel"},
        {"XDG_CONFIG_HOME relative, which the rules ignore", "config",
         "/home/pilot/.config/nimbrel"},
    };
    const ScopedVariable home("HOME", "/home/pilot");
    for (const Case& c : cases) {
        const ScopedVariable config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(UserFolder(), c.folder) << c.what;
    }
}

// A program folder closed to the user: run as "nobody" where the test runs as root, who writes
// anywhere. The user's folder has a file of the user's own and a link left dangling.
TEST(UserFolderTest, AClosedProgramFolderGivesTheUsersFolderWithLinksAndTheTemplatesCopy) {
    ScratchFolder scratch;
    const std::string program = scratch.MakeFolder("opt");
    const std::string user = scratch.MakeFolder("config") + "/nimbrel";
    for (const char* name : {"clouds.bmp", "cloudshgt.bmp", "view.bmp", "Muster.bmp"}) {
        WriteBytes(program + "/" + name, std::string("installed ") + name);
    }
    // Installed read-only, as a package may: the user's copy is writable all the same.
    test::MakeReadOnly(program + "/Muster.bmp");
    std::filesystem::create_directories(user);
    WriteBytes(user + "/view.bmp", "the user's own view");
    std::filesystem::create_symlink(program + "/gone.bmp", user + "/cloudshgt.bmp");
    namespace fs = std::filesystem;
    fs::permissions(scratch.path(), fs::perms::all);
    fs::permissions(scratch.path() + "/config", fs::perms::all);
    fs::permissions(user, fs::perms::all);
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);

    // 0 when the user's folder is given, 1 for another folder, 2 for an error.
    const auto run_as_user = [&program, &user] {
        const pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
            try {
                _exit(WritableProgramFolder(program, user) == user ? 0 : 1);
            } catch (const std::exception&) {
                _exit(2);
            }
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    };
    ASSERT_EQ(run_as_user(), 0);

    EXPECT_EQ(fs::read_symlink(user + "/clouds.bmp"), program + "/clouds.bmp");
    EXPECT_EQ(fs::read_symlink(user + "/cloudshgt.bmp"), program + "/cloudshgt.bmp")
        << "a dangling link is made anew";
    EXPECT_FALSE(fs::is_symlink(user + "/view.bmp"));
    EXPECT_EQ(ReadBytes(user + "/view.bmp"), "the user's own view");
    EXPECT_FALSE(fs::is_symlink(user + "/Muster.bmp"));
    EXPECT_EQ(ReadBytes(user + "/Muster.bmp"), "installed Muster.bmp");
    EXPECT_NE(fs::status(user + "/Muster.bmp").permissions() & fs::perms::owner_write,
              fs::perms::none);

    // The copy is the user's from then on: a later run keeps it as the user left it.
    WriteBytes(user + "/Muster.bmp", "the user's own template");
    ASSERT_EQ(run_as_user(), 0);
    EXPECT_EQ(ReadBytes(user + "/Muster.bmp"), "the user's own template");
}

TEST(UserFolderTest, AWritableProgramFolderIsTheFolderItself) {
    ScratchFolder scratch;
    const std::string program = scratch.MakeFolder("portable");
    EXPECT_EQ(WritableProgramFolder(program, scratch.File("user")), program);
    EXPECT_FALSE(std::filesystem::exists(scratch.File("user")));
}

}  // namespace
}  // namespace nimbrel

#endif
