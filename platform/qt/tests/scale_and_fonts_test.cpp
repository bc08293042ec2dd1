/*
 * Checks the view's scale and fonts. choosePixelsPerTwip is tried on several screen sizes. A
 * ViewContext is checked for how it places twip rectangles, widens pens and maps the design's font
 * faces to a CJK family. No window is shown; only the computed values are compared.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "qt/qt_event_loop.h"
#include "qt/view_context.h"

namespace korvan::qt {
namespace {

TEST(PixelsPerTwip, DesignSizeFitsTheScreen) {
    const QSizeF design(13590, 9255);
    // Full screen takes the smaller of the width and height ratios. For 800 by 600, 800/13590 is
    // about 0.0589 and 600/9255 about 0.0648, so the width decides. For 1200 by 600 the height
    // decides at about 0.0648.
    const struct {
        QSizeF screen;
        bool fullScreen;
        double expected;
    } cases[] = {
        {{800, 600}, true, 800.0 / 13590},  // the instrument: the width decides
        {{1024, 768}, true, 1024.0 / 13590},
        {{800, 1200}, true, 800.0 / 13590},
        {{1200, 600}, true, 600.0 / 9255},              // a wide screen: the height decides
        {{1024, 740}, false, 0.9 * 1024 / 13590},       // a window: 90% of the free area
        {{1920, 1050}, false, MaxWindowPixelsPerTwip},  // large monitor: capped
        {{3840, 2100}, false, MaxWindowPixelsPerTwip},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(choosePixelsPerTwip(design, c.screen, c.fullScreen), c.expected)
            << c.screen.width() << "x" << c.screen.height();
    }
    // A zero design size yields 1/15, fifteen twips to the pixel.
    EXPECT_DOUBLE_EQ(choosePixelsPerTwip({0, 0}, {800, 600}, true), 1.0 / 15);
}

TEST(ViewContextTest, ControlsMeetWhereTheirTwipsMeet) {
    QtEventLoop loop;
    const ViewContext ctx(0.0678, loop);
    form::Control a(form::ControlKind::Button, "a", -1, nullptr);
    form::Control b(form::ControlKind::Button, "b", -1, nullptr);
    a.move(120, 120, 1575, 735);
    b.move(1695, 120, 1575, 735);
    // Button a ends at 120 + 1575 = 1695 twips, exactly where b starts. QRect's right edge is
    // inclusive, so right + 1 must equal b's left.
    EXPECT_EQ(ctx.rect(a).right() + 1, ctx.rect(b).left());
    // Line widths are design pixels, scaled, but never thinner than one pixel.
    EXPECT_NEAR(ctx.penWidth(2), 2.034, 1e-9);
    EXPECT_EQ(ViewContext(0.05, loop).penWidth(1), 1.0);
}

TEST(ViewContextTest, DesignFontsMapToAChineseFontAndScale) {
    // The match ignores case ("simhei"), and an empty face is not Chinese.
    for (const char* face : {"宋体", "新宋体", "黑体", "幼圆", "SimSun", "NSimSun", "simhei"}) {
        EXPECT_TRUE(isChineseFace(face)) << face;
    }
    for (const char* face : {"Arial", "MS Sans Serif", ""})
        EXPECT_FALSE(isChineseFace(face)) << face;

    QtEventLoop loop;
    const ViewContext ctx(1.0 / 15, loop);
    EXPECT_EQ(ctx.cjkFamily(), "WenQuanYi Micro Hei");
    const QFont song = ctx.font({"新宋体", 14.25, true});
    // At 1/15 a design pixel is a screen pixel, so 14.25 pt × 96 / 72 = 19 px, and 9 pt gives 12
    // px.
    EXPECT_EQ(song.pixelSize(), 19);  // 14.25 points at 96 dots per inch
    EXPECT_TRUE(song.bold());
    EXPECT_EQ(QFontInfo(song).family(), "WenQuanYi Micro Hei");
    const QFont latin = ctx.font({"DejaVu Sans", 9, false});
    // A Latin face keeps its own family first, with the CJK family after it as the fallback.
    EXPECT_EQ(latin.families(), (QStringList{"DejaVu Sans", "WenQuanYi Micro Hei"}));
    EXPECT_EQ(latin.pixelSize(), 12);
}

}  // namespace
}  // namespace korvan::qt
