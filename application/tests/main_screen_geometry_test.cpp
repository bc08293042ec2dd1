// The main screen's geometry as a whole: rules a wrong number in the design
// table breaks, whichever row it is in. Controls lie inside their containers,
// the command panel's buttons keep their two rows, and buttons shown together
// never cover each other. Where the design itself breaks a rule, the exception
// is listed here with its reason.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/main_screen.h"
#include "form/virtual_event_loop.h"

namespace korvan::app {
namespace {

using form::ControlKind;

struct Box {
    int left, top, right, bottom;
};

Box boxOf(const form::Control& c) {
    return {c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
}

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class MainScreenGeometryTest : public ::testing::Test {
  protected:
    form::Control& button(int index) { return screen("cmdSelect", index); }

    form::VirtualEventLoop loop;
    MainScreen screen{loop};
};

TEST_F(MainScreenGeometryTest, EveryControlLiesInsideItsContainer) {
    // Placed past their container's edge on purpose.
    const std::set<std::string> byDesign{
        "showmessage",    // the help panel reaches left over the whole panel row
        "fileoutput",     // the confirm panel covers the command panel with a margin
        "BatStatusText",  // taller than the status line, which clips it
        "lblMoveStep",    // lies below the top bar's visible height
        "Frame4",         // the time-difference panel below the visible screen
    };
    int checked = 0;
    for (const auto& c : screen.form().controls()) {
        // Lines have no box, timers no place; auto-sized labels have only an
        // estimated size until they are shown.
        if (c->kind() == ControlKind::Line || c->kind() == ControlKind::Timer || c->autoSize())
            continue;
        if (byDesign.count(c->qualifiedName())) continue;
        const form::Control* container = c->container();
        ASSERT_NE(container, nullptr) << c->qualifiedName();
        SCOPED_TRACE(c->qualifiedName() + " in " + container->qualifiedName());
        const Box box = boxOf(*c);
        EXPECT_GT(c->width(), 0);
        EXPECT_GT(c->height(), 0);
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, container->width());
        EXPECT_LE(box.bottom, container->height());
        ++checked;
    }
    EXPECT_GT(checked, 60) << "the rule must see the screen's controls";
}

TEST_F(MainScreenGeometryTest, CommandPanelKeysSitInItsTwoRows) {
    // Row one is 240..975, row two 1080..1815; a key of both rows spans 240..1815.
    constexpr int RowOneTop = 240, RowTwoTop = 1080, KeyHeight = 735;
    const form::Control& panel = screen("Frame7");
    int keys = 0;
    for (const auto& c : screen.form().controls()) {
        if (c->container() != &panel || c->kind() != ControlKind::Button) continue;
        SCOPED_TRACE(c->qualifiedName());
        const Box box = boxOf(*c);
        EXPECT_TRUE(box.top == RowOneTop || box.top == RowTwoTop) << "top " << box.top;
        EXPECT_TRUE(box.bottom == RowOneTop + KeyHeight || box.bottom == RowTwoTop + KeyHeight)
            << "bottom " << box.bottom;
        ++keys;
    }
    EXPECT_EQ(keys, 20 + 6);  // the soft buttons but 9 and 15, and the six side keys

    // A row-two button stands under the row-one button of its column. Button 12
    // stands 15 twips right of button 6 in the design.
    const std::pair<int, int> columns[] = {{0, 8}, {1, 13}, {2, 10}, {3, 11}, {4, 7}, {5, 14}};
    for (const auto& [above, below] : columns) {
        EXPECT_EQ(button(below).left(), button(above).left()) << above << " over " << below;
        EXPECT_EQ(button(below).width(), button(above).width()) << above << " over " << below;
    }
}

TEST_F(MainScreenGeometryTest, ButtonsShownTogetherNeverCoverEachOther) {
    // The main menu as start-up shows it: no two of its buttons overlap.
    const std::vector<int> mainMenu{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16};
    for (int i : mainMenu) EXPECT_TRUE(button(i).visible()) << "button " << i;
    const auto checkNoOverlap = [&](const std::vector<const form::Control*>& shown) {
        for (std::size_t a = 0; a < shown.size(); ++a) {
            for (std::size_t b = a + 1; b < shown.size(); ++b) {
                EXPECT_FALSE(overlap(boxOf(*shown[a]), boxOf(*shown[b])))
                    << shown[a]->qualifiedName() << " and " << shown[b]->qualifiedName();
            }
        }
    };
    std::vector<const form::Control*> menu;
    for (int i : mainMenu) menu.push_back(&button(i));
    checkNoOverlap(menu);

    // A submenu button takes the place of the one it replaces, and covers no other.
    const std::pair<int, int> replacements[] = {{17, 1}, {20, 10}, {19, 11}, {21, 7}};
    for (const auto& [shown, replaced] : replacements) {
        SCOPED_TRACE("button " + std::to_string(shown) + " for " + std::to_string(replaced));
        std::vector<const form::Control*> submenu;
        for (int i : mainMenu) submenu.push_back(i == replaced ? &button(shown) : &button(i));
        checkNoOverlap(submenu);
        EXPECT_TRUE(overlap(boxOf(button(shown)), boxOf(button(replaced))));
    }

    // The side keys take the place of button 16, which is hidden while they
    // are offered: they cover none of the other menu buttons, and the keys
    // offered together stay apart.
    for (const char* key :
         {"cmdUp", "cmdDown", "cmdLeft", "cmdRight", "cmdStopLineMove", "cmdRun"}) {
        SCOPED_TRACE(key);
        std::vector<const form::Control*> shown{&screen(key)};
        for (int i : mainMenu)
            if (i != 16) shown.push_back(&button(i));
        checkNoOverlap(shown);
        EXPECT_TRUE(overlap(boxOf(screen(key)), boxOf(button(16))));
    }
    checkNoOverlap({&screen("cmdUp"), &screen("cmdDown")});
    checkNoOverlap({&screen("cmdLeft"), &screen("cmdRight"), &screen("cmdStopLineMove")});

    // The confirm panel's buttons.
    checkNoOverlap({&screen("fileoutputok"), &screen("fileoutputcancel"), &screen("cmdLangue")});
}

}  // namespace
}  // namespace korvan::app
