#pragma once
// The language of a dialog: each takes it from the main form's language button
// when it loads, and names its OK and Cancel buttons alike.

#include "core/main_screen.h"
#include "core/menu_texts.h"

namespace korvan::app {

inline constexpr Bilingual kDialogOk = {"确定", "OK"};
inline constexpr Bilingual kDialogCancel = {"取消", "Cancel"};

// The language button names the other language: "English" on it means the
// Chinese display is up.
inline const char* inDialogLanguage(const MainScreen& main, const Bilingual& text) {
    return main.ui().cmdLangue.caption() == "English" ? text.chinese : text.english;
}

}  // namespace korvan::app
