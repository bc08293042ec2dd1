/*
 * Decides where the instrument's settings and data live and prepares them for use.
 * applicationFolders takes --home first, then looks for an installed copy with installedDefaults,
 * and only then resolves the XDG bases with xdgBaseFolder. For an installed copy it makes the
 * settings folder and data/wave with makeUserFolder before provideDefaultSettings copies the
 * shipped korvan.ini, so the copy always has a folder to land in. The steps share nothing but the
 * paths passed along and the error string each fills on failure.
 */
#include "program_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "services/device_settings.h"
#include "services/small_file.h"

namespace korvan::services {
namespace fs = std::filesystem;

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give "", which xdgBaseFolder treats as absent.
    return value != nullptr ? value : "";
}

// Makes `folder` and any missing parents; new ones get 0700, existing ones
// keep their mode.
bool makeUserFolder(const fs::path& folder, std::string& error) {
    std::error_code failure;
    // An existing folder ends the recursion, so parents are walked upward only until one is found.
    if (fs::is_directory(folder, failure)) return true;
    // The parent_path() != folder test stops at the root, whose parent is itself; a relative path
    // stops at its first component, which has no parent.
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !makeUserFolder(folder.parent_path(), error))
        return false;
    // A failed mkdir still counts as success when a directory is there afterwards, such as one
    // made by another process in between; an existing plain file of that name is an error.
    if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder, failure)) {
        error = "cannot make the folder " + folder.string() + ": " +
                std::generic_category().message(errno);
        return false;
    }
    return true;
}

// The settings file of a first run: the shipped default, written whole.
bool provideDefaultSettings(const fs::path& defaults, const fs::path& settings,
                            std::string& error) {
    const fs::path target = settings / InstrumentSettingsFileName;
    std::error_code failure;
    // symlink_status makes a dangling link or any other existing entry count as present, so
    // nothing already there is overwritten.
    if (fs::exists(fs::symlink_status(target, failure))) return true;
    // Anything larger than this is not the file we ship.
    constexpr std::size_t DefaultSettingsLimit = 64 * 1024;
    const fs::path source = defaults / InstrumentSettingsFileName;
    // Any status but Ok fails the first run rather than writing a partial or empty settings file.
    const SmallFileRead read = readSmallFile(source.string(), DefaultSettingsLimit);
    if (read.status != SmallFileRead::Status::Ok) {
        error = "cannot read the default settings " + source.string();
        return false;
    }
    if (!replaceFileAtomically(target.string(), read.bytes)) {
        error = "cannot write " + target.string();
        return false;
    }
    return true;
}

}  // namespace

UserEnvironment UserEnvironment::fromProcess() {
    return {environmentValue("HOME"), environmentValue("XDG_CONFIG_HOME"),
            environmentValue("XDG_DATA_HOME")};
}

std::string programFolder() {
    std::error_code error;
    const auto exe = fs::read_symlink("/proc/self/exe", error);
    // The parent of the running executable's link; without a readable /proc/self/exe the current
    // folder is used instead.
    return error ? fs::current_path().string() : exe.parent_path().string();
}

std::optional<fs::path> installedDefaults(const fs::path& programFolder) {
    // Only a folder named exactly bin qualifies: /usr/bin leads to /usr/share/korvan, while a
    // build folder gives nullopt at once.
    if (programFolder.filename() != "bin") return std::nullopt;
    const fs::path defaults = programFolder.parent_path() / "share" / KorvanFolderName;
    std::error_code error;
    if (!fs::is_regular_file(defaults / InstrumentSettingsFileName, error)) return std::nullopt;
    return defaults;
}

std::optional<fs::path> xdgBaseFolder(const std::string& value, const std::string& home,
                                      const fs::path& fallback) {
    // An absolute value wins as it is; otherwise, for example, home "/home/u" with fallback
    // ".config" gives /home/u/.config.
    if (!value.empty() && fs::path(value).is_absolute()) return fs::path(value);
    if (home.empty() || !fs::path(home).is_absolute()) return std::nullopt;
    return fs::path(home) / fallback;
}

std::optional<ApplicationFolders> applicationFolders(const std::string& home,
                                                     const fs::path& programFolder,
                                                     const UserEnvironment& environment,
                                                     std::string& error) {
    std::error_code failure;
    if (!home.empty()) {
        // A relative --home is made absolute against the current folder, and it then serves as
        // both settings and data.
        const auto folder = fs::absolute(home, failure);
        if (failure || !fs::is_directory(folder, failure)) {
            error = "the application folder " + home + " does not exist";
            return std::nullopt;
        }
        return ApplicationFolders{folder, folder};
    }
    const auto defaults = installedDefaults(programFolder);
    // Without installed defaults both folders are the program's folder, and nothing is made or
    // copied.
    if (!defaults) return ApplicationFolders{programFolder, programFolder};

    const auto configBase = xdgBaseFolder(environment.configHome, environment.home, ".config");
    const auto dataBase = xdgBaseFolder(environment.dataHome, environment.home, ".local/share");
    // Both bases must resolve; with HOME unset or relative and no absolute XDG value, the user
    // must give --home.
    if (!configBase || !dataBase) {
        error = "no home folder (HOME) for the settings and wave files; give --home DIR";
        return std::nullopt;
    }
    ApplicationFolders folders{*configBase / KorvanFolderName, *dataBase / KorvanFolderName};
    // The steps short-circuit in this order, so the settings folder exists before the default is
    // copied into it, and error holds the message of the first step that failed.
    if (!makeUserFolder(folders.settings, error) ||
        !makeUserFolder(folders.data / WaveSubfolderName, error) ||
        !provideDefaultSettings(*defaults, folders.settings, error))
        return std::nullopt;
    return folders;
}

}  // namespace korvan::services
