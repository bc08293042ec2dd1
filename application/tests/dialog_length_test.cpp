// DialogLength as the operator meets it: shown over the main form without
// waiting, in the interface language, keys that type, OK and Cancel that
// close it, and its controls within reach of the automation socket.
#include "dialogs/dialog_length.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dialog_fixture.h"

namespace korvan::app {
namespace {

using form::Color;
using form::Font;

using DialogLengthTest = testing::KeypadFixture<DialogLength>;

// Building the fixture's dialog already registers its form and every control with the desktop
// under qualified names such as "DialogLength.cmdKey(3)", before any show, and a desktop lookup
// returns the same object as the dialog's own name and index lookup.
TEST_F(DialogLengthTest, IsBuiltHiddenAndKnownToTheDesktop) {
    EXPECT_FALSE(dialog.shown());
    EXPECT_FALSE(dialog.form().visible());
    EXPECT_EQ(desktop.findForm("DialogLength"), &dialog.form());
    EXPECT_EQ(desktop.findControl("DialogLength.cmdKey(3)"), &dialog("cmdKey", 3));
    EXPECT_EQ(dialog.form().backColor(), Color{0x8080FF});
}

// The centring is integer division on the main form's size: (13590 - 8265) / 2 = 2662 across and
// (9255 - 5070) / 2 = 2092 down.
TEST_F(DialogLengthTest, ShowsCentredOverTheMainFormWithoutWaiting) {
    dialog.show();  // returns at once: the dialog does not wait for its answer
    EXPECT_TRUE(dialog.shown());
    const form::Form& f = dialog.form();
    EXPECT_EQ((std::array{f.left(), f.top(), f.width(), f.height()}),
              (std::array{(13590 - 8265) / 2, (9255 - 5070) / 2, 8265, 5070}));
    // The main form keeps answering while the dialog is up.
    EXPECT_TRUE(screen("cmdSelect", 5).reachable());
    // Both forms answer at once, so the dialog does not lock out the main form while it is up.
    EXPECT_TRUE(dialog("cmdKey", 3).reachable());
}

// Each place is measured from the container named beside it, so a key's left of 120 lies inside
// Frame1 and not on the dialog.
TEST_F(DialogLengthTest, ControlsAreAtTheirDesignedPlaces) {
    const struct {
        const char* name;
        int index;
        const char* container;
        int left, top, width, height;
    } cases[] = {
        {"Frame1", -1, "DialogLength", 2640, 120, 5625, 3900},
        {"cmdKey", 1, "Frame1", 120, 120, 1695, 855},
        {"cmdKey", 3, "Frame1", 3840, 120, 1695, 855},
        {"cmdKey", 5, "Frame1", 1980, 1080, 1695, 855},
        {"cmdKey", 7, "Frame1", 120, 2040, 1695, 855},
        {"cmdKey", 0, "Frame1", 120, 3000, 1695, 855},
        {"cmdKey", 10, "Frame1", 1980, 3000, 1695, 855},
        {"cmdKey", 11, "Frame1", 3840, 3000, 1695, 855},
        {"TxtInput", -1, "DialogLength", 240, 1200, 2055, 855},
        {"Frame2", -1, "DialogLength", 2520, 4080, 5745, 975},
        {"OKButton", -1, "Frame2", 240, 120, 1695, 735},
        {"CancelButton", -1, "Frame2", 2100, 120, 1695, 735},
        {"Command1", -1, "Frame2", 3960, 120, 1695, 735},
    };
    for (const auto& c : cases) {
        // The trace names the control by its qualified name, so a failure in this loop says which
        // entry of the table broke.
        SCOPED_TRACE(dialog(c.name, c.index).qualifiedName());
        const form::Control& control = dialog(c.name, c.index);
        EXPECT_EQ(control.container()->name(), c.container);
        EXPECT_EQ((std::array{control.left(), control.top(), control.width(), control.height()}),
                  (std::array{c.left, c.top, c.width, c.height}));
    }
    // The key index is the digit for 0 to 9; keys 10 and 11 type "00" and "000".
    const char* captions[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "000"};
    for (int i = 0; i < 12; ++i) {
        const form::Control& key = dialog("cmdKey", i);
        EXPECT_EQ(key.caption(), captions[i]);
        EXPECT_EQ(key.backColor(), Color{0xFFFF00});
        EXPECT_EQ(key.font(), (Font{"宋体", 24, true}));
    }
    EXPECT_EQ(dialog("TxtInput").kind(), form::ControlKind::TextBox);
    EXPECT_EQ(dialog("TxtInput").font(), (Font{"宋体", 36, true}));
}

// The language button names the language to switch to, so "English" on it gives the Chinese texts
// and "中文" the English ones; only the Chinese title depends on the method, with method 3 asking
// for three times the cable length and methods 1 and 2 for 1.2 times.
TEST_F(DialogLengthTest, TakesItsTextsFromTheLanguageButtonWhenItLoads) {
    const struct {
        const char* languageButton;
        std::int16_t method;
        const char* title;
        const char* prompt;
        const char* validRange;
        const char* ok;
        const char* cancel;
        const char* clear;
    } cases[] = {
        {"English", 1, "请输入大于1.2倍以上电缆长度的显示范围值", "请输入显示范围值：",
         "输入范围值应在100～50,000(m)", "确定", "取消", "清零"},
        {"English", 2, "请输入大于1.2倍以上电缆长度的显示范围值", "请输入显示范围值：",
         "输入范围值应在100～50,000(m)", "确定", "取消", "清零"},
        {"English", 3, "请输入大于三倍以上电缆长度的显示范围值", "请输入显示范围值：",
         "输入范围值应在100～50,000(m)", "确定", "取消", "清零"},
        {"中文", 1, "Please input display range of three cable length", "Display Range：",
         "Valid range：100～50,000(m)", "OK", "Cancel", "CLR"},
        {"中文", 3, "Please input display range of three cable length", "Display Range：",
         "Valid range：100～50,000(m)", "OK", "Cancel", "CLR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.languageButton) + " method " + std::to_string(c.method));
        setLanguageButton(c.languageButton);
        state.Method = c.method;
        dialog.show();
        EXPECT_EQ(dialog.form().caption(), c.title);
        EXPECT_EQ(dialog("Label2").caption(), c.prompt);
        EXPECT_EQ(dialog("Label1").caption(), c.validRange);
        EXPECT_EQ(dialog("OKButton").caption(), c.ok);
        EXPECT_EQ(dialog("CancelButton").caption(), c.cancel);
        EXPECT_EQ(dialog("Command1").caption(), c.clear);
        // Cancel closes the dialog, so the next case's show loads it again with the new button
        // caption and method.
        press("CancelButton");
    }

    // Read once, at loading: a switch while it is up shows the next time.
    setLanguageButton("English");
    dialog.show();
    setLanguageButton("中文");
    // A show while the dialog is up does not load it again, so the texts stay those read at the
    // first show until Cancel closes it.
    dialog.show();
    EXPECT_EQ(dialog("OKButton").caption(), "确定");
    press("CancelButton");
    dialog.show();
    EXPECT_EQ(dialog("OKButton").caption(), "OK");
}

TEST_F(DialogLengthTest, KeysTypeClearEmptiesAndOkOrCancelClose) {
    for (const char* closer : {"OKButton", "CancelButton"}) {
        SCOPED_TRACE(closer);
        dialog.show();
        EXPECT_EQ(entry(), "");
        press("cmdKey", 2);
        press("cmdKey", 11);
        press("cmdKey", 0);
        // Each key appends its caption to the entry: "2", "000" and "0" make "20000".
        EXPECT_EQ(entry(), "20000");
        press("Command1");
        EXPECT_EQ(entry(), "");
        // "00" then "7" gives "007"; the keys keep leading zeros, and they are dropped only when
        // OK reads the entry.
        press("cmdKey", 10);
        press("cmdKey", 7);
        EXPECT_EQ(entry(), "007");
        // Showing it again while it is up keeps what was typed.
        dialog.show();
        EXPECT_EQ(entry(), "007");
        press(closer);
        EXPECT_FALSE(dialog.shown());
        // Once closed, the dialog's controls are out of reach again, as they were before the first
        // show.
        EXPECT_FALSE(dialog("cmdKey", 3).reachable());
    }
}

// Each step covers ranges above the previous limit up to its own: 120, 400, 1000, 2000, 5000,
// 10000, 15000 and 50000 m give steps 1 to 8, and the pulse code is always the step minus one.
TEST_F(DialogLengthTest, OkTakesTheRangeStepAndPulseOfTheEntry) {
    const struct {
        std::string entry;
        std::int32_t range;
        std::int16_t step;
        const char* pulse;
    } cases[] = {
        {"000250", 250, 2, "100ns"},
        {"120", 120, 1, "50ns"},
        {"121", 121, 2, "100ns"},
        {"400", 400, 2, "100ns"},
        {"401", 401, 3, "200ns"},
        {"1000", 1000, 3, "200ns"},
        {"1001", 1001, 4, "500ns"},
        {"2000", 2000, 4, "500ns"},
        {"2001", 2001, 5, "1us"},
        {"5000", 5000, 5, "1us"},
        {"5001", 5001, 6, "2us"},
        {"10000", 10000, 6, "2us"},
        {"10001", 10001, 7, "5us"},
        {"15000", 15000, 7, "5us"},
        {"15001", 15001, 8, "10us"},
        {"50000", 50000, 8, "10us"},
        // Clamped to 100..50,000.
        {"", 100, 1, "50ns"},
        {"0", 100, 1, "50ns"},
        {"99", 100, 1, "50ns"},
        {"100", 100, 1, "50ns"},
        {"60000", 50000, 8, "10us"},
        {"999999", 50000, 8, "10us"},
        // More than six characters after the leading zeros read as 0.
        {"1234567", 100, 1, "50ns"},
        {"0000123456", 50000, 8, "10us"},
        {std::string(24, '0') + "150", 100, 1, "50ns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("entry " + c.entry);
        // The redraw timer is set back to 0 before each case, so each case checks that its own OK
        // set the interval to 100.
        screen.ui().Timerreflesh.setInterval(0);
        enter(c.entry);
        EXPECT_FALSE(dialog.shown());
        EXPECT_EQ(state.LScope, c.range);
        EXPECT_EQ(state.RangeIndex, c.step);
        EXPECT_EQ(state.PulseCode, c.step - 1);
        EXPECT_EQ(screen.ui().lblPulseWidth.caption(), c.pulse);
        // The trace is redrawn for the new range a moment later.
        EXPECT_EQ(screen.ui().Timerreflesh.interval(), 100);
    }
    // Entries outside 100 to 50,000 are clamped without a message box: "60000" becomes 50000 and
    // step 8, and "1234567" has seven characters, reads as 0 and becomes 100 and step 1.
    EXPECT_TRUE(messages().empty());
}

// The pulse label is rewritten only when the third speed label carries one of the pulse-width
// titles; under the delay titles it keeps its old caption.
TEST_F(DialogLengthTest, PulseWidthShownOnlyWhileItsLabelTitlesThePulseWidth) {
    const struct {
        const char* title;
        bool pulseShown;
    } cases[] = {
        {"脉冲宽度:", true},
        {"Pulse:", true},
        // The English title the method buttons set: still the pulse width.
        {"Pulse Width:", true},
        {"采样延时：", false},
        {"Trgi Delay：", false},
    };
    // The entries clamped at both ends and one inside: range 2000 m takes
    // step 4, 50 m is 100 m and step 1, 70000 m is 50000 m and step 8.
    const struct {
        const char* entry;
        const char* pulse;
    } entries[] = {{"2000", "500ns"}, {"50", "50ns"}, {"70000", "10us"}};
    for (const auto& c : cases) {
        for (const auto& e : entries) {
            SCOPED_TRACE(std::string(c.title) + " entry " + e.entry);
            screen.ui().lblwavespeedname[2].setCaption(c.title);
            // "1250ns" and pulse code 2 are neither produced by any of these entries, whose steps
            // 4, 1 and 8 give codes 3, 0 and 7, so an update and a missed update can be told
            // apart.
            screen.ui().lblPulseWidth.setCaption("1250ns");
            state.PulseCode = 2;
            enter(e.entry);
            EXPECT_NE(state.PulseCode, 2) << "the pulse changes whatever the label shows";
            EXPECT_EQ(screen.ui().lblPulseWidth.caption(), c.pulseShown ? e.pulse : "1250ns");
        }
    }
}

// Five then "000" types 5000, which would be step 5, but Cancel drops it.
TEST_F(DialogLengthTest, CancelChangesNothing) {
    dialog.show();
    press("cmdKey", 5);
    press("cmdKey", 11);
    press("CancelButton");
    EXPECT_FALSE(dialog.shown());
    // A freshly built Instrument holds the start values, the same ones the fixture's state begins
    // with.
    const Instrument fresh;
    EXPECT_EQ(state.LScope, fresh.LScope);
    EXPECT_EQ(state.RangeIndex, fresh.RangeIndex);
    EXPECT_EQ(state.PulseCode, fresh.PulseCode);
    // An interval of 0 means no redraw is pending, and "200ns" is the pulse caption the main form
    // starts with.
    EXPECT_EQ(screen.ui().Timerreflesh.interval(), 0);
    EXPECT_EQ(screen.ui().lblPulseWidth.caption(), "200ns");
}

TEST_F(DialogLengthTest, AutomationReachesItsControlsByFormAndIndex) {
    // Only the "ERR " prefix is checked, so the rest of the error text can change without breaking
    // this test.
    EXPECT_EQ(ask("click DialogLength.cmdKey(3)").substr(0, 4), "ERR ")
        << "a hidden dialog is out of reach";

    dialog.show();
    // The list gives the main form first and the dialog after it, in the order they were
    // registered with the desktop.
    EXPECT_EQ(ask("forms"), R"(OK ["frmMain","DialogLength"])");
    EXPECT_EQ(ask("click DialogLength.cmdKey(3)"), "OK");
    EXPECT_EQ(ask("click DialogLength.cmdKey(10)"), "OK");
    // The entry is read only after the loop has run its pending events, since the socket's clicks
    // are checked by their effect and not by the reply alone.
    loop.doEvents();
    EXPECT_EQ(entry(), "300");
    EXPECT_EQ(ask("get DialogLength.TxtInput.text"), R"(OK "300")");

    // The main form answers beside it.
    int mainClicks = 0;
    // A counting click handler on the main form's button shows that a socket click there is
    // delivered while the dialog is up.
    screen("cmdSelect", 5).onClick = [&] { ++mainClicks; };
    EXPECT_EQ(ask("click cmdSelect(5)"), "OK");
    EXPECT_EQ(ask("click DialogLength.CancelButton"), "OK");
    loop.doEvents();
    EXPECT_EQ(mainClicks, 1);
    EXPECT_FALSE(dialog.shown());

    dialog.show();
    // Key 1 then "000" gives 1000 m, which falls in step 3 and so shows "200ns", read back through
    // the socket together with the redraw timer's interval.
    EXPECT_EQ(ask("click DialogLength.cmdKey(1)"), "OK");
    EXPECT_EQ(ask("click DialogLength.cmdKey(11)"), "OK");
    EXPECT_EQ(ask("click DialogLength.OKButton"), "OK");
    loop.doEvents();
    EXPECT_EQ(state.LScope, 1000);
    EXPECT_EQ(ask("get lblPulseWidth.caption"), R"(OK "200ns")");
    EXPECT_EQ(ask("get Timerreflesh.interval"), "OK 100");
}

}  // namespace
}  // namespace korvan::app
