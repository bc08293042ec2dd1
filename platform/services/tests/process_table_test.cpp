// The running programs from a process table: a table of the test's own for
// the rules, and the real one for what the kernel really shows.

#include "services/process_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "test_support/temp_folder.h"

namespace korvan::services::testing {
namespace {

using test_support::TempFolder;
using namespace std::string_literals;
namespace fs = std::filesystem;

constexpr uid_t Operator = 1000;
const std::string OperatorUid = "Uid:\t1000\t1000\t1000\t1000";
const std::string SessionRuntime = "/run/user/1000";
// An environment as the kernel shows it: NUL-separated, NUL-ended.
const std::string SessionEnvironment = "HOME=/home/k\0XDG_RUNTIME_DIR=/run/user/1000\0LANG=C\0"s;

// A process entry: status with its "Uid:" line (real, effective, saved, file
// system), the link to its executable and the environment it started with
// (nullopt: unreadable).
void addProcess(const TempFolder& proc, const std::string& pid, const std::string& uidLine,
                const std::string& executable,
                const std::optional<std::string>& environment = SessionEnvironment) {
    fs::create_directory(proc.file(pid));
    proc.write(pid + "/status", "Name:\tx\nUmask:\t0022\n" + uidLine + "\nGid:\t1000\n");
    if (!executable.empty()) fs::create_symlink(executable, proc.file(pid + "/exe"));
    if (environment) proc.write(pid + "/environ", *environment);
}

TEST(ProcessTable, ProgramOfThisUserByTheFileNameOfItsExecutable) {
    const struct {
        const char* what;
        std::string uidLine;
        std::string executable;
        bool running;
    } cases[] = {
        {"installed", OperatorUid, "/usr/bin/korvanscan", true},
        {"in a build folder", OperatorUid, "/home/k/build/bin/korvanscan", true},
        {"replaced on disk while it runs", OperatorUid, "/usr/bin/korvanscan (deleted)", true},
        {"another user's", "Uid:\t1001\t1001\t1001\t1001", "/usr/bin/korvanscan", false},
        // The real user decides: a set-user-id program run by another user.
        {"another user's, effective id ours", "Uid:\t1001\t1000\t1000\t1000", "/usr/bin/korvanscan",
         false},
        {"a longer name", OperatorUid, "/usr/bin/korvanscanner", false},
        {"a shorter name", OperatorUid, "/usr/bin/korvansca", false},
        {"the name with an extension", OperatorUid, "/usr/bin/korvanscan.old", false},
        {"the name only as a folder", OperatorUid, "/opt/korvanscan/run", false},
        {"no executable (a kernel thread)", OperatorUid, "", false},
        {"no uid line", "State:\tS (sleeping)", "/usr/bin/korvanscan", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder proc;
        addProcess(proc, "1", "Uid:\t0\t0\t0\t0", "/usr/lib/systemd/systemd");
        addProcess(proc, "4242", c.uidLine, c.executable);
        ProcessTable table(proc.path(), Operator, SessionRuntime);
        EXPECT_EQ(table.running("korvanscan"), c.running);
    }
}

TEST(ProcessTable, OnlyAProcessOfThisSessionsRuntimeFolderCounts) {
    const struct {
        const char* what;
        std::optional<std::string> ours;
        std::optional<std::string> environment;
        bool running;
    } cases[] = {
        {"the same folder", SessionRuntime, SessionEnvironment, true},
        {"the folder first", SessionRuntime, "XDG_RUNTIME_DIR=/run/user/1000\0"s, true},
        {"the folder last, no final NUL", SessionRuntime, "LANG=C\0XDG_RUNTIME_DIR=/run/user/1000"s,
         true},
        {"another folder (a test rig)", SessionRuntime, "XDG_RUNTIME_DIR=/tmp/rig/runtime\0"s,
         false},
        {"a longer folder", SessionRuntime, "XDG_RUNTIME_DIR=/run/user/10000\0"s, false},
        {"none where we have one", SessionRuntime, "LANG=C\0"s, false},
        {"one where we have none", std::nullopt, SessionEnvironment, false},
        {"none on both sides", std::nullopt, "LANG=C\0"s, true},
        {"an empty environment, none here", std::nullopt, std::string(), true},
        // Only a whole variable name counts.
        {"a name that ends like it, none here", std::nullopt,
         "MY_XDG_RUNTIME_DIR=/run/user/1000\0"s, true},
        {"an environment that cannot be read", SessionRuntime, std::nullopt, false},
        {"an environment that cannot be read, none here", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder proc;
        addProcess(proc, "4242", OperatorUid, "/usr/bin/korvanscan", c.environment);
        ProcessTable table(proc.path(), Operator, c.ours);
        EXPECT_EQ(table.running("korvanscan"), c.running);
    }
}

TEST(ProcessTable, OnlyProcessEntriesCountAndAnEmptyTableHasNothing) {
    TempFolder proc;
    // Entries that are not processes, though they look like one inside.
    addProcess(proc, "self", OperatorUid, "/usr/bin/korvanscan");
    addProcess(proc, "12a", OperatorUid, "/usr/bin/korvanscan");
    ProcessTable table(proc.path(), Operator, SessionRuntime);
    EXPECT_FALSE(table.running("korvanscan"));

    addProcess(proc, "77", OperatorUid, "/usr/bin/korvanscan");
    EXPECT_TRUE(table.running("korvanscan"));
    fs::remove_all(proc.file("77"));
    EXPECT_FALSE(table.running("korvanscan"));

    ProcessTable nowhere(proc.file("missing"), Operator, SessionRuntime);
    EXPECT_FALSE(nowhere.running("korvanscan"));
}

TEST(ProcessTable, TheRealTableShowsThisTestAndNotAnotherUsersOrSessionsView) {
    const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
    ProcessTable table;
    EXPECT_TRUE(table.running(self));
    EXPECT_FALSE(table.running("korvan-no-such-program"));
    // The same process seen from another user's monitor, or from a monitor
    // of another runtime folder, does not count.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> ours =
        runtime != nullptr ? std::optional<std::string>(runtime) : std::nullopt;
    EXPECT_FALSE(ProcessTable("/proc", ::getuid() + 1, ours).running(self));
    EXPECT_FALSE(ProcessTable("/proc", ::getuid(), "/nonexistent/runtime").running(self));
}

}  // namespace
}  // namespace korvan::services::testing
