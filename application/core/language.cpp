/*
 * Derives the display language from the caption of the cmdLangue button and chooses between the
 * Chinese and English text to match.
 */
#include "core/language.h"

namespace korvan::app {

namespace {

constexpr const char* EnglishDisplayMark = "中文";

}  // namespace

bool englishInterface(const MainScreen& screen) {
    return screen.ui().cmdLangue.caption() == EnglishDisplayMark;
}

const char* pick(const MainScreen& screen, const char* chinese, const char* english) {
    return englishInterface(screen) ? english : chinese;
}

}  // namespace korvan::app
