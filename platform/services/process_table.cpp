#include "process_table.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace korvan::services {
namespace {

namespace fs = std::filesystem;

// What the kernel appends to the link of an executable that was removed or
// replaced while the process runs.
constexpr std::string_view DeletedSuffix = " (deleted)";

bool isProcessId(const std::string& name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The real user id from the "Uid:" line of the process's status.
std::optional<uid_t> realUser(const fs::path& process) {
    std::ifstream status(process / "status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        unsigned long uid = 0;
        if (fields >> uid) return static_cast<uid_t>(uid);
        return std::nullopt;
    }
    return std::nullopt;
}

// The file name of the process's executable; empty for kernel threads and
// processes that are gone or closed to us.
std::string executableName(const fs::path& process) {
    std::error_code error;
    std::string target = fs::read_symlink(process / "exe", error).string();
    if (error) return {};
    if (target.size() > DeletedSuffix.size() &&
        target.compare(target.size() - DeletedSuffix.size(), DeletedSuffix.size(), DeletedSuffix) ==
            0)
        target.resize(target.size() - DeletedSuffix.size());
    return fs::path(target).filename().string();
}

}  // namespace

ProcessTable::ProcessTable() : ProcessTable("/proc", ::getuid()) {}

ProcessTable::ProcessTable(std::string procRoot, uid_t user)
    : procRoot_(std::move(procRoot)), user_(user) {}

bool ProcessTable::running(const std::string& program) {
    std::error_code error;
    // Processes come and go while the table is read: an entry that vanished
    // on the way is skipped, not an error.
    for (fs::directory_iterator it(procRoot_, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& process = it->path();
        if (!isProcessId(process.filename().string())) continue;
        if (realUser(process) != user_) continue;
        if (executableName(process) == program) return true;
    }
    return false;
}

}  // namespace korvan::services
