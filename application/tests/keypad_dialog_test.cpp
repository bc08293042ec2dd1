// What both keypad dialogs share: the typed-key filter with its message, and
// the leading zeros both OK handlers drop.
#include "dialogs/keypad_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dialog_fixture.h"
#include "dialogs/dialog_length.h"
#include "dialogs/frm_delay.h"

namespace korvan::app {
namespace {

// Both keypad dialogs share one desktop, screen and state, so every filter case runs against each
// of them.
class KeypadFilterTest : public testing::DialogFixture {
  protected:
    DialogLength range{desktop, screen, state};
    FrmDelay delay{desktop, screen, state};
};

// One message is shown for each refused character, and each refusal empties the entry. "12a3"
// leaves "3" because typing goes on after the refusal. "4 -" refuses both the space and the minus,
// giving two messages. The message's language is the one the language button does not name.
TEST_F(KeypadFilterTest, TypedDigitsLandAnythingElseIsRefusedAndEmptiesTheEntry) {
    const struct {
        const char* languageButton;
        const char* typed;
        const char* left;
        int messages;
        const char* message;
    } cases[] = {
        {"English", "0125", "0125", 0, ""},
        {"English", "12a", "", 1, "对不起，请输入数值"},
        // The refused key itself does not land; typing goes on after it.
        {"中文", "12a3", "3", 1, "Sorry，please input numeric value."},
        {"中文", "1.5", "5", 1, "Sorry，please input numeric value."},
        {"English", "4 -", "", 2, "对不起，请输入数值"},
        {"English", "9中", "", 1, "对不起，请输入数值"},
    };
    for (KeypadDialog* dialog : std::array<KeypadDialog*, 2>{&range, &delay}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(dialog->form().name() + " typed " + c.typed);
            setLanguageButton(c.languageButton);
            dialog->show();
            const std::size_t before = messages().size();
            const std::string request = "type " + dialog->form().name() + ".TxtInput " + c.typed;
            ASSERT_EQ(ask(request), "OK");
            // The 50 ms let the typed keys reach the filter before the entry is read.
            loop.runFor(50);
            EXPECT_EQ((*dialog)("TxtInput").text(), c.left);
            ASSERT_EQ(messages().size(), before + c.messages);
            if (c.messages > 0) {
                EXPECT_EQ(messages().back().text, c.message);
                EXPECT_EQ(messages().back().title, "KORVAN200");
            }
            EXPECT_TRUE(dialog->shown());
            (*dialog)("CancelButton").click();
        }
    }
}

// Only the first twenty characters are scanned. 24 zeros and "150" lose twenty zeros and keep
// "0000150". An entry that is empty or all zeros within the scan becomes "0".
TEST(WithoutLeadingZeros, DropsTheZerosInTheFirstTwentyCharacters) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", "0"},
        {"0", "0"},
        {"0000", "0"},
        {"000250", "250"},
        {"250", "250"},
        {"1000", "1000"},
        {std::string(20, '0'), "0"},
        {std::string(20, '0') + "7", "7"},
        // Only the first twenty characters are looked at.
        {std::string(24, '0') + "150", "0000150"},
        {std::string(25, '0'), "00000"},
    };
    for (const auto& c : cases) EXPECT_EQ(withoutLeadingZeros(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace korvan::app
