#include "wavefile/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "test_support/private_tmpfs.h"
#include "wave_fixture.h"
#include "wavefile/fake_disk_calls.h"

namespace korvan::wavefile {
namespace {

using test_support::onSmallTmpfs;
using testing::distinctRecord;
using testing::fileBytes;
using testing::ScratchFolder;
using testing::writeBytes;

// Names in the folder other than `keep`: a failed or finished save leaves no
// temporary file behind.
std::vector<std::string> othersIn(const std::filesystem::path& folder, const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    return names;
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnEarlierOneWhole) {
    ScratchFolder folder;
    ASSERT_TRUE(replaceFile(folder / "a.tdr", "first").ok());
    EXPECT_EQ(fileBytes(folder / "a.tdr"), "first");
    ASSERT_TRUE(replaceFile(folder / "a.tdr", "second, longer").ok());
    EXPECT_EQ(fileBytes(folder / "a.tdr"), "second, longer");
    ASSERT_TRUE(replaceFile(folder / "a.tdr", "").ok());
    EXPECT_EQ(fileBytes(folder / "a.tdr"), "");
    EXPECT_TRUE(othersIn(folder.path(), "a.tdr").empty());
}

TEST(ReplaceFile, TakesUtf8Names) {
    ScratchFolder folder;
    const std::string name = "12时30分05秒.TDR";
    ASSERT_TRUE(replaceFile(folder / name, "x").ok());
    EXPECT_EQ(fileBytes(folder / name), "x");
}

TEST(ReplaceFile, FailuresNameTheirKindAndKeepTheEarlierFile) {
    ScratchFolder folder;
    writeBytes(folder / "a.tdr", "earlier");
    std::filesystem::create_directory(folder / "sub.tdr");
    const struct {
        const char* what;
        std::filesystem::path target;
        SaveFailure failure;
    } cases[] = {
        {"missing folder", folder / "wave" / "a.tdr", SaveFailure::MissingFolder},
        {"folder is a file", folder / "a.tdr" / "b.tdr", SaveFailure::MissingFolder},
        {"name too long", folder / (std::string(300, 'n') + ".tdr"), SaveFailure::BadName},
        {"name is a folder", folder / "sub.tdr", SaveFailure::BadName},
        {"no name", folder.path() / "..", SaveFailure::BadName},
    };
    for (const auto& c : cases) {
        const SaveResult result = replaceFile(c.target, "new");
        EXPECT_EQ(result.failure, c.failure) << c.what << ": " << result.detail;
        EXPECT_FALSE(result.detail.empty()) << c.what;
    }
    EXPECT_EQ(fileBytes(folder / "a.tdr"), "earlier");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub.tdr"));
    EXPECT_EQ(othersIn(folder.path(), "a.tdr"), std::vector<std::string>{"sub.tdr"});
}

// Bytes flushed before the rename, the folder flushed after it: a power cut
// right after "saved" must not leave an empty file where the earlier one was.
TEST(ReplaceFile, WritesFlushesRenamesAndFlushesTheFolderInThatOrder) {
    ScratchFolder folder;
    writeBytes(folder / "a.tdr", "earlier");
    FakeDiskCalls disk;
    ASSERT_TRUE(replaceFile(folder / "a.tdr", "new", disk).ok());
    EXPECT_EQ(disk.calls(), (std::vector<std::string>{
                                "write temporary", "flush temporary", "rename temporary to a.tdr",
                                "flush folder " + folder.path().filename().string()}));
    EXPECT_EQ(fileBytes(folder / "a.tdr"), "new");
}

// Each call before the rename failing in turn: the save fails with the kind of
// its error and the step in the detail, the earlier file stays, and the
// temporary file is gone.
TEST(ReplaceFile, EachCallFailingBeforeTheRenameKeepsTheEarlierFile) {
    const struct {
        std::size_t call;
        int error;
        SaveFailure failure;
        const char* detail;
    } cases[] = {
        {0, ENOSPC, SaveFailure::DiskFull, "writing the file: No space left on device"},
        {1, EIO, SaveFailure::Other, "flushing the file: Input/output error"},
        {2, EROFS, SaveFailure::ReadOnly, "renaming the file: Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        ScratchFolder folder;
        writeBytes(folder / "a.tdr", "earlier");
        FakeDiskCalls disk;
        disk.failCall(c.call, c.error);
        const SaveResult result = replaceFile(folder / "a.tdr", "new", disk);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.detail, c.detail);
        EXPECT_EQ(result.warning, "");
        EXPECT_EQ(disk.calls().size(), c.call + 1) << "nothing is tried after the failure";
        EXPECT_EQ(fileBytes(folder / "a.tdr"), "earlier");
        EXPECT_TRUE(othersIn(folder.path(), "a.tdr").empty());
    }
}

// The folder's flush comes after the rename: the file is in place, so the save
// is done, and the failed flush is only told for the log.
TEST(ReplaceFile, AFailedFlushOfTheFolderAfterTheRenameStillSaves) {
    ScratchFolder folder;
    writeBytes(folder / "a.tdr", "earlier");
    FakeDiskCalls disk;
    disk.failCall(3, EIO);
    const SaveResult result = replaceFile(folder / "a.tdr", "new", disk);
    EXPECT_TRUE(result.ok()) << result.detail;
    EXPECT_EQ(result.failure, SaveFailure::None);
    EXPECT_EQ(result.warning, "flushing the folder: Input/output error");
    EXPECT_EQ(fileBytes(folder / "a.tdr"), "new");
    EXPECT_TRUE(othersIn(folder.path(), "a.tdr").empty());
    // A flush that works leaves nothing to tell.
    EXPECT_EQ(replaceFile(folder / "a.tdr", "newer").warning, "");
}

// A write cut short goes on from where it stopped, and one interrupted by a
// signal is tried again: the file is whole either way.
TEST(ReplaceFile, ShortAndInterruptedWritesStillWriteTheWholeFile) {
    ScratchFolder folder;
    FakeDiskCalls disk;
    disk.setWriteLimit(4);
    disk.failCall(1, EINTR);
    ASSERT_TRUE(replaceFile(folder / "a.tdr", "0123456789", disk).ok());
    EXPECT_EQ(fileBytes(folder / "a.tdr"), "0123456789");
    // 4 bytes, the interruption, 4 more, the last 2.
    EXPECT_EQ(std::count(disk.calls().begin(), disk.calls().end(), "write temporary"), 4);
}

TEST(SaveWaveFile, AnUnwritableRecordTouchesNothing) {
    ScratchFolder folder;
    writeBytes(folder / "a.tdr", "earlier");
    WaveRecord r = distinctRecord();
    r.header.TestDate = "a \"quoted\" date";
    const SaveResult result = saveWaveFile(folder / "a.tdr", r);
    EXPECT_EQ(result.failure, SaveFailure::Other);
    EXPECT_NE(result.detail.find("test date"), std::string::npos);
    EXPECT_EQ(fileBytes(folder / "a.tdr"), "earlier");
    EXPECT_TRUE(othersIn(folder.path(), "a.tdr").empty());
}

// A save that fails on the mounted disk must keep `earlier` and leave no
// temporary file.
std::string expectFailedSave(const std::filesystem::path& disk, SaveFailure expected,
                             const std::function<void()>& prepare) {
    const std::filesystem::path target = disk / "a.tdr";
    writeBytes(target, "earlier");
    prepare();
    const SaveResult result = saveWaveFile(target, distinctRecord());
    if (result.failure != expected)
        return "failure kind " + std::to_string(static_cast<int>(result.failure)) + ": " +
               result.detail;
    if (fileBytes(target) != "earlier") return "the earlier file changed";
    if (!othersIn(disk, "a.tdr").empty()) return "a temporary file was left behind";
    return "";
}

TEST(SaveWaveFile, AFullDiskKeepsTheEarlierFile) {
    ScratchFolder folder;
    // A wave file is about 640 KiB; the disk holds 256 KiB.
    const std::string answer = onSmallTmpfs(folder.path(), "size=256k", [&] {
        return expectFailedSave(folder.path(), SaveFailure::DiskFull, [] {});
    });
    EXPECT_EQ(answer, "");
}

TEST(SaveWaveFile, AReadOnlyDiskKeepsTheEarlierFile) {
    ScratchFolder folder;
    const std::string answer = onSmallTmpfs(folder.path(), "size=4m", [&]() -> std::string {
        return expectFailedSave(folder.path(), SaveFailure::ReadOnly,
                                [&] { test_support::remountReadOnly(folder.path()); });
    });
    EXPECT_EQ(answer, "");
}

TEST(SaveWaveFile, ASaveThatFitsTheSmallDiskSucceeds) {
    // The same small-disk set-up with room: the failures above are the disk's.
    ScratchFolder folder;
    const std::string answer = onSmallTmpfs(folder.path(), "size=4m", [&]() -> std::string {
        const SaveResult result = saveWaveFile(folder.path() / "a.tdr", distinctRecord());
        if (!result.ok()) return result.detail;
        return othersIn(folder.path(), "a.tdr").empty() ? "" : "a temporary file was left";
    });
    EXPECT_EQ(answer, "");
}

}  // namespace
}  // namespace korvan::wavefile
