#pragma once
// A small disk for the tests of full and read-only disks: `check` runs in a
// child process with a private mount namespace and a tmpfs of the given
// options mounted at `mountPoint`, so the mount disappears with the child
// whatever happens. Without the right to mount, the child first becomes root
// of its own user namespace, where a tmpfs may be mounted by anyone. The
// child's answer: "" when the check passed, otherwise what failed (a machine
// that allows neither way fails the test with the reason). Build everything
// the check uses inside it, after the mount.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace korvan::test_support {

// A mount namespace of the calling process's own; an unprivileged user gets it
// inside a new user namespace in which it is root.
inline bool enterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0) return true;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    return true;
}

inline std::string onSmallTmpfs(const std::filesystem::path& mountPoint, const char* options,
                                const std::function<std::string()>& check) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string answer;
        if (!enterPrivateMountNamespace() ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options) != 0)
            answer = std::string("no private tmpfs here (") + std::strerror(errno) + ")";
        else
            answer = check();
        [[maybe_unused]] const auto put = ::write(pipeFds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the child process did not finish";
    return answer;
}

// Makes the mounted tmpfs at `mountPoint` read-only (inside the check).
inline bool remountReadOnly(const std::filesystem::path& mountPoint) {
    return ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace korvan::test_support
