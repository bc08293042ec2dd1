// Logic analyser and digital output sequences.

#include "library_fixture.h"

namespace tarnixio::testing {
namespace {

// Only bit 7 of 163 means triggered. Values 1 to 3 in 167 mean running and 4 means stopped. An
// unreadable register gives -1. An unknown clock writes nothing and returns 1. Trigger mode 2 adds
// the complements of both bytes in 130 and 131: 0xED is ~0x12 and 0xCB is ~0x34. Mode 3 writes
// nothing. Both output calls write 148 then 149 before checking the read-back, so 149 is still
// written when 148 fails, and a mismatch in either gives 0.
INSTANTIATE_TEST_SUITE_P(
    LogicAnalyser, RegisterSequence,
    ::testing::Values(
        SequenceCase{"run", [](Library& l) { return l.runLa(0); }, 1, {{167, 1}}},
        SequenceCase{
            "triggered", [](Library& l) { return l.isLaTriged(0); }, 1, {}, reading(163, {0x80})},
        SequenceCase{"notTriggered",
                     [](Library& l) { return l.isLaTriged(0); },
                     0,
                     {},
                     reading(163, {0x7F})},
        SequenceCase{
            "triggerUnreadable", [](Library& l) { return l.isLaTriged(0); }, -1, {}, failing(163)},
        SequenceCase{
            "running1", [](Library& l) { return l.isLaStoped(0); }, 0, {}, reading(167, {1})},
        SequenceCase{
            "running2", [](Library& l) { return l.isLaStoped(0); }, 0, {}, reading(167, {2})},
        SequenceCase{
            "running3", [](Library& l) { return l.isLaStoped(0); }, 0, {}, reading(167, {3})},
        SequenceCase{
            "stopped4", [](Library& l) { return l.isLaStoped(0); }, 1, {}, reading(167, {4})},
        SequenceCase{
            "stoppedUnreadable", [](Library& l) { return l.isLaStoped(0); }, -1, {}, failing(167)},
        SequenceCase{
            "clock8000", [](Library& l) { return l.setLaClk(8000, 0); }, 1, {{178, 128}, {179, 0}}},
        SequenceCase{
            "clock40", [](Library& l) { return l.setLaClk(40, 0); }, 1, {{178, 0}, {179, 64}}},
        SequenceCase{"clockUnknown", [](Library& l) { return l.setLaClk(3, 0); }, 1, {}},
        SequenceCase{"closeClock", [](Library& l) { return l.closeLaClk(0); }, 1, {{177, 0}}},
        SequenceCase{
            "closeClockFails", [](Library& l) { return l.closeLaClk(0); }, 0, {}, failing(177)},
        SequenceCase{"depths",
                     [](Library& l) { return l.setLaDepth(131072, 0x3FFFF, 0); },
                     1,
                     {{180, 1}, {181, 255}, {182, 255}, {187, 0}, {188, 0}, {189, 0}}},
        SequenceCase{"depthStopsAtFailedWrite",
                     [](Library& l) { return l.setLaDepth(131072, 5, 0); },
                     0,
                     {{180, 1}, {181, 255}, {182, 255}},
                     failing(187),
                     true},
        SequenceCase{"trigPins",
                     [](Library& l) { return l.setLaTrigPin(0xBEEF, 0); },
                     1,
                     {{161, 0xBE}, {162, 0xEF}}},
        SequenceCase{"trigDataMode1",
                     [](Library& l) { return l.setLaTrigData(0x1234, 1, 0); },
                     1,
                     {{191, 1}, {128, 0x12}, {129, 0x34}}},
        SequenceCase{"trigDataMode2",
                     [](Library& l) { return l.setLaTrigData(0x1234, 2, 0); },
                     1,
                     {{191, 2}, {128, 0x12}, {129, 0x34}, {130, 0xED}, {131, 0xCB}}},
        SequenceCase{"trigDataMode3WritesNothing",
                     [](Library& l) { return l.setLaTrigData(0x1234, 3, 0); },
                     1,
                     {}},
        SequenceCase{"trigDataStopsAtFailedWrite",
                     [](Library& l) { return l.setLaTrigData(0x1234, 2, 0); },
                     0,
                     {{191, 2}, {128, 0x12}, {129, 0x34}},
                     failing(130),
                     true},
        SequenceCase{"outputCtrl",
                     [](Library& l) { return l.ioOutPutCtrl(0xA55A, 0); },
                     1,
                     {{148, 0xA5}, {149, 0x5A}}},
        SequenceCase{"outputData",
                     [](Library& l) { return l.ioOutPutData(0xA55A, 0); },
                     1,
                     {{148, 0xA5}, {149, 0x5A}}},
        SequenceCase{"outputHighReadsBackWrong",
                     [](Library& l) { return l.ioOutPutCtrl(0xA55A, 0); },
                     0,
                     {{148, 0xA5}, {149, 0x5A}},
                     reading(148, {0})},
        SequenceCase{"outputDataHighReadsBackWrong",
                     [](Library& l) { return l.ioOutPutData(0xA55A, 0); },
                     0,
                     {{148, 0xA5}, {149, 0x5A}},
                     reading(148, {0xA4})},
        SequenceCase{"outputHighUnreachable",
                     [](Library& l) { return l.ioOutPutCtrl(0xA55A, 0); },
                     0,
                     {{149, 0x5A}},
                     failing(148)},
        SequenceCase{"outputLowReadsBackWrong",
                     [](Library& l) { return l.ioOutPutData(0xA55A, 0); },
                     0,
                     {{148, 0xA5}, {149, 0x5A}},
                     reading(149, {0x5B})}),
    caseName);

using LaReadOut = LibraryOnFakeBoard;

// The start comes from 184 to 186, which read 1, 0, 0 here. Then 164 to 167 are written, and the
// data is read from 168, ending with a 64-byte transfer. The scripted bytes 9, 8, 7 arrive in the
// caller's buffer from index 0.
TEST_F(LaReadOut, UsesItsOwnPointerStartControlAndDataRegisters) {
    board.script(184, {1});
    board.script(185, {0});
    board.script(186, {0});
    board.script(168, {9, 8, 7});
    std::vector<std::uint8_t> buffer(2 * 131072 + 8);
    ASSERT_EQ(lib.readLaData(buffer.data(), 131072, 200, 0), 1);
    EXPECT_EQ(board.byteReads(), (std::vector<std::uint8_t>{184, 185, 186}));
    EXPECT_EQ(board.byteWrites(),
              (std::vector<ByteWrite>{{166, 2}, {165, 255}, {164, 56}, {167, 2}, {167, 0}}));
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[2], 7);
    EXPECT_EQ(board.calls().back().address, 168);
    EXPECT_EQ(board.calls().back().length, 64u);
}

}  // namespace
}  // namespace tarnixio::testing
