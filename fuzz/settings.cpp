// korvan.ini as both programs read it: any bytes give each key a value or its
// default (the [Devices] section with its fallbacks, the instrument's own
// section through the 255-byte profile read and the number rule), and the
// in-place edit of the file keeps what it does not change: the key written
// reads back the value, every other key reads as before.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini_values.h"
#include "services/device_settings.h"
#include "services/profile_text.h"
#include "services/settings_file.h"
#include "services/text_encoding.h"

namespace {

using namespace korvan;

struct Key {
    const char* section;
    const char* key;
};

constexpr std::array<Key, 14> Keys{{
    {app::SystemSection, app::KeyLanguage},
    {app::SystemSection, app::KeyAutoPowerOff},
    {app::SystemSection, app::KeyMouseCursor},
    {app::SystemSection, app::KeyCable5Coef},
    {app::SystemSection, app::KeyCable30Coef},
    {app::SystemSection, app::KeyCable50Coef},
    {app::SystemSection, app::KeyCableLength},
    {services::DevicesSection, "SerialPort"},
    {services::DevicesSection, "Board"},
    {services::DevicesSection, "PowerOff"},
    {services::DevicesSection, "ExportRoot"},
    {services::DevicesSection, "ExportDisk"},
    {services::DevicesSection, "ParallelInitOnReset"},
    {"Extra", "Key"},
}};

// One file in a private folder, rewritten for every input: the readers take a
// path, as in the programs.
class ScratchFile {
  public:
    ScratchFile() {
        std::string folder = "/tmp/korvan-fuzz-settings-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) std::abort();
        folder_ = folder;
        path_ = folder + "/korvan.ini";
    }
    ~ScratchFile() {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string& hold(std::string_view bytes) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path_;
    }

  private:
    std::string folder_;
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const services::SettingsFile file(scratch.hold(bytes));
    std::vector<std::string> warnings;
    (void)services::readDeviceSettings(file, warnings);
    for (const Key& k : Keys) {
        const std::string value = app::ReadIniValue(file, k.section, k.key);
        if (services::firstCharacters(value, app::IniValueMaxChars) != value) std::abort();
        (void)app::roundToInt16(app::leadingNumber(value));
    }

    // The edit the cable-length label makes, on a key chosen by the input.
    const services::ProfileText before{std::string(bytes)};
    const Key& written = Keys[size % Keys.size()];
    const std::optional<std::string> edited = before.withValue(written.section, written.key, "30");
    if (!edited) return 0;
    const services::ProfileText after{*edited};
    const auto readBack = after.rawValue(written.section, written.key);
    if (!readBack || services::trimProfileBlanks(*readBack) != "30") std::abort();
    for (const Key& k : Keys) {
        if (&k == &written) continue;
        if (before.rawValue(k.section, k.key) != after.rawValue(k.section, k.key)) std::abort();
    }
    return 0;
}
