// The bridge's open, select, write and read through Debian's libusb and the
// emulated chip, compared with the board model it reaches.

#include <array>
#include <numeric>

#include "board_registers.h"
#include "emulated_bus.h"

namespace tarnixio::testing {
namespace {

using korvansim::Board;
namespace reg = korvansim::reg;

TEST_F(EmulatedBusTest, OpenDetachesTheKernelDriverAndSetsUpEppInTheVendorsOrder) {
    const std::size_t chip = plugBoard();
    const auto bridge = makeBridge();
    ASSERT_TRUE(bridge->open()) << ::testing::PrintToString(diagnostics);
    bus->withChip(chip, [](korvansim::Ch341Chip& c) {
        EXPECT_TRUE(c.claimed());
        EXPECT_FALSE(c.driver(0)) << "the kernel driver must be off interface 0 while held";
        EXPECT_EQ(c.controlLog(),
                  (std::vector<std::string>{"c0/5f 0000 0000 2", "40/9a 2525 0000 0",
                                            "40/b1 0002 0000 0"}));
    });
    bridge->close();
    bus->withChip(chip, [](korvansim::Ch341Chip& c) {
        EXPECT_FALSE(c.claimed());
        EXPECT_EQ(c.driver(0), std::string(korvansim::Ch341Chip::kKernelDriver))
            << "libusb hands the interface back to the driver it took it from";
    });
    EXPECT_TRUE(diagnostics.empty()) << ::testing::PrintToString(diagnostics);
}

}  // namespace
}  // namespace tarnixio::testing
