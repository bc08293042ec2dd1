// frmDelay as the operator meets it: the keypad with its 0000 key, both
// languages, the typed-key filter, and OK's checks of the delay before it
// becomes TrigDelay in samples and the delay label on the main form.
#include "dialogs/frm_delay.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dialog_fixture.h"

namespace korvan::app {
namespace {

using form::Color;
using form::Font;

using FrmDelayTest = testing::KeypadFixture<FrmDelay>;

// The twelve keys form a three-column grid in Frame1 with index 0, the "0000" key, placed last.
// Columns step by 2040 (key width 1815 plus 225) from 240, and rows step by 960 (key height 855
// plus 105) from 120.
TEST_F(FrmDelayTest, KeypadAtItsDesignedPlacesWithTheFourZeroKey) {
    EXPECT_EQ(desktop.findForm("frmDelay"), &dialog.form());
    EXPECT_FALSE(dialog.shown());
    const struct {
        int index;
        const char* caption;
        int left, top;
    } keys[] = {
        {1, "1", 240, 120},    {2, "2", 2280, 120},     {3, "3", 4320, 120},
        {4, "4", 240, 1080},   {5, "5", 2280, 1080},    {6, "6", 4320, 1080},
        {7, "7", 240, 2040},   {8, "8", 2280, 2040},    {9, "9", 4320, 2040},
        {10, "00", 240, 3000}, {11, "000", 2280, 3000}, {0, "0000", 4320, 3000},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.index);
        const form::Control& key = dialog("cmdKey", k.index);
        EXPECT_EQ(key.caption(), k.caption);
        EXPECT_EQ(key.container()->name(), "Frame1");
        EXPECT_EQ((std::array{key.left(), key.top(), key.width(), key.height()}),
                  (std::array{k.left, k.top, 1815, 855}));
        EXPECT_EQ(key.backColor(), Color{0xFFFF00});
        EXPECT_EQ(key.font(), (Font{"宋体", 24, true}));
    }
    const form::Control& frame = dialog("Frame1");
    EXPECT_EQ((std::array{frame.left(), frame.top()}), (std::array{2280, 0}));
    const form::Control& txt = dialog("TxtInput");
    EXPECT_EQ((std::array{txt.left(), txt.top(), txt.width(), txt.height()}),
              (std::array{120, 1080, 1935, 855}));
    EXPECT_EQ(txt.font(), (Font{"宋体", 36, true}));
    // OK, Cancel and Command1 sit in Frame2 on the same 2040-twip column step as the keys,
    // starting at 240.
    int left = 240;
    for (const char* name : {"OKButton", "CancelButton", "Command1"}) {
        EXPECT_EQ(dialog(name).container()->name(), "Frame2");
        EXPECT_EQ(dialog(name).left(), left);
        left += 2040;
    }
    EXPECT_EQ((std::array{dialog("Frame2").left(), dialog("Frame2").top()}),
              (std::array{2280, 4080}));

    // Once shown, the form is centred: left is (13590 - 8520) / 2 = 2535 and top is (9255 - 5115)
    // / 2 = 2070.
    dialog.show();
    const form::Form& f = dialog.form();
    EXPECT_EQ((std::array{f.left(), f.top(), f.width(), f.height()}),
              (std::array{(13590 - 8520) / 2, (9255 - 5115) / 2, 8520, 5115}));
    EXPECT_EQ(f.backColor(), Color{0x8080FF});
}

// The main form's language button names the other language. A button reading "English" gives the
// dialog its Chinese texts, and one reading "中文" gives English texts. The dialog's caption stays
// empty in both.
TEST_F(FrmDelayTest, TextsOfTheLanguageTheMainFormShowsWhenItLoads) {
    const struct {
        const char* languageButton;
        std::array<const char*, 5> texts;  // Label2, Label1, OK, Cancel, Clear
    } cases[] = {
        {"English", {"输入延时值：", "输入范围值应在0～50000(ns)", "确定", "取消", "清零"}},
        {"中文", {"Delay Value:", "Valid range 0～50000(ns)", "OK", "Cancel", "CLR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageButton);
        setLanguageButton(c.languageButton);
        dialog.show();
        EXPECT_EQ(dialog.form().caption(), "");
        const std::array<const char*, 5> names{"Label2", "Label1", "OKButton", "CancelButton",
                                               "Command1"};
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(dialog(names[i]).caption(), c.texts[i]) << names[i];
        press("CancelButton");
    }
}

// TrigDelay is the entry in ns divided by SampleInterval, rounded. For example, 1250 / 12.5 = 100
// and 480 / 6.25 = 76.8, which becomes 77. An empty entry counts as 0. "000480" passes although it
// has six characters.
TEST_F(FrmDelayTest, GoodDelaysBecomeSamplesAndTheDelayLabel) {
    const struct {
        const char* entry;
        double sampleInterval;
        std::int32_t samples;
        const char* shown;
    } cases[] = {
        {"1250", 12.5, 100, "1250ns"},
        {"25", 6.25, 4, "25ns"},
        {"75", 12.5, 6, "75ns"},
        {"0", 12.5, 0, "0ns"},
        {"", 12.5, 0, "0ns"},
        {"000480", 6.25, 77, "480ns"},  // leading zeros go before the length check
        {"50000", 12.5, 4000, "50000ns"},
        {"49999", 6.25, 8000, "49999ns"},  // 7999.84 rounds up
    };
    setLanguageButton("English");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("entry ") + c.entry);
        // Both labels are hidden first, so the checks below show that OK makes them visible again.
        screen.ui().lblwavespeedname[2].setVisible(false);
        screen.ui().lblPulseWidth.setVisible(false);
        state.SampleInterval = c.sampleInterval;
        enter(c.entry);
        EXPECT_FALSE(dialog.shown());
        EXPECT_EQ(state.TrigDelay, c.samples);
        EXPECT_EQ(screen.ui().lblPulseWidth.caption(), c.shown);
        // The label's text follows the language button, like the dialog's own texts: the "English"
        // button gives the Chinese caption.
        EXPECT_EQ(screen.ui().lblwavespeedname[2].caption(), "采样延时：");
        EXPECT_TRUE(screen.ui().lblPulseWidth.visible());
        EXPECT_TRUE(screen.ui().lblwavespeedname[2].visible());
    }
    // None of the good delays raised a message.
    EXPECT_TRUE(messages().empty());

    setLanguageButton("中文");
    enter("0");
    EXPECT_EQ(screen.ui().lblwavespeedname[2].caption(), "Trgi Delay：");
}

// The "0000" key alone drops to "0" once leading zeros go, so OK sets no delay, even over a
// previous 55.
TEST_F(FrmDelayTest, TheKeyOfFourZerosAloneGivesNoDelay) {
    state.TrigDelay = 55;
    dialog.show();
    press("cmdKey", 0);
    EXPECT_EQ(entry(), "0000");
    press("OKButton");
    EXPECT_EQ(state.TrigDelay, 0);
    EXPECT_EQ(screen.ui().lblPulseWidth.caption(), "0ns");
}

// Leading zeros are dropped first, so "0000060000" is checked as "60000". After the message the
// entry holds "0" when the entry had six characters and is empty when five characters exceeded
// 50,000. TrigDelay and the label keep their values.
TEST_F(FrmDelayTest, RefusedDelaysKeepTheDialogOpenAndChangeNothing) {
    const struct {
        const char* entry;
        const char* left;  // what the entry holds after the message
    } cases[] = {
        {"100000", "0"},                 // six characters
        {"999999", "0"}, {"60000", ""},  // five, but above 50,000
        {"50001", ""},   {"0000060000", ""},
    };
    // With the "中文" button the refusal message comes in English; the last case checks the Chinese
    // one.
    setLanguageButton("中文");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("entry ") + c.entry);
        const std::size_t before = messages().size();
        state.TrigDelay = 7;
        screen.ui().lblPulseWidth.setCaption("200ns");
        enter(c.entry);
        EXPECT_TRUE(dialog.shown());
        EXPECT_EQ(entry(), c.left);
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_EQ(messages().back().text, "Sorry，please input proper delay time.");
        EXPECT_EQ(messages().back().title, "KORVAN200");
        EXPECT_EQ(state.TrigDelay, 7);
        EXPECT_EQ(screen.ui().lblPulseWidth.caption(), "200ns");
        press("CancelButton");
    }
    setLanguageButton("English");
    enter("70000");
    EXPECT_EQ(messages().back().text, "对不起，请输入合适的范围值");
}

// A key pressed before Cancel is discarded: TrigDelay and the label keep what they had.
TEST_F(FrmDelayTest, CancelChangesNothing) {
    state.TrigDelay = 9;
    dialog.show();
    press("cmdKey", 5);
    press("CancelButton");
    EXPECT_FALSE(dialog.shown());
    EXPECT_EQ(state.TrigDelay, 9);
    EXPECT_EQ(screen.ui().lblPulseWidth.caption(), "200ns");
}

TEST(DelayInSamples, RoundsHalvesToTheEvenSample) {
    EXPECT_EQ(delayInSamples(10, 4), 2);  // 2.5
    EXPECT_EQ(delayInSamples(14, 4), 4);  // 3.5
    EXPECT_EQ(delayInSamples(11, 4), 3);  // 2.75
    // An interval that is no positive number gives no delay instead of a fault.
    EXPECT_EQ(delayInSamples(1250, 0), 0);
    EXPECT_EQ(delayInSamples(1250, -12.5), 0);
}

// A request to a hidden dialog's key answers with "ERR ". Once the dialog is shown, key 1, key 11
// ("000") and a typed 5 build "10005". That is 800.4 samples at 12.5 ns, which rounds to 800.
TEST_F(FrmDelayTest, AutomationTypesAndPressesUnderTheDesignNames) {
    EXPECT_EQ(ask("click frmDelay.cmdKey(1)").substr(0, 4), "ERR ") << "hidden: out of reach";
    dialog.show();
    EXPECT_EQ(ask("click frmDelay.cmdKey(1)"), "OK");
    EXPECT_EQ(ask("click frmDelay.cmdKey(11)"), "OK");
    EXPECT_EQ(ask("type frmDelay.TxtInput 5"), "OK");
    // The typed key is only handled when events run, so the text is read after doEvents.
    loop.doEvents();
    EXPECT_EQ(ask("get frmDelay.TxtInput.text"), R"(OK "10005")");
    EXPECT_EQ(ask("click frmDelay.OKButton"), "OK");
    loop.doEvents();
    EXPECT_FALSE(dialog.shown());
    EXPECT_EQ(state.TrigDelay, 800);
    EXPECT_EQ(ask("get lblPulseWidth.caption"), R"(OK "10005ns")");
}

}  // namespace
}  // namespace korvan::app
