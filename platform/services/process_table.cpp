#include "process_table.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
constexpr std::string_view RuntimeVariable = "XDG_RUNTIME_DIR=";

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

// Whether the process started with `wanted` as its runtime folder (nullopt:
// without one), from its environment (NUL-separated "NAME=VALUE"). An
// environment that cannot be read tells nothing, and does not count.
bool startedWithRuntimeFolder(const fs::path& process, const std::optional<std::string>& wanted) {
    std::ifstream variables(process / "environ", std::ios::binary);
    if (!variables.is_open()) return false;
    std::string entry;
    while (std::getline(variables, entry, '\0'))
        if (entry.rfind(RuntimeVariable, 0) == 0)
            return entry.substr(RuntimeVariable.size()) == wanted;
    return !wanted;
}

std::optional<std::string> ownRuntimeFolder() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (folder == nullptr) return std::nullopt;
    return std::string(folder);
}

}  // namespace

ProcessTable::ProcessTable() : ProcessTable("/proc", ::getuid(), ownRuntimeFolder()) {}

ProcessTable::ProcessTable(std::string procRoot, uid_t user,
                           std::optional<std::string> runtimeFolder)
    : procRoot_(std::move(procRoot)), user_(user), runtimeFolder_(std::move(runtimeFolder)) {}

bool ProcessTable::running(const std::string& program) {
    std::error_code error;
    // Processes come and go while the table is read: an entry that vanished
    // on the way is skipped, not an error.
    for (fs::directory_iterator it(procRoot_, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& process = it->path();
        // The executable's name first: one system call rules out nearly
        // every process, before any file is read.
        if (!isProcessId(process.filename().string())) continue;
        if (executableName(process) != program) continue;
        if (realUser(process) != user_) continue;
        if (startedWithRuntimeFolder(process, runtimeFolder_)) return true;
    }
    return false;
}

}  // namespace korvan::services
