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
    void settle(int ms = 300) {
        auto& loop = runtime->loop();
        form::waitMs(loop, static_cast<std::uint32_t>(ms));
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
    settle();

    const std::string tree = run("xwininfo -root -tree");
    EXPECT_NE(tree.find("\"KORVAN200\""), std::string::npos) << tree;

    const auto path = std::filesystem::temp_directory_path() /
                      ("korvan_xvfb_screen_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(runtime->screenshot(path.string()));
    QImage shot(QString::fromStdString(path.string()));
    ASSERT_FALSE(shot.isNull());
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(shot.size(), screen->geometry().size());

    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == "KORVAN200") window = w;
    }
    ASSERT_NE(window, nullptr);
    // Where the trace area lies: its back colour, and the red trace across its middle.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const double f = window->width() / 13590.0;
    const QPoint trace =
        origin + QPoint(int((120 + 11810 * 0.75) * f), int((540 + 5895 * 0.5) * f));
    EXPECT_EQ(shot.pixelColor(trace), QColor(0xFF, 0, 0));
    EXPECT_EQ(shot.pixelColor(trace + QPoint(0, 30)), QColor(0xFF, 0xE0, 0xC0));
    // The yellow button of the command panel really is yellow.
    const QPoint button = origin + QPoint(int((120 + 120 + 100) * f), int((7080 + 120 + 100) * f));
    EXPECT_EQ(shot.pixelColor(button), QColor(0xFF, 0xFF, 0x00));
    std::filesystem::remove(path);
}

TEST_F(XvfbTest, ChineseCaptionsUseAnInstalledChineseFont) {
    settle();
    QWidget* label = nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->isVisible() && w->property("text").toString() == QString::fromUtf8("低压脉冲法"))
            label = w;
    }
    ASSERT_NE(label, nullptr);
    const QFontInfo info(label->font());
    EXPECT_EQ(info.family(), "WenQuanYi Micro Hei");
    const QFontMetrics metrics(label->font());
    for (const char32_t ch : QString::fromUtf8("低压脉冲法找故障点波形").toUcs4())
        EXPECT_TRUE(metrics.inFontUcs4(ch));
    // Glyphs, not blanks: the label's area in a screenshot has dark ink on the light bar.
    const auto path = std::filesystem::temp_directory_path() /
                      ("korvan_xvfb_label_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(runtime->screenshot(path.string()));
    const QImage shot(QString::fromStdString(path.string()));
    const QRect area(label->mapToGlobal(QPoint(0, 0)), label->size());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) ink += qGray(shot.pixel(x, y)) < 96;
    }
    EXPECT_GT(ink, area.width() * area.height() / 20);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace korvan::qt
