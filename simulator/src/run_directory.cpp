/*
 * Keeps the run folder's two entries in order. The constructor refuses a folder whose socket path
 * would not fit a sockaddr_un and creates the folder if needed. linkPanel() replaces any old link
 * and marks it, so that only a link this object placed is unlinked by the destructor.
 * clearSocket() removes a leftover socket only after a connect attempt finds nobody listening on
 * it.
 */
#include "run_directory.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "unique_fd.h"

namespace korvansim {
namespace fs = std::filesystem;

namespace {

bool someoneListens(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path too long for sun_path counts as no listener. The copy includes the terminating NUL.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A successful connect means a live server. A refused connection, as on a socket left by a
    // dead process, gives false.
    return fd &&
           ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

RunDirectory::RunDirectory(const std::string& dir) : dir_(dir) {
    // One byte of sun_path is kept for the terminating NUL, hence the "- 1" in the message.
    if (socketPath().size() >= sizeof(sockaddr_un::sun_path)) {
        throw RunDirectoryError("'" + socketPath() + "' is too long for a socket path (at most " +
                                std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " characters)");
    }
    std::error_code error;
    // An existing folder is used as it is, and its permissions are not changed.
    if (fs::exists(dir_, error)) {
        if (!fs::is_directory(dir_, error))
            throw RunDirectoryError("'" + dir + "' exists and is not a folder");
        return;
    }
    // create_directories returns false without an error when the folder already exists, so only a
    // set error is fatal.
    if (!fs::create_directories(dir_, error) && error) {
        throw RunDirectoryError("cannot create folder '" + dir + "': " + error.message());
    }
    // Replaces the mode with owner read, write and search only; a failure here is not reported.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace, error);
}

RunDirectory::~RunDirectory() {
    // The socket is not removed here, only the link.
    if (linked_) ::unlink(panelPath().c_str());
}

void RunDirectory::linkPanel(const std::string& slavePath) {
    const fs::path link = panelPath();
    std::error_code error;
    const auto status = fs::symlink_status(link, error);
    // symlink_status does not follow the link, so a dangling link from an earlier run is still
    // found and replaced. A regular file or folder under that name is refused.
    if (fs::exists(status)) {
        if (!fs::is_symlink(status))
            throw RunDirectoryError("'" + link.string() + "' exists and is not a link");
        // A failed removal is not reported here; create_symlink then fails and reports it.
        fs::remove(link, error);
    }
    fs::create_symlink(slavePath, link, error);
    if (error)
        throw RunDirectoryError("cannot create link '" + link.string() + "': " + error.message());
    linked_ = true;
}

void RunDirectory::clearSocket() const {
    const std::string path = socketPath();
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    // Because the status is not followed, a symbolic link pointing at a socket is refused as not a
    // socket.
    if (!fs::exists(status)) return;
    if (status.type() != fs::file_type::socket)
        throw RunDirectoryError("'" + path + "' exists and is not a socket");
    if (someoneListens(path))
        throw RunDirectoryError("'" + path + "' is served by another simulator");
    fs::remove(path, error);
}

}  // namespace korvansim
