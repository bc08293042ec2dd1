/*
 * Tests the form model on a virtual clock: lines on a scaled surface, retained drawing, lookups by
 * design name, reachability, the file list, timers, nested waits, a tick wrap and message boxes.
 * Time moves only when a test runs the loop, so timings are exact.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "form/desktop.h"
#include "form/file_list.h"
#include "form/line_object.h"
#include "form/surface.h"
#include "form/timer.h"
#include "form/virtual_event_loop.h"
#include "test_support/temp_folder.h"

using namespace korvan::form;

namespace {

// Members initialize in declaration order, so form exists when pic is added to it; each fixture
// test starts with picmain at its fresh twips scale.
struct FormFixture : ::testing::Test {
    VirtualEventLoop loop;
    Form form{"frmMain"};
    Surface& pic = form.add<Surface>("picmain", -1, form);
};

// On a surface of 11810 by 5895 twips scaled (0,128)-(2000,-128), the line at 1672 twips reads x1
// = 1672/11810·2000 ≈ 283.15 and its end at 5220 twips reads 128 − 5220/5895·256 ≈ −98.69, while
// its twips stay put.
TEST_F(FormFixture, LineKeepsItsPhysicalPlaceWhenTheScaleChanges) {
    pic.move(120, 540, 11810, 5895);
    auto& grid = form.add<LineObject>("Line3", 2, pic);
    grid.setPointsTwips(1672, 0, 1672, 5220);
    pic.setScale(0, 128, 2000, -128);
    EXPECT_NEAR(grid.x1(), 1672.0 / 11810 * 2000, 1e-9);
    EXPECT_NEAR(grid.y2(), 128 - 5220.0 / 5895 * 256, 1e-9);
    EXPECT_DOUBLE_EQ(grid.x1Twips(), 1672);

    // Set in user units, read back in user units and kept physically.
    grid.setPoints(pic.scaleLeft(), 20, pic.scaleLeft() + pic.scaleWidth(), 20);
    EXPECT_NEAR(grid.y1(), 20, 1e-9);
    // The ends span the full user width, so the right end sits at the surface's full 11810 twips.
    EXPECT_NEAR(grid.x2Twips(), 11810, 1e-9);
}

// Each segment keeps the colour and width in force when line() ran: the later switch to black
// leaves the first segment red.
TEST_F(FormFixture, SurfaceKeepsWhatWasDrawnUntilCleared) {
    pic.setScale(0, 128, 100, -128);
    pic.setForeColor(colors::Red);
    pic.setDrawWidth(2);
    pic.line(1, 0, 2, 5);
    pic.setForeColor(colors::Black);
    pic.line(2, 5, 3, -7);
    ASSERT_EQ(pic.segments().size(), 2u);
    EXPECT_EQ(pic.segments()[0].color, colors::Red);
    EXPECT_EQ(pic.segments()[1].width, 2);
    pic.print("已触发");
    EXPECT_EQ(pic.texts().size(), 1u);
    pic.clear();
    EXPECT_TRUE(pic.segments().empty());
    EXPECT_TRUE(pic.texts().empty());
    // clear also returns the current position, which print had moved down, to the scale's top,
    // 128.
    EXPECT_DOUBLE_EQ(pic.currentY(), 128);
}

// The key is name plus "(index)" without case; a wrong index gives nullptr, an unknown name throws
// from at(), and a repeated name and index throws from add().
TEST_F(FormFixture, FindsControlsByDesignNameIgnoringCase) {
    auto& b = form.add(ControlKind::Button, "cmdSelect", 5, form);
    EXPECT_EQ(form.find("cmdselect(5)"), &b);
    EXPECT_EQ(form.find("cmdSelect(6)"), nullptr);
    EXPECT_THROW(form.at("nothing"), std::out_of_range);
    EXPECT_THROW(form.add(ControlKind::Button, "cmdSelect", 5, form), std::logic_error);
}

TEST_F(FormFixture, ReachableNeedsEveryContainerVisibleAndEnabled) {
    auto& frame = form.add(ControlKind::Frame, "Frame7", -1, form);
    auto& b = form.add(ControlKind::Button, "cmdSelect", 0, frame);
    form.show();
    EXPECT_TRUE(b.reachable());
    frame.setVisible(false);
    EXPECT_FALSE(b.reachable());
    frame.setVisible(true);
    b.setEnabled(false);
    EXPECT_FALSE(b.reachable());
}

// Two masks split by ';' match without case, so c.PCM and d.txt drop out; the sort ignores case,
// and '.' sorts before '2'.
TEST(FileListTest, ListsMatchingFilesSortedAndClicksOnAChangedSelection) {
    const korvan::test_support::TempFolder dir;
    for (const char* n : {"b.TDR", "a.sim", "c.PCM", "d.txt", "A2.tdr"}) dir.write(n, "x");
    Form form("frmMain");
    auto& list = form.add<FileList>("File1", -1, form);
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    list.setPattern("*.TDR;*.SIM");
    list.setPath(dir.path());
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"a.sim", "A2.tdr", "b.TDR"}));
    list.setListIndex(1);
    // Selecting the index already selected raises no second click.
    list.setListIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.fileName(), "A2.tdr");
    std::filesystem::remove(dir.file("a.sim"));
    // Deleting a.sim moves A2.tdr from index 1 to 0, yet it stays selected.
    list.refresh();
    EXPECT_EQ(list.fileName(), "A2.tdr");  // the selection follows its file
    list.setPath(dir.file("missing"));
    EXPECT_EQ(list.listCount(), 0);
}

// Tick is due at 100, 200, … 1000 ms, ten firings; TimerXin fires at 200 ms and its handler stops
// it.
TEST(VirtualLoopTest, TimersRepeatUntilStoppedAndMayStopThemselves) {
    VirtualEventLoop loop;
    Form form("frmMain");
    auto& once = form.add<Timer>("TimerXin", -1, form, loop);
    auto& every = form.add<Timer>("Tick", -1, form, loop);
    int onceFired = 0, everyFired = 0;
    once.onTimer = [&] {
        once.setInterval(0);
        ++onceFired;
    };
    every.onTimer = [&] { ++everyFired; };
    once.setInterval(200);
    every.setInterval(100);
    loop.runFor(1000);
    EXPECT_EQ(onceFired, 1);
    EXPECT_EQ(everyFired, 10);
}

// The post runs on the first step and loops on doEvents until the action due at 50 ms sets inner =
// 1, so the outer handler finishes second.
TEST(VirtualLoopTest, NestedWaitsRunOtherEvents) {
    VirtualEventLoop loop;
    bool released = false;
    int order = 0, inner = 0;
    loop.after(50, [&] {
        inner = ++order;
        released = true;
    });
    loop.post([&] {
        // A handler that waits, letting events run, as the capture wait does.
        while (!released) loop.doEvents();
        ++order;
    });
    loop.runFor(100);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(order, 2);
}

// The counter starts 256 ms before it wraps, so the 500 ms wait must cross the wrap and still end
// on time.
TEST(VirtualLoopTest, WaitMsSurvivesAWrapOfTheTickCounter) {
    VirtualEventLoop loop;
    loop.setTickBase(0xFFFFFF00u);
    const auto start = loop.nowMs();
    waitMs(loop, 500);
    EXPECT_GE(loop.nowMs() - start, 500u);
    EXPECT_LT(loop.nowMs() - start, 510u);
}

// show() blocks while events run: the 10 ms tick runs during the wait, and the acknowledgement 30
// ms after the box appears releases it.
TEST(MessageBoxTest, ShowWaitsForOkWhileEventsRun) {
    VirtualEventLoop loop;
    Desktop desktop(loop);
    auto& boxes = desktop.messageBoxes();
    int ticks = 0;
    boxes.onShown = [&](const MessageRecord&) { loop.after(30, [&] { boxes.acknowledge(); }); };
    loop.after(10, [&] { ++ticks; });
    boxes.show("text", "KORVAN200");
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(boxes.open().empty());
    ASSERT_EQ(boxes.log().size(), 1u);
    EXPECT_EQ(boxes.log()[0].title, "KORVAN200");
    EXPECT_FALSE(boxes.acknowledge());
}

// A bare name finds picmain on frmMain but not cmdKey(3), which needs its dialog's prefix.
TEST(DesktopTest, FindsControlsOfDialogsByPrefix) {
    VirtualEventLoop loop;
    Desktop desktop(loop);
    Form main("frmMain"), dialog("DialogLength");
    desktop.registerForm(main);
    desktop.registerForm(dialog);
    auto& key = dialog.add(ControlKind::Button, "cmdKey", 3, dialog);
    auto& pic = main.add<Surface>("picmain", -1, main);
    EXPECT_EQ(desktop.findControl("DialogLength.cmdKey(3)"), &key);
    EXPECT_EQ(desktop.findControl("picmain"), &pic);
    EXPECT_EQ(desktop.findControl("cmdKey(3)"), nullptr);
}

}  // namespace
