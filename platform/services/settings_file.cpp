#include "settings_file.h"

#include "profile_text.h"
#include "small_file.h"
#include "text_encoding.h"

namespace korvan::services {
namespace {

// A settings file is a few hundred bytes; anything far larger is not one,
// and reading it whole would only cost time.
constexpr std::size_t kMaxFileSize = 1024 * 1024;

// The Windows service reads into the caller's 255-character buffer, which
// holds at most 254 characters and the terminator.
constexpr std::size_t kMaxValueCharacters = 254;

// What the Windows service hands out for a value as written in the file:
// blanks around it removed, then one pair of enclosing quotes, double or
// single, then cut to the buffer.
std::string profileValue(std::string_view raw) {
    std::string_view value = trimProfileBlanks(raw);
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    if (quoted) value = value.substr(1, value.size() - 2);
    return std::string(firstCharacters(value, kMaxValueCharacters));
}

}  // namespace

std::string SettingsFile::read(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
    SmallFileRead file = readSmallFile(path_, kMaxFileSize);
    if (file.status != SmallFileRead::Status::Ok) return fallback;
    const auto raw = ProfileText(std::move(file.bytes)).rawValue(section, key);
    return raw ? profileValue(*raw) : fallback;
}

bool SettingsFile::write(const std::string& section, const std::string& key,
                         const std::string& value) {
    SmallFileRead file = readSmallFile(path_, kMaxFileSize);
    if (file.status != SmallFileRead::Status::Ok && file.status != SmallFileRead::Status::Missing) {
        return false;
    }
    const auto updated = ProfileText(std::move(file.bytes)).withValue(section, key, value);
    return updated && replaceFileAtomically(path_, *updated, steps_);
}

}  // namespace korvan::services
