// How register selection and data transfers reach the chip: command bytes,
// units, transfer boundaries and read chunking.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <ostream>
#include <vector>

#include "bridge_fixture.h"

namespace tarnixio::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Bytes count up from `first` and wrap past 255 because the element type is uint8_t.
std::vector<std::uint8_t> counting(std::size_t size, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Each address goes out as exactly one bulk OUT to endpoint 0x02 holding 0xA7 and the address,
// including the edge values 0 and 255.
TEST_F(BridgeTest, SelectingARegisterSendsTheAddressCommand) {
    openSingleBoard();
    for (const std::uint8_t address : {0, 97, 159, 255}) {
        usb.mark();
        ASSERT_TRUE(bridge->selectAddress(address));
        const std::vector<Call> calls = usb.callsSinceMark();
        ASSERT_EQ(calls.size(), 1u) << int(address);
        EXPECT_EQ(calls[0].kind, CallKind::BulkOut);
        EXPECT_EQ(calls[0].endpoint, 0x02);
        EXPECT_THAT(calls[0].bytes, ElementsAre(0xA7, address));
    }
}

// A write size paired with the bulk OUT transfer sizes it must produce.
struct WriteCase {
    std::size_t size;
    std::vector<std::size_t> transferSizes;
    // Used by gtest to name the case in failure messages.
    friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.size << " bytes"; }
};

class WriteFraming : public BridgeTest, public ::testing::WithParamInterface<WriteCase> {};

// Every write is split into units, each a 0xA6 command byte plus up to 31 data bytes, packed into
// transfers of at most 4096 bytes.
TEST_P(WriteFraming, SendsUnitsOfACommandByteAndUpTo31DataBytes) {
    openSingleBoard();
    const std::vector<std::uint8_t> data = counting(GetParam().size, 1);
    ASSERT_TRUE(bridge->write(data));

    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> carried;
    for (const Call& call : usb.callsSinceMark()) {
        ASSERT_EQ(call.kind, CallKind::BulkOut);
        ASSERT_EQ(call.endpoint, 0x02);
        sizes.push_back(call.bytes.size());
        // Every unit starts a 32-byte packet with the command byte; only the
        // last unit may be short, so walking by 32 must find them all.
        for (std::size_t unit = 0; unit < call.bytes.size(); unit += 32) {
            ASSERT_EQ(call.bytes[unit], 0xA6) << "unit at " << unit;
            const std::size_t end = std::min(unit + 32, call.bytes.size());
            // A unit holding only the command byte would mean an empty unit was sent.
            ASSERT_GT(end - unit, 1u) << "a unit without data";
            // The data bytes of all units are gathered so they can be compared with what was
            // written, in order.
            carried.insert(carried.end(), call.bytes.begin() + long(unit) + 1,
                           call.bytes.begin() + long(end));
        }
    }
    // Worked example for 4096 bytes: 128 full units fill the first 4096-byte transfer and carry
    // 3968 bytes. The remaining 128 bytes need 4 full units and one of 4, so 4·32 + 5 = 133.
    EXPECT_THAT(sizes, ElementsAreArray(GetParam().transferSizes));
    EXPECT_EQ(carried, data);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WriteFraming,
    ::testing::Values(WriteCase{1, {2}},             //
                      WriteCase{31, {32}},           // one full unit
                      WriteCase{32, {34}},           // a full unit and one of 1 byte
                      WriteCase{62, {64}},           // two full units
                      WriteCase{4096, {4096, 133}},  // 128 units, then 4 full and one of 4
                      WriteCase{4097, {4096, 134}}),
    [](const auto& info) { return "Bytes" + std::to_string(info.param.size); });

// The chip version picks the read unit. A read must make fullRequests requests of `unit` bytes,
// then one request of `tail` bytes if tail is nonzero.
struct ReadCase {
    std::uint16_t version;
    std::size_t size;
    std::size_t fullRequests;
    std::size_t unit;
    std::size_t tail;
    friend void PrintTo(const ReadCase& c, std::ostream* out) {
        *out << c.size << " bytes from chip version 0x" << std::hex << int(c.version);
    }
};

class ReadChunking : public BridgeTest, public ::testing::WithParamInterface<ReadCase> {};

// Every read request is a two-byte 0xAC command to endpoint 0x02 asking for at most one unit, and
// its answer is taken from endpoint 0x82.
TEST_P(ReadChunking, AsksForAtMostOneUnitPerRequestAndFillsTheBufferInOrder) {
    const ReadCase& c = GetParam();
    openSingleBoard(c.version);
    std::vector<std::uint8_t> buffer(c.size, 0xEE);
    ASSERT_TRUE(bridge->read(buffer));

    std::vector<std::size_t> expected(c.fullRequests, c.unit);
    if (c.tail > 0) expected.push_back(c.tail);
    std::vector<std::size_t> asked;
    const std::vector<Call> calls = usb.callsSinceMark();
    // The recorded calls must come as request/answer pairs.
    ASSERT_EQ(calls.size() % 2, 0u);
    for (std::size_t i = 0; i < calls.size(); i += 2) {
        const Call& request = calls[i];
        const Call& answer = calls[i + 1];
        ASSERT_EQ(request.kind, CallKind::BulkOut);
        ASSERT_EQ(request.endpoint, 0x02);
        ASSERT_EQ(request.bytes.size(), 2u);
        ASSERT_EQ(request.bytes[0], 0xAC);
        ASSERT_EQ(answer.kind, CallKind::BulkIn);
        ASSERT_EQ(answer.endpoint, 0x82);
        // Room for whole packets, so a longer answer is seen, not lost.
        ASSERT_EQ(answer.length, (request.bytes[1] + 31u) / 32 * 32);
        ASSERT_EQ(request.timeout, Ch341Bridge::kBulkTimeout);
        ASSERT_EQ(answer.timeout, Ch341Bridge::kBulkTimeout);
        asked.push_back(request.bytes[1]);
    }
    EXPECT_THAT(asked, ElementsAreArray(expected));
    // The fake's data port counts from 0, so the buffer must match that count exactly.
    EXPECT_EQ(buffer, counting(c.size));
}

// Worked example for 4096 bytes on the CH341A: 18·224 = 4032, leaving a tail of 64. On the old
// chip it is 132·31 = 4092, leaving 4. For 262152 bytes it is 1170·224 = 262080 plus 72.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadChunking,
    ::testing::Values(
        ReadCase{kOldChipVersion, 1, 0, 31, 1}, ReadCase{kCh341aVersion, 1, 0, 224, 1},
        ReadCase{kOldChipVersion, 31, 1, 31, 0}, ReadCase{kCh341aVersion, 31, 0, 224, 31},
        ReadCase{kOldChipVersion, 32, 1, 31, 1}, ReadCase{kCh341aVersion, 32, 0, 224, 32},
        ReadCase{kCh341aVersion, 223, 0, 224, 223}, ReadCase{kCh341aVersion, 224, 1, 224, 0},
        ReadCase{kCh341aVersion, 225, 1, 224, 1}, ReadCase{kOldChipVersion, 4096, 132, 31, 4},
        ReadCase{kCh341aVersion, 4096, 18, 224, 64},
        // a whole oscilloscope read-out in one go
        ReadCase{kCh341aVersion, 262152, 1170, 224, 72}),
    [](const auto& info) {
        // Naming the case by chip version keeps the generated test names unique for each size and
        // chip pair.
        return std::string(info.param.version >= kCh341aVersion ? "Ch341a" : "OldChip") + "Bytes" +
               std::to_string(info.param.size);
    });

// Empty reads and writes return true and make no USB call at all.
TEST_F(BridgeTest, ZeroByteTransfersSucceedWithoutTouchingTheBus) {
    openSingleBoard();
    EXPECT_TRUE(bridge->read({}));
    EXPECT_TRUE(bridge->write({}));
    EXPECT_THAT(usb.callsSinceMark(), IsEmpty());
}

// Each case uses a fresh fake with one scripted fault. A single short or failed transfer must make
// the whole call return false.
TEST_F(BridgeTest, ShortOrFailedBulkTransfersFailTheCall) {
    struct Case {
        const char* name;
        CallKind kind;
        int ordinal;
        Outcome outcome;
        // Captureless lambdas convert to this plain function pointer.
        bool (*run)(Bridge&);
    };
    const Case cases[] = {
        {"select stalls", CallKind::BulkOut, 0, Outcome::fails(UsbError::Pipe),
         [](Bridge& b) { return b.selectAddress(7); }},
        {"select times out", CallKind::BulkOut, 0, Outcome::fails(UsbError::Timeout),
         [](Bridge& b) { return b.selectAddress(7); }},
        {"second write transfer short", CallKind::BulkOut, 1, Outcome::movesOnly(100),
         [](Bridge& b) { return b.write(std::vector<std::uint8_t>(5000)); }},
        {"read request short", CallKind::BulkOut, 0, Outcome::movesOnly(1),
         [](Bridge& b) {
             std::vector<std::uint8_t> buffer(10);
             return b.read(buffer);
         }},
        {"third answer short", CallKind::BulkIn, 2, Outcome::movesOnly(30),
         [](Bridge& b) {
             // 1000 bytes are asked for as four 224-byte requests and a 104-byte tail, so the
             // third answer delivering 30 bytes falls short of its 224.
             std::vector<std::uint8_t> buffer(1000);
             return b.read(buffer);
         }},
        {"answer times out", CallKind::BulkIn, 0, Outcome::fails(UsbError::Timeout),
         [](Bridge& b) {
             std::vector<std::uint8_t> buffer(1);
             return b.read(buffer);
         }},
    };
    for (const Case& c : cases) {
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip}};
        fresh.script(c.kind, c.ordinal, c.outcome);
        Ch341Bridge bridge(0, fresh.transport());
        ASSERT_TRUE(bridge.open()) << c.name;
        EXPECT_FALSE(c.run(bridge)) << c.name;
    }
}

}  // namespace
}  // namespace tarnixio::testing
