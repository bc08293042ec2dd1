// This program must run with umockdev's preload library, or libusb would list
// the machine's real bus. Started without it (by hand, or by a tool that runs
// test programs bare), it starts itself again with it, before any test runs.
//
// The preload library then comes ahead of everything else, the sanitizer's
// runtime included; under ASan that runtime would refuse to start, so its
// built-in defaults turn the link-order check off (options from ASAN_OPTIONS
// still come on top). Unused in a build without ASan.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() {
    return "verify_asan_link_order=0";
}

namespace {

constexpr const char* kPreload = "libumockdev-preload.so.0";

// glibc hands an executable's constructors the program's arguments.
__attribute__((constructor)) void runUnderTheEmulation(int, char** argv, char**) {
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, "libumockdev-preload.so")) return;
    const std::string wanted =
        preload && *preload ? std::string(kPreload) + ":" + preload : std::string(kPreload);
    ::setenv("LD_PRELOAD", wanted.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    // Not restarted: the tests' own check says why.
}

}  // namespace
