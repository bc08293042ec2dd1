#include "removable_disk.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "text_encoding.h"

namespace korvan::services {

namespace fs = std::filesystem;

std::optional<fs::path> FolderDisk::mountedDisk() {
    std::error_code ec;
    if (fs::is_directory(folder_, ec)) return folder_;
    return std::nullopt;
}

DiskKind parseDiskKind(const std::string& text) {
    return equalsIgnoringAsciiCase(trimBlanks(text), "folder") ? DiskKind::Folder
                                                               : DiskKind::Removable;
}

std::unique_ptr<RemovableDisk> makeRemovableDisk(DiskKind kind, const fs::path& root) {
    if (kind == DiskKind::Folder) return std::make_unique<FolderDisk>(root);
    return std::make_unique<MountedRemovableDisk>(root);
}

std::string unescapeMountField(std::string_view field) {
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

namespace {

struct Mount {
    std::string device;
    fs::path point;
};

// Only mounts of block devices can be removable disks; tmpfs, proc and the
// like name no file under /dev.
std::vector<Mount> readMountTable(const fs::path& table) {
    std::vector<Mount> mounts;
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string device, point;
        if (!(fields >> device >> point)) continue;
        device = unescapeMountField(device);
        if (!device.starts_with("/dev/")) continue;
        mounts.push_back({device, fs::path(unescapeMountField(point)).lexically_normal()});
    }
    return mounts;
}

bool isAtOrBelow(const fs::path& point, const fs::path& root) {
    auto r = root.begin();
    for (auto p = point.begin(); r != root.end(); ++r, ++p) {
        if (p == point.end() || *p != *r) return false;
    }
    return true;
}

// The root as given, without a trailing separator and "." or ".." steps.
fs::path normalRoot(const fs::path& root) {
    fs::path normal = root.lexically_normal();
    if (normal.has_filename() || normal == normal.root_path()) return normal;
    return normal.parent_path();
}

}  // namespace

MountedRemovableDisk::MountedRemovableDisk(fs::path root, SystemFiles files)
    : root_(normalRoot(root)), files_(std::move(files)) {}

std::optional<fs::path> MountedRemovableDisk::mountedDisk() {
    std::vector<Mount> mounts = readMountTable(files_.mounts);
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        const Mount& m = mounts[i];
        if (!isAtOrBelow(m.point, root_)) continue;
        bool hidden = false;
        for (std::size_t later = i + 1; later < mounts.size() && !hidden; ++later)
            hidden = mounts[later].point == m.point;
        if (!hidden && isRemovable(m.device)) return m.point;
    }
    return std::nullopt;
}

bool MountedRemovableDisk::isRemovable(const std::string& device) const {
    // /dev/disk/by-label/STICK and the like are links to the device node; its
    // own name is the name of its sysfs entry.
    std::error_code ec;
    fs::path node = fs::canonical(device, ec);
    if (ec) node = device;
    const fs::path entry = fs::canonical(files_.blockDevices / node.filename(), ec);
    if (ec) return false;
    // A partition (sdb1) has no flag of its own: the disk it lies on (sdb), its
    // parent in the device tree, carries it.
    const fs::path disk = fs::exists(entry / "partition", ec) ? entry.parent_path() : entry;
    std::ifstream flag(disk / "removable");
    char value = '0';
    return (flag >> value) && value == '1';
}

}  // namespace korvan::services
