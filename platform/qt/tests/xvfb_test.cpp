// Runs under a real X server (xvfb-run): the window title the battery monitor
// looks for, and screenshots of the screen as shown.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "automation/state_source.h"
#include "qt/qt_runtime.h"
#include "sample_forms.h"

namespace korvan::qt {
namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class XvfbTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "qt_xvfb_tests";
        static char* argv[] = {name, nullptr};
        runtime = new QtRuntime(argc, argv);
        forms = new testing::SampleForms(runtime->loop());
        runtime->show(forms->desktop, {});
        forms->main.show();
    }
    // The forms go before the runtime, as in the program's main().
    static void TearDownTestSuite() {
        delete forms;
        delete runtime;
    }
    // Runs events until the condition holds: on a loaded machine the X server
    // may map and paint the window late, but never wrongly.
    template <typename Condition>
    static bool shownWithin(Condition condition, std::uint32_t boundMs = 30000) {
        auto& loop = runtime->loop();
        const std::uint32_t t0 = loop.tickCount();
        while (!condition()) {
            if (static_cast<std::uint32_t>(loop.tickCount() - t0) >= boundMs) return false;
            form::waitMs(loop, 50);
        }
        return true;
    }
    // A screenshot of the whole screen as it is now (a null image on failure).
    static QImage screenshot(const char* what) {
        const auto path =
            std::filesystem::temp_directory_path() /
            ("korvan_xvfb_" + std::string(what) + "_" + std::to_string(::getpid()) + ".png");
        QImage shot;
        if (runtime->screenshot(path.string())) shot.load(QString::fromStdString(path.string()));
        std::filesystem::remove(path);
        return shot;
    }
    static QtRuntime* runtime;
    static testing::SampleForms* forms;
};
QtRuntime* XvfbTest::runtime = nullptr;
testing::SampleForms* XvfbTest::forms = nullptr;

TEST_F(XvfbTest, MainWindowIsTitledForTheMonitorAndTheScreenshotShowsTheForms) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    forms->picmain.setForeColor({0xFF0000});
    forms->picmain.setDrawWidth(3);
    forms->picmain.line(100, 0, 900, 0);

    QWidget* window = nullptr;
    const auto findWindow = [&] {
        window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == "KORVAN200") window = w;
        }
        return window != nullptr;
    };
    ASSERT_TRUE(shownWithin(findWindow));
    // Where the trace area lies: its back colour, and the red trace across its middle.
    const auto traceAt = [&] {
        const double f = window->width() / 13590.0;
        return window->mapToGlobal(QPoint(0, 0)) +
               QPoint(int((120 + 11810 * 0.75) * f), int((540 + 5895 * 0.5) * f));
    };
    QImage shot;
    // Painted once the red trace shows where it is drawn.
    EXPECT_TRUE(shownWithin([&] {
        shot = screenshot("screen");
        return !shot.isNull() && shot.pixelColor(traceAt()) == QColor(0xFF, 0, 0);
    })) << "the trace never showed in a screenshot";
    ASSERT_FALSE(shot.isNull());

    std::string tree;
    EXPECT_TRUE(shownWithin([&] {
        tree = run("xwininfo -root -tree");
        return tree.find("\"KORVAN200\"") != std::string::npos;
    })) << tree;

    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(shot.size(), screen->geometry().size());
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const double f = window->width() / 13590.0;
    const QPoint trace = traceAt();
    EXPECT_EQ(shot.pixelColor(trace), QColor(0xFF, 0, 0));
    EXPECT_EQ(shot.pixelColor(trace + QPoint(0, 30)), QColor(0xFF, 0xE0, 0xC0));
    // The yellow button of the command panel really is yellow.
    const QPoint button = origin + QPoint(int((120 + 120 + 100) * f), int((7080 + 120 + 100) * f));
    EXPECT_EQ(shot.pixelColor(button), QColor(0xFF, 0xFF, 0x00));
}

TEST_F(XvfbTest, ChineseCaptionsUseAnInstalledChineseFont) {
    QWidget* label = nullptr;
    ASSERT_TRUE(shownWithin([&] {
        for (QWidget* w : QApplication::allWidgets()) {
            if (w->isVisible() && w->property("text").toString() == QString::fromUtf8("低压脉冲法"))
                label = w;
        }
        return label != nullptr;
    }));
    const QFontInfo info(label->font());
    EXPECT_EQ(info.family(), "WenQuanYi Micro Hei");
    const QFontMetrics metrics(label->font());
    for (const char32_t ch : QString::fromUtf8("低压脉冲法找故障点波形").toUcs4())
        EXPECT_TRUE(metrics.inFontUcs4(ch));
    // Glyphs, not blanks: the label's area in a screenshot has dark ink on the light bar.
    const auto inkIn = [&](const QImage& shot) {
        const QRect area(label->mapToGlobal(QPoint(0, 0)), label->size());
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) ink += qGray(shot.pixel(x, y)) < 96;
        }
        return ink > area.width() * area.height() / 20;
    };
    EXPECT_TRUE(shownWithin([&] {
        const QImage shot = screenshot("label");
        return !shot.isNull() && inkIn(shot);
    })) << "the caption never showed as dark ink";
}

}  // namespace
}  // namespace korvan::qt
