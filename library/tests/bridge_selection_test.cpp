// Which backend TARNIXIO_BRIDGE names.

#include "selection/bridge_selection.h"

#include <gtest/gtest.h>

namespace tarnixio {
namespace {

// One row: the TARNIXIO_BRIDGE text, the kind it should pick and the socket path it should yield.
struct SpecCase {
    const char* setting;
    BridgeChoice::Kind kind;
    const char* path;
};

class BridgeSpec : public ::testing::TestWithParam<SpecCase> {};

TEST_P(BridgeSpec, NamesTheBackend) {
    const BridgeChoice choice = parseBridgeSpec(GetParam().setting);
    EXPECT_EQ(choice.kind, GetParam().kind);
    EXPECT_EQ(choice.socketPath, GetParam().path);
}

// An empty setting picks usb. Matching is case-sensitive ("USB" gives none). "sim:" needs a
// non-empty path, and a relative path is kept as written.
INSTANTIATE_TEST_SUITE_P(
    Specs, BridgeSpec,
    ::testing::Values(SpecCase{"", BridgeChoice::Kind::usb, ""},
                      SpecCase{"usb", BridgeChoice::Kind::usb, ""},
                      SpecCase{"sim:/run/korvansim/board.sock", BridgeChoice::Kind::sim,
                               "/run/korvansim/board.sock"},
                      SpecCase{"sim:rel/board.sock", BridgeChoice::Kind::sim, "rel/board.sock"},
                      SpecCase{"sim:", BridgeChoice::Kind::none, ""},
                      SpecCase{"USB", BridgeChoice::Kind::none, ""},
                      SpecCase{"simulator", BridgeChoice::Kind::none, ""}));

// Even an unknown backend yields a bridge object; its open and selectAddress both fail.
TEST(BridgeSpec, UnknownBackendIsABoardThatNeverOpens) {
    auto bridge = makeBridge(0, "serial:/dev/ttyS0");
    ASSERT_NE(bridge, nullptr);
    EXPECT_FALSE(bridge->open());
    EXPECT_FALSE(bridge->selectAddress(1));
}

// The socket's folder does not exist, so open has nothing to connect to.
TEST(BridgeSpec, SimBackendWithoutServerDoesNotOpen) {
    auto bridge = makeBridge(0, "sim:/nonexistent/korvan/board.sock");
    EXPECT_FALSE(bridge->open());
}

}  // namespace
}  // namespace tarnixio
