// The running programs from a process table: a table of the test's own for
// the rules, and the real one for what the kernel really shows.

#include "services/process_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "test_support/temp_folder.h"

namespace korvan::services::testing {
namespace {

using test_support::TempFolder;
namespace fs = std::filesystem;

constexpr uid_t Operator = 1000;

// A process entry as the kernel shows it: status with its "Uid:" line (real,
// effective, saved, file system) and the link to its executable.
void addProcess(const TempFolder& proc, const std::string& pid, const std::string& uidLine,
                const std::string& executable) {
    fs::create_directory(proc.file(pid));
    proc.write(pid + "/status", "Name:\tx\nUmask:\t0022\n" + uidLine + "\nGid:\t1000\n");
    if (!executable.empty()) fs::create_symlink(executable, proc.file(pid + "/exe"));
}

TEST(ProcessTable, ProgramOfThisUserByTheFileNameOfItsExecutable) {
    const struct {
        const char* what;
        std::string uidLine;
        std::string executable;
        bool running;
    } cases[] = {
        {"installed", "Uid:\t1000\t1000\t1000\t1000", "/usr/bin/korvanscan", true},
        {"in a build folder", "Uid:\t1000\t1000\t1000\t1000", "/home/k/build/bin/korvanscan", true},
        {"replaced on disk while it runs", "Uid:\t1000\t1000\t1000\t1000",
         "/usr/bin/korvanscan (deleted)", true},
        {"another user's", "Uid:\t1001\t1001\t1001\t1001", "/usr/bin/korvanscan", false},
        // The real user decides: a set-user-id program run by another user.
        {"another user's, effective id ours", "Uid:\t1001\t1000\t1000\t1000", "/usr/bin/korvanscan",
         false},
        {"a longer name", "Uid:\t1000\t1000\t1000\t1000", "/usr/bin/korvanscanner", false},
        {"a shorter name", "Uid:\t1000\t1000\t1000\t1000", "/usr/bin/korvansca", false},
        {"the name with an extension", "Uid:\t1000\t1000\t1000\t1000", "/usr/bin/korvanscan.old",
         false},
        {"the name only as a folder", "Uid:\t1000\t1000\t1000\t1000", "/opt/korvanscan/run", false},
        {"no executable (a kernel thread)", "Uid:\t1000\t1000\t1000\t1000", "", false},
        {"no uid line", "State:\tS (sleeping)", "/usr/bin/korvanscan", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder proc;
        addProcess(proc, "1", "Uid:\t0\t0\t0\t0", "/usr/lib/systemd/systemd");
        addProcess(proc, "4242", c.uidLine, c.executable);
        ProcessTable table(proc.path(), Operator);
        EXPECT_EQ(table.running("korvanscan"), c.running);
    }
}

TEST(ProcessTable, OnlyProcessEntriesCountAndAnEmptyTableHasNothing) {
    TempFolder proc;
    // Entries that are not processes, though they look like one inside.
    addProcess(proc, "self", "Uid:\t1000\t1000\t1000\t1000", "/usr/bin/korvanscan");
    addProcess(proc, "12a", "Uid:\t1000\t1000\t1000\t1000", "/usr/bin/korvanscan");
    ProcessTable table(proc.path(), Operator);
    EXPECT_FALSE(table.running("korvanscan"));

    addProcess(proc, "77", "Uid:\t1000\t1000\t1000\t1000", "/usr/bin/korvanscan");
    EXPECT_TRUE(table.running("korvanscan"));
    fs::remove_all(proc.file("77"));
    EXPECT_FALSE(table.running("korvanscan"));

    ProcessTable nowhere(proc.file("missing"), Operator);
    EXPECT_FALSE(nowhere.running("korvanscan"));
}

TEST(ProcessTable, TheRealTableShowsThisTestAndNotAnotherUsersView) {
    const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
    ProcessTable table;
    EXPECT_TRUE(table.running(self));
    EXPECT_FALSE(table.running("korvan-no-such-program"));
    // The same process seen from another user's monitor does not count.
    ProcessTable otherUser("/proc", ::getuid() + 1);
    EXPECT_FALSE(otherUser.running(self));
}

}  // namespace
}  // namespace korvan::services::testing
