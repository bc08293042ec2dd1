/*
 * Checks how MountedRemovableDisk picks a mounted removable disk under a root folder, using a fake
 * sysfs block tree and a fake mount table built inside a temporary folder. It also checks how
 * FolderDisk reports a plain folder. FakeSystem lays out disks, partitions and the mount text, and
 * files() hands both paths to the object under test. Each mountedDisk() call looks at those files
 * afresh, so a test may rewrite the table between two calls on the same object. unescapeMountField
 * is tested on its own for the octal escapes used in mount table fields.
 */
#include "services/removable_disk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/temp_folder.h"

namespace korvan::services {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// A sysfs block tree and a mount table of our own: class/block/NAME links to
// the device's folder, a partition's folder lies inside its disk's, and the
// disk's folder carries the `removable` flag, as the kernel lays them out.
class FakeSystem {
  public:
    // The class/block folder must exist before any disk is linked into it; create_directories also
    // makes every parent folder under the temporary root.
    FakeSystem() { fs::create_directories(blockDevices()); }

    fs::path blockDevices() const { return root_.path() + "/sys/class/block"; }
    fs::path mounts() const { return root_.path() + "/mounts"; }
    // Mount table first and block folder second, in the order SystemFiles takes them.
    MountedRemovableDisk::SystemFiles files() const { return {mounts(), blockDevices()}; }

    void addDisk(const std::string& disk, bool removable) {
        const fs::path folder = devices() / disk;
        fs::create_directories(folder);
        // Only the disk folder gets `removable`. A partition has no such file and only lies inside
        // its disk's folder, so sdb1 can count as removable only by way of its parent folder.
        test_support::writeBytes(folder / "removable", removable ? "1\n" : "0\n");
        // A mount source /dev/NAME is looked up by this link name; /dev/sdz1 has no link and is
        // not taken.
        fs::create_directory_symlink(folder, blockDevices() / disk);
    }
    void addPartition(const std::string& disk, const std::string& partition) {
        const fs::path folder = devices() / disk / partition;
        fs::create_directories(folder);
        // The `partition` file marks the folder as a partition rather than a whole disk.
        test_support::writeBytes(folder / "partition", "1\n");
        fs::create_directory_symlink(folder, blockDevices() / partition);
    }
    // Replaces the whole table, so each case reads only its own text.
    void setMountTable(const std::string& text) { test_support::writeBytes(mounts(), text); }

  private:
    // Device folders lie deep below sys/devices, so the class/block links resolve into a nested
    // tree rather than a flat one.
    fs::path devices() const { return root_.path() + "/sys/devices/pci0000:00/usb1/block"; }
    TempFolder root_;
};

// sda is fixed, sdb is removable with a partition sdb1, and sdc is a removable whole disk with no
// partition. A mount point counts when it equals the root or lies below it by a whole path
// component, so /media/usb2 is not under /media/usb. When several lines mount the same point, the
// later line wins.
TEST(MountedRemovableDisk, FindsTheRemovableMountUnderTheRoot) {
    FakeSystem sys;
    sys.addDisk("sda", false);
    sys.addPartition("sda", "sda1");
    sys.addDisk("sdb", true);
    sys.addPartition("sdb", "sdb1");
    sys.addDisk("sdc", true);
    // Each case gives a label, the root, the mount table text, and either the mount point expected
    // back or nullopt.
    const struct {
        const char* what;
        const char* root;
        const char* table;
        std::optional<fs::path> disk;
    } cases[] = {
        {"a partition of a removable disk at the root", "/media/usb",
         "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/usb vfat rw 0 0\n", "/media/usb"},
        {"a whole removable disk below the root, root with a slash", "/media/",
         "/dev/sdc /media/STICK vfat rw 0 0\n", "/media/STICK"},
        {"a fixed disk under the root is not taken", "/media/usb",
         "/dev/sda1 /media/usb ext4 rw 0 0\n", std::nullopt},
        {"a removable disk elsewhere is not taken", "/media/usb",
         "/dev/sdb1 /mnt/stick vfat rw 0 0\n", std::nullopt},
        {"a name that only begins like the root is not below it", "/media/usb",
         "/dev/sdb1 /media/usb2 vfat rw 0 0\n", std::nullopt},
        {"no block device: tmpfs", "/media/usb", "tmpfs /media/usb tmpfs rw 0 0\n", std::nullopt},
        {"a device sysfs does not know", "/media/usb", "/dev/sdz1 /media/usb vfat rw 0 0\n",
         std::nullopt},
        {"a later mount hides an earlier one on the same point", "/media/usb",
         "/dev/sdb1 /media/usb vfat rw 0 0\n/dev/sda1 /media/usb ext4 rw 0 0\n", std::nullopt},
        {"escaped blanks in the mount point", "/media/usb",
         "/dev/sdb1 /media/usb/MY\\040STICK vfat rw 0 0\n", "/media/usb/MY STICK"},
        {"nothing mounted", "/media/usb", "", std::nullopt},
    };
    // One FakeSystem serves every case; only the table changes, and each case builds a fresh
    // MountedRemovableDisk.
    for (const auto& c : cases) {
        sys.setMountTable(c.table);
        MountedRemovableDisk disk(c.root, sys.files());
        EXPECT_EQ(disk.mountedDisk(), c.disk) << c.what;
    }
}

// The table path names no file; the failed read yields nullopt rather than an error.
TEST(MountedRemovableDisk, AMissingMountTableMeansNoDisk) {
    FakeSystem sys;
    MountedRemovableDisk disk("/media/usb", {sys.mounts() / "missing", sys.blockDevices()});
    EXPECT_EQ(disk.mountedDisk(), std::nullopt);
}

TEST(MountedRemovableDisk, AMountOfNoDeviceNodeIsNoDiskEvenNamedLikeOne) {
    // A FUSE or network mount names its source freely; "sdb1" is not /dev/sdb1.
    FakeSystem sys;
    sys.addDisk("sdb", true);
    sys.addPartition("sdb", "sdb1");
    // sysfs does know sdb1 here, so only the missing /dev/ prefix keeps this mount out.
    sys.setMountTable("sdb1 /media/usb fuse.sshfs rw 0 0\n");
    MountedRemovableDisk disk("/media/usb", sys.files());
    EXPECT_EQ(disk.mountedDisk(), std::nullopt);
}

TEST(MountedRemovableDisk, SeesADiskPluggedInBetweenTwoLooks) {
    FakeSystem sys;
    sys.addDisk("sdb", true);
    sys.addPartition("sdb", "sdb1");
    sys.setMountTable("");
    MountedRemovableDisk disk("/media/usb", sys.files());
    EXPECT_EQ(disk.mountedDisk(), std::nullopt);
    // The same object is asked again after the table changes, so its first answer must not be
    // cached.
    sys.setMountTable("/dev/sdb1 /media/usb vfat rw 0 0\n");
    EXPECT_EQ(disk.mountedDisk(), fs::path("/media/usb"));
}

TEST(MountFields, OctalEscapesAreDecodedAndOthersKept) {
    // Each escape is a backslash and three octal digits: \040 gives a space, \011 a tab, \012 a
    // newline and \134 a backslash.
    EXPECT_EQ(unescapeMountField("/media/a\\040b\\011c\\012d\\134e"), "/media/a b\tc\nd\\e");
    // An escape with only two digits is kept as written.
    EXPECT_EQ(unescapeMountField("/media/\\04"), "/media/\\04");
    // 9 is not an octal digit, so this escape is kept as well.
    EXPECT_EQ(unescapeMountField("/media/\\9999"), "/media/\\9999");
    // Non-ASCII UTF-8 bytes pass through untouched.
    EXPECT_EQ(unescapeMountField("时分秒"), "时分秒");
}

// The path is reported only while it is a directory; a missing path or a regular file gives
// nullopt.
TEST(FolderDisk, IsThereWhileTheFolderExists) {
    TempFolder root;
    const fs::path stick = root.file("stick");
    FolderDisk disk(stick);
    EXPECT_EQ(disk.mountedDisk(), std::nullopt);
    test_support::writeBytes(stick, "a file, not a folder");
    EXPECT_EQ(disk.mountedDisk(), std::nullopt);
    // The regular file has to be removed before a folder can take its name.
    fs::remove(stick);
    fs::create_directory(stick);
    EXPECT_EQ(disk.mountedDisk(), stick);
}

}  // namespace
}  // namespace korvan::services
