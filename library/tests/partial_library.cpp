// A stand-in for an older or broken libtarnixio.so that has only two of the
// exports, to show that the binding finds exports by name and answers for the
// missing ones.

#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) std::int32_t openhw(std::int32_t board) {
    return board == 0 ? 1 : 0;
}

__attribute__((visibility("default"))) std::int32_t rdzqb(std::int32_t address,
                                                          std::int32_t board) {
    return address + board;
}
}
