#pragma once
// A settings file with the semantics of a Windows profile file: sections and
// keys match case-insensitively, the first match wins, a missing file, section
// or key reads as the default, and a write changes only its own line and keeps
// the rest of the file byte for byte. Files from the old instrument are in the
// Chinese code page (GBK); a file is read as UTF-8 when it is valid UTF-8, else
// as GBK, and written back in the encoding it was read in. New files are UTF-8.
// Values and names are UTF-8 inside the program.

#include <string>

namespace korvan::services {

class SettingsFile {
  public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The value with surrounding blanks removed, or `fallback`.
    std::string read(const std::string& section, const std::string& key,
                     const std::string& fallback = {}) const;
    // Writes the value, creating the section or key as needed. False when the
    // file cannot be written; the old file then stays as it was.
    bool write(const std::string& section, const std::string& key, const std::string& value);

  private:
    std::string path_;
};

}  // namespace korvan::services
