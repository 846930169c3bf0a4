// Faults injected into real `nimbrel-cli generate` runs that replace an earlier theme: a write cut
// off by the file-size limit, writes, flushes and renames failing (strace), targets the file
// system refuses, read-only companion files. After each the run must fail with one line naming
// the file and the reason, every file must hold either its earlier or its complete new contents,
// and nothing may be left beside them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_sandbox.h"
#include "process.h"
#include "syscall_log.h"

namespace nimbrel::robustness {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

enum class Holds { Earlier, New };

// What a fault must leave of the three files.
struct Outcome {
    Holds theme, descriptor, thumbnail;
};
constexpr Outcome kAllEarlier{Holds::Earlier, Holds::Earlier, Holds::Earlier};
constexpr Outcome kNewTheme{Holds::New, Holds::Earlier, Holds::Earlier};
constexpr Outcome kNewThemeAndDescriptor{Holds::New, Holds::New, Holds::Earlier};

const std::vector<std::string> kWriteCalls = {"write",   "writev",          "pwrite64",
                                              "pwritev", "copy_file_range", "sendfile"};
const std::vector<std::string> kFlushCalls = {"fsync", "fdatasync"};
const std::vector<std::string> kPlacingCalls = {"rename", "renameat", "renameat2", "link",
                                                "linkat"};

std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

// The three files of a theme named storm in one folder.
struct ThemeFiles {
    fs::path folder;
    fs::path theme() const { return folder / "storm.wtb"; }
    fs::path descriptor() const { return folder / "storm.wt"; }
    fs::path thumbnail() const { return folder / "storm.bmp"; }
    std::set<std::string> names() const { return {"storm.wtb", "storm.wt", "storm.bmp"}; }
};

struct Contents {
    std::string theme, descriptor, thumbnail;
};

Contents ReadAll(const ThemeFiles& files) {
    return {ReadFile(files.theme()), ReadFile(files.descriptor()), ReadFile(files.thumbnail())};
}

// A themes folder holding an earlier theme, and the files a run with the new seed makes when
// nothing goes wrong.
class ReplacingRun : public ::testing::Test {
  protected:
    static constexpr int kEarlierSeed = 1;
    static constexpr int kNewSeed = 2;

    void SetUp() override {
        fs::create_directory(themes_.folder);
        ASSERT_NO_FATAL_FAILURE(MakeEarlierTheme(themes_));
        earlier_ = ReadAll(themes_);

        ThemeFiles reference{dir_.path() / "reference"};
        fs::create_directory(reference.folder);
        const RunResult fresh = RunCli(NewRun(reference));
        ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
        fresh_ = ReadAll(reference);
        // Each file must tell its two versions apart, or the checks below could not fail.
        ASSERT_TRUE(earlier_.theme != fresh_.theme);
        ASSERT_TRUE(earlier_.descriptor != fresh_.descriptor);
        ASSERT_TRUE(earlier_.thumbnail != fresh_.thumbnail);
    }

    static void MakeEarlierTheme(const ThemeFiles& files) {
        const RunResult earlier = RunCli(GenerateCommand(files.theme(), kEarlierSeed, "Earlier"));
        ASSERT_EQ(earlier.exit_code, 0) << earlier.err;
        // Every thumbnail is the same template picture; other bytes show whether it was replaced.
        WriteFile(files.thumbnail(), "an earlier thumbnail");
    }

    static std::vector<std::string> NewRun(const ThemeFiles& files) {
        return GenerateCommand(files.theme(), kNewSeed, "New");
    }

    // The failed run's report and what it left in the themes folder.
    void ExpectFailure(const RunResult& result, const std::string& names,
                       const std::string& reason) const {
        EXPECT_EQ(result.signal, 0) << "ended by a signal";
        EXPECT_EQ(result.exit_code, 1) << result.err;
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_THAT(result.err, HasSubstr(names));
        EXPECT_THAT(result.err, HasSubstr(reason));
    }

    void ExpectFiles(const Outcome& outcome) const {
        const Contents now = ReadAll(themes_);
        const auto expect = [](const std::string& file, const std::string& found, Holds holds,
                               const std::string& earlier, const std::string& fresh) {
            const std::string& wanted = holds == Holds::Earlier ? earlier : fresh;
            EXPECT_TRUE(found == wanted)
                << file << " should hold its " << (holds == Holds::Earlier ? "earlier" : "new")
                << " contents (" << wanted.size() << " bytes), holds " << found.size() << " bytes"
                << (found == earlier ? ", the earlier ones" : "")
                << (found == fresh ? ", the new ones" : "");
        };
        expect("storm.wtb", now.theme, outcome.theme, earlier_.theme, fresh_.theme);
        expect("storm.wt", now.descriptor, outcome.descriptor, earlier_.descriptor,
               fresh_.descriptor);
        expect("storm.bmp", now.thumbnail, outcome.thumbnail, earlier_.thumbnail, fresh_.thumbnail);
        EXPECT_EQ(Listing(themes_.folder), themes_.names()) << "a stray file beside the theme";
    }

    TempDir dir_;
    ThemeFiles themes_{dir_.path() / "themes"};
    Contents earlier_;
    Contents fresh_;
};

RunOptions UnderStrace() {
    RunOptions options;
    options.extra_env = StraceEnvironment();
    return options;
}

// Each of the three files is written into a temporary file that the run creates itself, never one
// that was there: a file planted at the name would make the creation fail, not be written into.
TEST_F(ReplacingRun, EachTemporaryFileIsCreatedExclusively) {
    if (const std::string why = StraceUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    const fs::path log = dir_.path() / "opens.log";
    const RunResult run =
        RunCli(NewRun(themes_), UnderStrace(), StraceLogging("open,openat", log.string()));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    int created = 0;
    for (const SyscallEntry& call : ParseStraceLog(ReadFile(log))) {
        if (call.arguments.find(themes_.folder.string() + "/.nimbrel-") == std::string::npos ||
            call.arguments.find("O_CREAT") == std::string::npos) {
            continue;
        }
        ++created;
        EXPECT_THAT(call.arguments, HasSubstr("O_EXCL"));
        EXPECT_THAT(call.arguments, HasSubstr("O_NOFOLLOW"));
    }
    EXPECT_EQ(created, 3) << ReadFile(log);
}

// One fault in the making of one of the three files: a file-size limit, or an error that strace
// injects into a call of `calls` for that file.
struct Fault {
    const char* label;
    const char* file;
    int error;
    Outcome outcome;
    std::optional<rlim_t> size_limit;
    const std::vector<std::string>* calls = nullptr;
    bool last = false;  // the last of those calls for the file instead of the first
};

Fault SizeLimit(const char* label, rlim_t bytes) {
    return {label, "storm.wtb", EFBIG, kAllEarlier, bytes};
}

Fault Injected(const char* label, const char* file, const std::vector<std::string>& calls,
               int error, Outcome outcome, bool last = false) {
    return {label, file, error, outcome, std::nullopt, &calls, last};
}

// The name strace knows an error by.
std::string ErrorName(int error) {
    if (error == ENOSPC) return "ENOSPC";
    if (error == EIO) return "EIO";
    throw std::invalid_argument("no strace name for error " + std::to_string(error));
}

const Fault kFaults[] = {
    SizeLimit("FileSizeLimitZero", 0),
    SizeLimit("FileSizeLimitMidway", 300000),
    Injected("ThemeFirstWriteNoSpace", "storm.wtb", kWriteCalls, ENOSPC, kAllEarlier),
    Injected("ThemeLastWriteNoSpace", "storm.wtb", kWriteCalls, ENOSPC, kAllEarlier, true),
    Injected("ThemeFlushFails", "storm.wtb", kFlushCalls, EIO, kAllEarlier),
    Injected("ThemeRenameFails", "storm.wtb", kPlacingCalls, EIO, kAllEarlier),
    Injected("DescriptorWriteNoSpace", "storm.wt", kWriteCalls, ENOSPC, kNewTheme),
    Injected("DescriptorFlushFails", "storm.wt", kFlushCalls, EIO, kNewTheme),
    Injected("DescriptorRenameFails", "storm.wt", kPlacingCalls, EIO, kNewTheme),
    Injected("ThumbnailWriteNoSpace", "storm.bmp", kWriteCalls, ENOSPC, kNewThemeAndDescriptor),
    Injected("ThumbnailRenameFails", "storm.bmp", kPlacingCalls, EIO, kNewThemeAndDescriptor),
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.label;
}

class InjectedFault : public ReplacingRun, public ::testing::WithParamInterface<Fault> {
  protected:
    // The strace injection that hits the fault's call: found by a run that logs them all in a
    // copy of the themes folder. The same program in the same state makes the same calls.
    std::string Injection(const Fault& fault) {
        ThemeFiles probe{dir_.path() / "probe"};
        fs::create_directory(probe.folder);
        MakeEarlierTheme(probe);
        if (::testing::Test::HasFatalFailure()) return {};
        const fs::path log = dir_.path() / "probe.log";
        const RunResult run =
            RunCli(NewRun(probe), UnderStrace(),
                   StraceLogging(Joined(*fault.calls) + "," + Joined(kPlacingCalls), log.string()));
        EXPECT_EQ(run.exit_code, 0) << run.err;

        const std::vector<SyscallEntry> calls = ParseStraceLog(ReadFile(log));
        const std::string file = (probe.folder / fault.file).string();
        const std::vector<std::string> becoming = FilesBecoming(calls, file);
        std::vector<const SyscallEntry*> hits;
        for (const SyscallEntry& call : calls) {
            const bool wanted = std::find(fault.calls->begin(), fault.calls->end(), call.name) !=
                                fault.calls->end();
            if (wanted && (UsesFileDescriptorOf(call, becoming) || PutsFileAt(call, file))) {
                hits.push_back(&call);
            }
        }
        if (hits.empty()) {
            ADD_FAILURE() << "no call of " << Joined(*fault.calls) << " made " << fault.file
                          << "; the run's calls:\n"
                          << ReadFile(log);
            return {};
        }
        const SyscallEntry& hit = fault.last ? *hits.back() : *hits.front();
        return hit.name + ":error=" + ErrorName(fault.error) +
               ":when=" + std::to_string(hit.ordinal);
    }
};

TEST_P(InjectedFault, LeavesEveryFileWholeAndReportsIt) {
    const Fault& fault = GetParam();
    RunResult result;
    std::string injection;
    if (fault.size_limit) {
        RunOptions limited;
        limited.file_size_limit = fault.size_limit;
        result = RunCli(NewRun(themes_), limited);
    } else {
        if (const std::string why = StraceUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
        injection = Injection(fault);
        ASSERT_FALSE(injection.empty());
        result = RunCli(NewRun(themes_), UnderStrace(), StraceInjecting(injection));
    }
    SCOPED_TRACE("injected " + injection);
    ExpectFailure(result, (themes_.folder / "").string(), std::strerror(fault.error));
    EXPECT_THAT(result.err, HasSubstr(fault.file));
    ExpectFiles(fault.outcome);
}

INSTANTIATE_TEST_SUITE_P(Faults, InjectedFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.label); });

// Targets the file system refuses: the run fails before anything in the themes folder changes.
TEST_F(ReplacingRun, RefusedTargetLeavesTheFolderAsItWas) {
    struct Case {
        const char* label;
        fs::path target;
        int error;
    };
    const Case cases[] = {
        {"missing folder", dir_.path() / "absent" / "storm.wtb", ENOENT},
        {"slash in the name", themes_.folder / "sto/rm.wtb", ENOENT},
        {"name of 300 bytes", themes_.folder / (std::string(296, 'n') + ".wtb"), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult result = RunCli(GenerateCommand(c.target, kNewSeed, "New"));
        ExpectFailure(result, c.target.parent_path().string(), std::strerror(c.error));
        ExpectFiles(kAllEarlier);
        EXPECT_FALSE(fs::exists(dir_.path() / "absent"));
    }
}

// A read-only descriptor or thumbnail is not replaced (as on Windows, also for root); the files
// made before it are complete.
TEST_F(ReplacingRun, ReadOnlyCompanionFileIsKept) {
    constexpr fs::perms kReadOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    struct Case {
        fs::path file;
        Outcome outcome;
    };
    for (const Case& c : {Case{themes_.descriptor(), kNewTheme},
                          Case{themes_.thumbnail(), kNewThemeAndDescriptor}}) {
        SCOPED_TRACE(c.file.filename().string());
        ASSERT_NO_FATAL_FAILURE(MakeEarlierTheme(themes_));
        fs::permissions(c.file, kReadOnly);
        const RunResult result = RunCli(NewRun(themes_));
        ExpectFailure(result, c.file.string(), std::strerror(EACCES));
        ExpectFiles(c.outcome);
        EXPECT_EQ(fs::status(c.file).permissions() & fs::perms::all, kReadOnly);
        fs::permissions(c.file, fs::perms::owner_write, fs::perm_options::add);
    }
}

}  // namespace
}  // namespace nimbrel::robustness
