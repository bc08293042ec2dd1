#pragma once
// Where the export finds its disk: "is a removable disk mounted under the
// export root, and where". On the instrument that is a USB stick the system
// mounts below a configured folder; for demonstrations and tests a plain
// folder can stand in for it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::services {

class RemovableDisk {
  public:
    virtual ~RemovableDisk() = default;
    // The folder where the disk is mounted now; nothing while there is none.
    // Asked again on every look, so a stick plugged in during a wait is seen.
    virtual std::optional<std::filesystem::path> mountedDisk() = 0;
};

// A plain folder standing in for the disk: present while it exists as a folder.
class FolderDisk final : public RemovableDisk {
  public:
    explicit FolderDisk(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> mountedDisk() override;

  private:
    std::filesystem::path folder_;
};

// Where the mount table and the block devices are read; other places only in
// tests.
struct MountTableFiles {
    std::filesystem::path mounts = "/proc/self/mounts";
    std::filesystem::path blockDevices = "/sys/class/block";
};

// Linux: the first mount point at or below `root` (in the order of the mount
// table, a later mount on the same point hiding an earlier one) whose block
// device, or the disk a partition belongs to, has `removable` set in sysfs.
class MountedRemovableDisk final : public RemovableDisk {
  public:
    using SystemFiles = MountTableFiles;
    explicit MountedRemovableDisk(std::filesystem::path root, SystemFiles files = SystemFiles{});
    std::optional<std::filesystem::path> mountedDisk() override;

  private:
    bool isRemovable(const std::string& device) const;

    std::filesystem::path root_;
    SystemFiles files_;
};

// Which of the two the machine uses: "removable" (the instrument: a USB stick
// mounted under the root) or "folder" (demonstrations and tests: the root
// itself is the disk). Any case; anything else is Removable.
enum class DiskKind { Removable, Folder };
DiskKind parseDiskKind(const std::string& text);
std::unique_ptr<RemovableDisk> makeRemovableDisk(DiskKind kind, const std::filesystem::path& root);

// A field of the mount table as the kernel writes it: blanks, tabs, line
// breaks and backslashes come as octal escapes (\040, \011, \012, \134).
std::string unescapeMountField(std::string_view field);

}  // namespace korvan::services
