#pragma once
// The instrument's folders on this machine. The settings folder holds
// korvan.ini, the calibration file and JS.chm; the data folder holds wave/.
//  - "--home DIR": both are DIR, on any system.
//  - An installed copy (the program in PREFIX/bin beside PREFIX/share/korvan
//    with its default korvan.ini): the user's XDG folders, settings in
//    $XDG_CONFIG_HOME/korvan (~/.config/korvan), data in $XDG_DATA_HOME/korvan
//    (~/.local/share/korvan). /usr/bin is no place for a user's files.
//  - Otherwise (a build tree, or the instrument's image with everything in one
//    folder): both are the program's own folder.

#include <filesystem>
#include <optional>
#include <string>

namespace korvan::services {

// Subfolder of PREFIX/share, and of the XDG base folders, that is ours.
inline constexpr const char* KorvanFolderName = "korvan";
// The data folder's folder of wave files, which saving expects to exist.
inline constexpr const char* WaveSubfolderName = "wave";

struct ApplicationFolders {
    std::filesystem::path settings;
    std::filesystem::path data;
};

// The XDG variables and HOME as the process sees them.
struct UserEnvironment {
    std::string home;
    std::string configHome;
    std::string dataHome;

    static UserEnvironment fromProcess();
};

// From /proc/self/exe; the current folder when that cannot be read.
std::string programFolder();

// PREFIX/share/korvan for a program in PREFIX/bin when it holds a korvan.ini:
// the mark of an installed copy. nullopt otherwise.
std::optional<std::filesystem::path> installedDefaults(const std::filesystem::path& programFolder);

// An XDG base folder: `value` when it is an absolute path (a relative one is
// invalid and ignored), else `home`/`fallback`; nullopt without either.
std::optional<std::filesystem::path> xdgBaseFolder(const std::string& value,
                                                   const std::string& home,
                                                   const std::filesystem::path& fallback);

// The rule above. An installed copy makes its folders (0700, as XDG asks) and,
// on the first run, copies the default korvan.ini into the settings folder
// (never over an existing one) and makes the data folder's wave/, where saving
// expects it. nullopt with `error` set when --home is no folder, or when the
// user's folders cannot be found or made.
std::optional<ApplicationFolders> applicationFolders(const std::string& home,
                                                     const std::filesystem::path& programFolder,
                                                     const UserEnvironment& environment,
                                                     std::string& error);

}  // namespace korvan::services
