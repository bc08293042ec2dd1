// This program runs with umockdev's preload library ahead of everything else,
// the sanitizer's runtime included; under ASan that runtime would then refuse
// to start. Its built-in defaults let it start (options from ASAN_OPTIONS
// still come on top). Unused in a build without ASan.

extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() {
    return "verify_asan_link_order=0";
}
