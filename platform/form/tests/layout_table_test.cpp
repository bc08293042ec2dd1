// A form built from a layout table: every row becomes a control of its kind in
// its container, with the row's look; faults of the table fail at build time.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <typeinfo>

#include "form/designed_form.h"
#include "form/virtual_event_loop.h"

using namespace korvan::form;

namespace {

using K = ControlKind;

// Read back by the first test: name, title, width and back colour, with the form not yet shown.
const FormSpec kDesign = {
    .name = "frmTest", .caption = "Test", .width = 6000, .height = 4000, .back = Color{0x8080FF}};

// Rows are built in order, so a container row such as Frame1 or picTrace must come before the rows
// inside it, and later rows lie in front. Line3's ends are twips within picTrace, and lblHint
// gives no size because autoSize derives it.
const std::array kRows = {
    ControlSpec{
        .name = "Frame1", .kind = K::Frame, .left = 100, .top = 200, .width = 3000, .height = 2000},
    ControlSpec{.name = "cmdKey",
                .index = 3,
                .kind = K::Button,
                .container = "Frame1",
                .left = 120,
                .top = 240,
                .width = 1695,
                .height = 855,
                .back = Color{0xFFFF00},
                .font = {"宋体", 24, true},
                .caption = "3",
                .tag = "t",
                .toolTip = "tip",
                .enabled = false},
    // Names the form itself as its container, as a table may.
    ControlSpec{.name = "lblHint",
                .container = "frmTest",
                .left = 50,
                .top = 60,
                .transparent = true,
                .font = {"宋体", 12, false},
                .autoSize = true,
                .caption = "找故障点ab"},
    ControlSpec{
        .name = "picTrace", .kind = K::Surface, .width = 500, .height = 400, .drawWidth = 2},
    ControlSpec{.name = "Line3",
                .index = 0,
                .kind = K::Line,
                .container = "picTrace",
                .fore = Color{0x404040},
                .visible = false,
                .ends = {10, 20, 10, 380},
                .style = LineStyle::Dot},
    ControlSpec{.name = "TimerTick", .kind = K::Timer},
    ControlSpec{.name = "File1", .kind = K::FileList, .width = 900, .height = 900},
};

// The loop is declared before the designed form, so it already exists when DesignedForm receives
// it.
struct DesignedFormTest : ::testing::Test {
    VirtualEventLoop loop;
    DesignedForm designed{kDesign, kRows, loop};
};

TEST_F(DesignedFormTest, RowsBecomeControlsOfTheirKindInTheirContainers) {
    const Form& form = designed.form();
    EXPECT_EQ(form.name(), "frmTest");
    EXPECT_EQ(form.title(), "Test");
    EXPECT_EQ(form.width(), 6000);
    EXPECT_EQ(form.backColor(), Color{0x8080FF});
    EXPECT_FALSE(form.shown());

    // The call operator finds a row's control by name and index; cmdKey and Line3 need their
    // index, while rows without one use the single-argument form.
    const Control& key = designed("cmdKey", 3);
    EXPECT_EQ(key.kind(), K::Button);
    EXPECT_EQ(key.container(), &designed("Frame1"));
    EXPECT_EQ((std::array{key.left(), key.top(), key.width(), key.height()}),
              (std::array{120, 240, 1695, 855}));
    EXPECT_EQ(key.backColor(), Color{0xFFFF00});
    EXPECT_EQ(key.font(), (Font{"宋体", 24, true}));
    EXPECT_EQ(key.caption(), "3");
    EXPECT_EQ(key.tag(), "t");
    EXPECT_EQ(key.toolTip(), "tip");
    EXPECT_FALSE(key.enabled());

    EXPECT_EQ(designed("lblHint").container(), &form);
    EXPECT_EQ(designed.surface("picTrace").drawWidth(), 2);
    LineObject& line = designed.line("Line3", 0);
    EXPECT_EQ(line.container(), &designed("picTrace"));
    // The row's ends come back in twips, 380 as given.
    EXPECT_DOUBLE_EQ(line.y2Twips(), 380);
    EXPECT_EQ(line.borderStyle(), LineStyle::Dot);
    EXPECT_FALSE(line.visible());
    EXPECT_EQ(designed.timer("TimerTick").interval(), 0);
    EXPECT_EQ(designed.fileList("File1").width(), 900);
    // Later rows lie in front of earlier ones.
    EXPECT_LT(designed("Frame1").zOrder(), designed("File1").zOrder());
}

// Four CJK characters take a full cell of 240 twips each and the two half-width letters 120 each:
// 4·240 + 2·120 = 1200 = 5·240.
TEST_F(DesignedFormTest, AnAutoSizeLabelWithoutASizeIsSizedFromItsCaption) {
    // 12 pt is a cell of 240 twips: four CJK characters and two half-width ones.
    const Control& hint = designed("lblHint");
    EXPECT_EQ(hint.width(), 5 * 240);
    EXPECT_EQ(hint.height(), 240);
}

// A wrong or missing index throws out_of_range; a typed accessor given a row of another kind
// throws bad_cast.
TEST_F(DesignedFormTest, LookupsFailLoudlyForAWrongNameOrKind) {
    EXPECT_THROW(designed("cmdKey", 4), std::out_of_range);
    EXPECT_THROW(designed("cmdKey"), std::out_of_range);
    EXPECT_THROW(designed.surface("Frame1"), std::bad_cast);
    EXPECT_THROW(designed.timer("File1"), std::bad_cast);
    EXPECT_THROW(designed.fileList("TimerTick"), std::bad_cast);
    EXPECT_THROW(designed.line("picTrace"), std::bad_cast);
}

// Three faulty tables: a child listed before its container, the same name twice, and a Form-kind
// row inside a form; each makes the constructor throw logic_error.
TEST(LayoutTableTest, FaultsOfTheTableFailAtBuildTime) {
    VirtualEventLoop loop;
    const ControlSpec frame{.name = "Frame1", .kind = K::Frame};
    const ControlSpec child{.name = "cmdOK", .kind = K::Button, .container = "Frame1"};
    const std::array childFirst = {child, frame};
    const std::array twice = {frame, frame};
    const std::array formInForm = {ControlSpec{.name = "frmInner", .kind = K::Form}};
    EXPECT_THROW(DesignedForm(kDesign, childFirst, loop), std::logic_error);
    EXPECT_THROW(DesignedForm(kDesign, twice, loop), std::logic_error);
    EXPECT_THROW(DesignedForm(kDesign, formInForm, loop), std::logic_error);
}

}  // namespace
