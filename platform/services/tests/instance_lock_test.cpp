// One instance per user: the lock, its release with its holder, and the
// runtime folder it lives in.

#include "services/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "test_support/temp_folder.h"

namespace korvan::services::testing {
namespace {

using test_support::TempFolder;

TEST(InstanceLock, SecondInstanceIsRefusedUntilTheFirstEnds) {
    TempFolder folder;
    const std::string path = folder.file("korvanlook.lock");
    {
        const InstanceLock first(path);
        ASSERT_TRUE(first.held()) << first.reason();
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
    std::filesystem::create_symlink(folder.file("elsewhere"), folder.file("link.lock"));
    const InstanceLock viaLink(folder.file("link.lock"));
    EXPECT_FALSE(viaLink.held());
    EXPECT_FALSE(viaLink.heldElsewhere());
    EXPECT_FALSE(std::filesystem::exists(folder.file("elsewhere")));

    const InstanceLock nowhere(folder.file("no/such/folder/x.lock"));
    EXPECT_FALSE(nowhere.held());
    EXPECT_FALSE(nowhere.reason().empty());
}

// Sets XDG_RUNTIME_DIR for one test and puts back what was there.
class RuntimeDirVariable {
  public:
    explicit RuntimeDirVariable(const char* value) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        if (value != nullptr)
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeDirVariable() {
        if (old_)
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

  private:
    std::optional<std::string> old_;
};

TEST(RuntimeFolder, XdgRuntimeDirFirstElseAFolderOfOurOwn) {
    TempFolder folder;
    std::string reason;
    {
        const RuntimeDirVariable set(folder.path().c_str());
        EXPECT_EQ(runtimeFolder(reason), folder.path());
    }
    for (const char* value : {static_cast<const char*>(nullptr), "relative/dir", ""}) {
        SCOPED_TRACE(value == nullptr ? "unset" : value);
        const RuntimeDirVariable set(value);
        const std::string fallback = runtimeFolder(reason);
        ASSERT_FALSE(fallback.empty()) << reason;
        EXPECT_NE(fallback.find("korvan-" + std::to_string(::getuid())), std::string::npos);
        struct stat info {};
        ASSERT_EQ(::stat(fallback.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    }
}

}  // namespace
}  // namespace korvan::services::testing
