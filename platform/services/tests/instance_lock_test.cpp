// One instance per user: the lock, its release with its holder, and the
// runtime folder it lives in.

#include "services/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "test_support/temp_folder.h"

namespace korvan::services::testing {
namespace {

using test_support::TempFolder;

// The inner scope matters: both locks are destroyed at its close, and the lock taken afterwards
// shows that the hold ends with its holder even though the lock file remains on disk.
TEST(InstanceLock, SecondInstanceIsRefusedUntilTheFirstEnds) {
    TempFolder folder;
    const std::string path = folder.file("korvanlook.lock");
    {
        const InstanceLock first(path);
        ASSERT_TRUE(first.held()) << first.reason();
        // A second lock on the same path is refused while the first one lives, and heldElsewhere
        // tells this apart from a failure to open; the reason names the running instance.
        const InstanceLock second(path);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.heldElsewhere());
        EXPECT_NE(second.reason().find("running instance"), std::string::npos);
    }
    // The file stays behind; it does not keep the next start out.
    EXPECT_TRUE(std::filesystem::exists(path));
    const InstanceLock next(path);
    EXPECT_TRUE(next.held());
}

TEST(InstanceLock, ALinkOrAMissingFolderIsNoLock) {
    TempFolder folder;
    // The link points at a path that does not exist, and the lock must neither follow it nor
    // create its target; this counts as a plain failure, not as another holder.
    std::filesystem::create_symlink(folder.file("elsewhere"), folder.file("link.lock"));
    const InstanceLock viaLink(folder.file("link.lock"));
    EXPECT_FALSE(viaLink.held());
    EXPECT_FALSE(viaLink.heldElsewhere());
    EXPECT_FALSE(std::filesystem::exists(folder.file("elsewhere")));

    // A path whose parent folders are missing cannot be locked, and the failure still carries a
    // non-empty reason.
    const InstanceLock nowhere(folder.file("no/such/folder/x.lock"));
    EXPECT_FALSE(nowhere.held());
    EXPECT_FALSE(nowhere.reason().empty());
}

// Sets an environment variable for one test and puts back what was there.
class EnvironmentVariable {
  public:
    // Keeps the current value, if there is one, before overwriting it. An unset variable is
    // remembered as nullopt and is unset again on destruction rather than set to an empty string.
    EnvironmentVariable(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        set(value);
    }
    ~EnvironmentVariable() { set(old_ ? old_->c_str() : nullptr); }

  private:
    // A null value removes the variable; the final 1 makes setenv replace an existing value.
    void set(const char* value) {
        if (value != nullptr)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Scopes XDG_RUNTIME_DIR to one test, and nullptr runs the test with the variable unset.
class RuntimeDirVariable : public EnvironmentVariable {
  public:
    explicit RuntimeDirVariable(const char* value)
        : EnvironmentVariable("XDG_RUNTIME_DIR", value) {}
};

TEST(RuntimeFolder, XdgRuntimeDirFirstElseAFolderOfOurOwn) {
    TempFolder folder;
    std::string reason;
    {
        const RuntimeDirVariable set(folder.path().c_str());
        EXPECT_EQ(runtimeFolder(reason), folder.path());
    }
    // Unset, relative and empty values are all rejected. Each one must fall back to a per-user
    // folder whose name holds the real uid, with mode 0700 and owned by this user.
    for (const char* value : {static_cast<const char*>(nullptr), "relative/dir", ""}) {
        SCOPED_TRACE(value == nullptr ? "unset" : value);
        const RuntimeDirVariable set(value);
        const std::string fallback = runtimeFolder(reason);
        ASSERT_FALSE(fallback.empty()) << reason;
        EXPECT_NE(fallback.find("korvan-" + std::to_string(::getuid())), std::string::npos);
        struct stat info {};
        ASSERT_EQ(::stat(fallback.c_str(), &info), 0);
        // Masking with 0777 keeps only the permission bits and drops the file-type bits that
        // st_mode also carries.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    }
}

TEST(RuntimeFolder, AFolderOthersMayWriteIsNotTaken) {
    // The fallback lies in the temporary folder, where anyone could have made
    // it first: only a folder no group or other may write is ours.
    const RuntimeDirVariable unset(nullptr);
    const struct {
        mode_t mode;
        bool taken;
    } cases[] = {{0700, true}, {0750, true}, {0770, false}, {0702, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempFolder temp;
        // Pointing TMPDIR at a fresh folder puts the fallback, and the folder made before it,
        // where runtimeFolder looks.
        const EnvironmentVariable tmpdir("TMPDIR", temp.path().c_str());
        const std::string own = temp.file("korvan-" + std::to_string(::getuid()));
        // The folder is made with 0700 and then given its mode by chmod, since mkdir's mode is
        // reduced by the umask and could not set the group-write bits reliably.
        ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(own.c_str(), c.mode), 0);
        std::string reason;
        // A refused folder gives an empty path plus a reason, and an accepted one gives the path
        // with reason left empty.
        EXPECT_EQ(runtimeFolder(reason), c.taken ? own : std::string());
        EXPECT_EQ(reason.empty(), c.taken) << reason;
    }
}

}  // namespace
}  // namespace korvan::services::testing
