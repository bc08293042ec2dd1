#pragma once
// The two languages of the main screen. The display language has no variable
// of its own: the language button cmdLangue names the other language, so its
// caption "中文" means the English display is up.

#include <span>

#include "core/language.h"
#include "core/main_screen.h"

namespace korvan::app {

enum class TextProperty { Caption, ToolTip, Tag };

// One text of the main screen in both languages.
struct BilingualText {
    const char* name;
    int index;
    TextProperty property;
    const char* chinese;
    const char* english;
};

// Every text that a language switch sets on frmMain, in the order it is set.
std::span<const BilingualText> mainScreenTexts();

// Each sets every text of its language in one pass, without looking at any
// other state. The caller rebuilds lblCableOutLength's caption from its new tag.
void applyChineseCaptions(MainScreen& screen);
void applyEnglishCaptions(MainScreen& screen);

}  // namespace korvan::app
