/*
 * Pixel tests of the trace area of the sample forms: each test draws through the model (segments,
 * printed text, line objects, scale changes), then grabs the trace widget or the whole screen and
 * compares single pixel colours. The fixture builds a FormsView over the sample desktop, shows the
 * main form and keeps the trace widget. Every expectation is read through picture() and at(), and
 * at() assumes the default user scale of 0..1000 across and 128..-128 down.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "qt/forms_view.h"
#include "qt/qt_event_loop.h"
#include "qt/screenshot.h"
#include "sample_forms.h"

namespace korvan::qt {
namespace {

// Colours are compared for exact equality with grabbed pixels, so any blending at a sampled point
// fails a check; Back is what the trace area shows where nothing is drawn.
const QColor Back(0xFF, 0xE0, 0xC0);
const QColor Red(0xFF, 0, 0);
const QColor Blue(0, 0, 0xFF);
// The colour the sample grid line object shows before its border colour is changed.
const QColor Grid(0x40, 0x40, 0x40);

// The trace area of the sample forms, painted as it would be on screen.
class SurfacePaintTest : public ::testing::Test {
  protected:
    SurfacePaintTest() {
        view = std::make_unique<FormsView>(forms.desktop, ViewOptions{});
        forms.main.show();
        trace = view->widgetOf(forms.picmain);
    }
    // grab() renders the widget's current state into a pixmap, so each call reflects every model
    // change made before it.
    QImage picture() const { return trace->grab().toImage(); }
    // A point of the user scale (0..1000 across, 128..-128 down) in pixels.
    QPoint at(double x, double y) const {
        // Worked example: on an 800 × 256 trace, at(500, 0) is (400, 128) and at(500, 64) is (400,
        // 64); the int casts truncate.
        return {int(x / 1000.0 * trace->width()), int((128 - y) / 256.0 * trace->height())};
    }

    QtEventLoop loop;
    testing::SampleForms forms{loop};
    std::unique_ptr<FormsView> view;
    QWidget* trace = nullptr;
};

TEST_F(SurfacePaintTest, SegmentsAreDrawnThroughTheUserScale) {
    // A width of 3 keeps the segment more than one pixel thick, so the truncated row from at()
    // still falls on it.
    forms.picmain.setDrawWidth(3);
    forms.picmain.setForeColor({0xFF0000});
    forms.picmain.line(100, 0, 900, 0);
    forms.picmain.setForeColor({0x0000FF});
    forms.picmain.line(100, 64, 900, 64);
    QImage image = picture();
    EXPECT_EQ(image.pixelColor(at(500, 0)), Red);
    EXPECT_EQ(image.pixelColor(at(200, 0)), Red);
    EXPECT_EQ(image.pixelColor(at(500, 64)), Blue);
    // No segment was drawn at y -64, and x 950 lies past the segment's end at 900.
    EXPECT_EQ(image.pixelColor(at(500, -64)), Back);
    EXPECT_EQ(image.pixelColor(at(950, 0)), Back);

    // A new scale maps the same content anew: 0..2000 halves it across.
    forms.picmain.setScale(0, 128, 2000, -128);
    image = picture();
    // Under 0..2000 the segment from 100 to 900 covers 5% to 45% of the width, so fraction 0.25 is
    // red and fraction 0.75 is back colour.
    EXPECT_EQ(image.pixelColor(at(250, 0)), Red);
    EXPECT_EQ(image.pixelColor(at(750, 0)), Back);

    forms.picmain.clear();
    image = picture();
    EXPECT_EQ(image.pixelColor(at(250, 0)), Back);
}

TEST_F(SurfacePaintTest, LineObjectsLieOnTopInTwipsAndFollowTheirProperties) {
    const ViewContext& ctx = view->context();
    // The grid line's column comes from 120 twips through ctx.px, not from the user scale.
    const int gridX = ctx.px(120);
    const int midY = trace->height() / 2;
    forms.picmain.setForeColor({0xFF0000});
    forms.picmain.setDrawWidth(3);
    // The segment crosses the grid line's column; Grid at the crossing shows line objects are
    // painted over drawn content.
    forms.picmain.line(0, 0, 1000, 0);  // under the grid line
    QImage image = picture();
    EXPECT_EQ(image.pixelColor(gridX, midY / 2), Grid);
    EXPECT_EQ(image.pixelColor(gridX, at(0, 0).y()), Grid);

    // Placed in twips: a scale change leaves it where it is.
    forms.picmain.setScale(0, 128, 5000, -128);
    EXPECT_EQ(picture().pixelColor(gridX, midY / 2), Grid);

    forms.grid.setVisible(false);
    // midY / 2 is a quarter of the way down, away from the segment at the middle, so hiding the
    // grid leaves only back colour there.
    EXPECT_EQ(picture().pixelColor(gridX, midY / 2), Back);
    forms.grid.setVisible(true);

    // Dotted: the line's colour and the back colour alternate along it.
    forms.grid.setBorderStyle(form::LineStyle::Dot);
    forms.grid.setBorderColor({0x0000FF});
    image = picture();
    int line = 0, gap = 0;
    // The upper quarter of the grid column is counted; requiring more than 5 pixels of each colour
    // checks alternation without fixing a dash length.
    for (int y = 0; y < midY / 2; ++y) {
        line += image.pixelColor(gridX, y) == Blue;
        gap += image.pixelColor(gridX, y) == Back;
    }
    EXPECT_GT(line, 5);
    EXPECT_GT(gap, 5);
}

TEST_F(SurfacePaintTest, PrintedTextIsDrawnAtTheCurrentPosition) {
    forms.picmain.setForeColor({0x000000});
    forms.picmain.setCurrent(500, 100);
    forms.picmain.print("开路 1200m");
    const QImage image = picture();
    const QPoint origin = at(500, 100);
    int ink = 0;
    // The 60 × 20 box starts at the current position and extends right and down; pixels with a
    // grey below 100 count as ink from the black fore colour.
    for (int y = origin.y(); y < origin.y() + 20; ++y) {
        for (int x = origin.x(); x < origin.x() + 60; ++x) ink += qGray(image.pixel(x, y)) < 100;
    }
    EXPECT_GT(ink, 20);
    // Printing leaves the area left of the current position untouched.
    EXPECT_EQ(image.pixelColor(at(200, 100)), Back);
}

TEST_F(SurfacePaintTest, ScreenshotWithoutAWindowSystemComposesTheWindows) {
    forms.picmain.setForeColor({0xFF0000});
    forms.picmain.setDrawWidth(3);
    forms.picmain.line(0, 0, 1000, 0);
    QWidget* window = view->widgetOf(forms.main);
    window->move(0, 0);
    const QImage shot = grabScreen();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QGuiApplication::primaryScreen()->geometry().size());
    // A screen position is the trace's offset inside the window plus the window's top-left.
    const QPoint traceOrigin = trace->mapTo(window, QPoint(0, 0)) + window->geometry().topLeft();
    EXPECT_EQ(shot.pixelColor(traceOrigin + at(500, 0)), Red);
    EXPECT_EQ(shot.pixelColor(traceOrigin + at(500, 100)), Back);
    // The command panel's blue below the trace area.
    const QRect panel = view->widgetOf(forms.panel)->geometry();
    // The panel's geometry is in window coordinates; sampling 3 pixels in from its bottom-right
    // corner keeps clear of its edge.
    EXPECT_EQ(shot.pixelColor(window->geometry().topLeft() + panel.bottomRight() - QPoint(3, 3)),
              Blue);
}

}  // namespace
}  // namespace korvan::qt
