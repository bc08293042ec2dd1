#include "program_folder.h"

#include <filesystem>

namespace korvan::services {

std::string programFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path().string() : exe.parent_path().string();
}

}  // namespace korvan::services

namespace korvan::services {

std::optional<std::filesystem::path> applicationFolder(const std::string& home) {
    std::error_code error;
    auto folder = std::filesystem::absolute(home.empty() ? programFolder() : home, error);
    if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
    return folder;
}

}  // namespace korvan::services
