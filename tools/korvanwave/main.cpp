// korvanwave: the instrument's stored wave files outside the instrument.
#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "command_line.h"

namespace {

// Qt's start-up looks into the session's runtime folder. Outside a desktop
// session (cron, sudo, a container) XDG_RUNTIME_DIR is unset, and Qt then
// warns on stderr and leaves a folder /tmp/runtime-USER behind. A painting
// command gets a private runtime folder of its own instead (mkdtemp: mode
// 0700, this user's), removed again when the command ends.
class RuntimeFolder {
  public:
    RuntimeFolder() {
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given != nullptr && *given != '\0') return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/korvanwave-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;  // Qt falls back on its own folder
        folder_ = pattern;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (folder_.empty()) return;
        unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

  private:
    std::string folder_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Qt keeps a reference to the count: it must outlive the application.
    int qtArgc = 1;
    // Declared before the application, so that it outlives it.
    std::unique_ptr<RuntimeFolder> runtimeFolder;
    std::unique_ptr<QGuiApplication> painterApp;
    if (korvan::wavetool::commandPaints(args)) {
        // Pictures are painted offscreen: no display is needed or touched.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        runtimeFolder = std::make_unique<RuntimeFolder>();
        painterApp = std::make_unique<QGuiApplication>(qtArgc, argv);
    }
    return korvan::wavetool::runKorvanwave(args, {std::cout, std::cerr});
}
