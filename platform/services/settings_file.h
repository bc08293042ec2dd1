#pragma once
// A settings file with the semantics of a Windows profile file: sections and
// keys match case-insensitively, the first match wins, a missing file, section
// or key reads as the default, and a write changes only its own line and keeps
// the rest of the file byte for byte, its line ends included. Files from the
// old instrument and its Windows-era peers are in the Chinese ANSI code page
// (GBK) or, saved by Notepad as "Unicode", in UTF-16 with a byte-order mark; a
// file without a mark is read as UTF-8 when it is valid UTF-8, else as GBK. A
// file is written back in the encoding it was read in; a new (or ASCII-only)
// file is written as GBK with CR LF line ends, as the Windows service writes
// it. Values and names are UTF-8 inside the program.

#include <string>

#include "services/small_file.h"

namespace korvan::services {

class SettingsFile {
  public:
    // `steps` are the system calls a write rests on; a test passes ones that fail.
    explicit SettingsFile(std::string path, ReplaceSteps steps = ReplaceSteps::system())
        : path_(std::move(path)), steps_(std::move(steps)) {}

    const std::string& path() const { return path_; }

    // The value with surrounding blanks (tab, LF, VT, FF, CR, space, ^Z) and
    // one pair of enclosing quotes removed, or `fallback`.
    std::string read(const std::string& section, const std::string& key,
                     const std::string& fallback = {}) const;
    // Writes the value, creating the section or key as needed. False when the
    // file cannot be written, or the value cannot be held in the file's
    // encoding; the old file then stays as it was.
    bool write(const std::string& section, const std::string& key, const std::string& value);

  private:
    std::string path_;
    ReplaceSteps steps_;
};

}  // namespace korvan::services
