// A dialog form over the main form: its own top-level window in front of the
// main window, both taking the operator's input, hidden while its form is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "qt/forms_view.h"
#include "qt/qt_event_loop.h"
#include "sample_forms.h"

namespace korvan::qt {
namespace {

class DialogWindowTest : public ::testing::Test {
  protected:
    DialogWindowTest() {
        forms.main.show();
        forms.dialog.show();
        forms.waveA.onClick = [this] { events.push_back("main"); };
        forms.key.onClick = [this] { events.push_back("dialog"); };
    }
    QWidget* widget(const form::Control& c) { return view.widgetOf(c); }
    QPoint globalCentre(const form::Control& c) {
        return widget(c)->mapToGlobal(widget(c)->rect().center());
    }
    void settle() {
        for (int i = 0; i < 5; ++i) loop.doEvents();
    }

    QtEventLoop loop;
    testing::SampleForms forms{loop};
    FormsView view{forms.desktop, ViewOptions{}};
    std::vector<std::string> events;
};

TEST_F(DialogWindowTest, DialogIsItsOwnWindowInFrontOfTheMainWindow) {
    QWidget* main = widget(forms.main);
    QWidget* dialog = widget(forms.dialog);
    ASSERT_TRUE(main != nullptr && dialog != nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_NE(dialog->window(), main->window());
    // Owned by the main window: a window manager keeps it above its owner.
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), main->windowHandle());
    // Placed from the main window's client area at the form's place.
    EXPECT_EQ(dialog->pos() - main->mapToGlobal(QPoint(0, 0)),
              view.context().rect(forms.dialog).topLeft());

    // Where it lies over the trace area, a finger meets the dialog's key.
    EXPECT_EQ(QApplication::widgetAt(globalCentre(forms.key)), widget(forms.key));
    EXPECT_EQ(QApplication::widgetAt(globalCentre(forms.waveA)), widget(forms.waveA));
}

TEST_F(DialogWindowTest, ClicksReachBothForms) {
    QTest::mouseClick(widget(forms.key), Qt::LeftButton, {}, widget(forms.key)->rect().center());
    QTest::mouseClick(widget(forms.waveA), Qt::LeftButton, {},
                      widget(forms.waveA)->rect().center());
    QTest::mouseClick(widget(forms.key), Qt::LeftButton, {}, widget(forms.key)->rect().center());
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"dialog", "main", "dialog"}));
}

TEST_F(DialogWindowTest, HiddenFormsHaveHiddenWindowsAndShowAgainInFront) {
    form::Form never("frmSaveFile");
    never.move(0, 0, 3000, 2000);
    forms.desktop.registerForm(never);
    ASSERT_NE(widget(never), nullptr);
    EXPECT_FALSE(widget(never)->isVisible());

    forms.dialog.hide();
    EXPECT_FALSE(widget(forms.dialog)->isVisible());
    EXPECT_TRUE(widget(forms.main)->isVisible());
    EXPECT_EQ(QApplication::widgetAt(globalCentre(forms.picmain)), widget(forms.picmain));

    forms.dialog.show();
    EXPECT_TRUE(widget(forms.dialog)->isVisible());
    EXPECT_EQ(QApplication::widgetAt(globalCentre(forms.key)), widget(forms.key));
}

TEST_F(DialogWindowTest, CloseRequestsReachTheFormAsInputAndLeaveTheWindows) {
    forms.main.onCloseRequest = [this] { events.push_back("main close"); };
    // A window whose form takes no close request keeps it to itself.
    EXPECT_FALSE(widget(forms.dialog)->close());
    EXPECT_FALSE(widget(forms.main)->close());
    EXPECT_TRUE(events.empty()) << "the request runs between events, not inside Qt's handler";
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"main close"});
    EXPECT_TRUE(widget(forms.main)->isVisible());
    EXPECT_TRUE(widget(forms.dialog)->isVisible());
    EXPECT_TRUE(forms.main.visible());
}

}  // namespace
}  // namespace korvan::qt
