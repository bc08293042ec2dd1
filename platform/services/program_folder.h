#pragma once
// The instrument's application folder: the folder the running program lies
// in, unless --home names another.

#include <filesystem>
#include <optional>
#include <string>

namespace korvan::services {

// From /proc/self/exe; the current folder when that cannot be read.
std::string programFolder();

// `home` made absolute, or the program's folder when `home` is empty;
// nullopt when that is no existing folder.
std::optional<std::filesystem::path> applicationFolder(const std::string& home);

}  // namespace korvan::services
