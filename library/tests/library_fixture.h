#pragma once
// A library instance on a scripted board, opened as board 0, with its 50 ms
// settling waits recorded instead of slept.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fake_bridge.h"
#include "library.h"

namespace tarnixio::testing {

class LibraryOnFakeBoard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(lib.openhw(0), 1);
        board.forgetCalls();
    }

    FakeBoard board;
    std::vector<std::chrono::milliseconds> sleeps;
    Library lib{[this](std::int32_t) { return board.makeBridge(); },
                [this](std::chrono::milliseconds ms) { sleeps.push_back(ms); }};
};

}  // namespace tarnixio::testing

namespace tarnixio::testing {

// One operation on the scripted board: the result, and the one-byte register
// writes that went through, in order.
struct SequenceCase {
    std::string name;
    std::function<std::int32_t(Library&)> call;
    std::int32_t result;
    std::vector<ByteWrite> writes;
    // Scripts reads or failures before the call.
    std::function<void(FakeBoard&)> prepare = [](FakeBoard&) {};
    // The operation gives up at its first failed write: nothing may follow it.
    bool endsAtFailure = false;
};

class RegisterSequence : public LibraryOnFakeBoard,
                         public ::testing::WithParamInterface<SequenceCase> {};

// Preparations of the scripted board for a case.
inline auto failing(std::uint8_t address) {
    return [address](FakeBoard& b) { b.failRegister(address); };
}
inline auto reading(std::uint8_t address, std::vector<std::uint8_t> bytes) {
    return [address, bytes](FakeBoard& b) { b.script(address, bytes); };
}

inline void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::string caseName(const ::testing::TestParamInfo<SequenceCase>& info) {
    return info.param.name;
}

}  // namespace tarnixio::testing
