/*
 * Tests that FormsView keeps Qt widgets in step with the form model and turns operator input back
 * into model events. The fixture builds the sample forms on a QtEventLoop, makes a view, shows the
 * main form and runs one round of events. widget<W>() fetches the widget of a control and casts it
 * to the expected Qt class. Input from QTest is only posted to the loop, so each test calls
 * settle() before reading what the model's handlers recorded.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "qt/forms_view.h"
#include "qt/qt_event_loop.h"
#include "sample_forms.h"

namespace korvan::qt {
namespace {

class ViewTest : public ::testing::Test {
  protected:
    ViewTest() {
        view = std::make_unique<FormsView>(forms.desktop, ViewOptions{});
        forms.main.show();
        loop.doEvents();
    }
    template <class W = QWidget>
    W* widget(const form::Control& c) {
        // dynamic_cast yields nullptr when the widget is not a W, which the tests catch with
        // ASSERT_NE before using it.
        return dynamic_cast<W*>(view->widgetOf(c));
    }
    // Lets queued input reach the model.
    void settle() {
        // A fixed five rounds: input needing more rounds than that to reach the model would not be
        // seen by the checks that follow.
        for (int i = 0; i < 5; ++i) loop.doEvents();
    }
    // The centre is in the widget's own coordinates, as the QTest mouse functions expect.
    QPoint centre(const form::Control& c) { return widget(c)->rect().center(); }

    QtEventLoop loop;
    testing::SampleForms forms{loop};
    std::unique_ptr<FormsView> view;
    std::vector<std::string> events;
};

TEST_F(ViewTest, WidgetsFollowTheModel) {
    auto* button = widget<QPushButton>(forms.waveA);
    ASSERT_NE(button, nullptr);
    const ViewContext& ctx = view->context();
    EXPECT_EQ(button->text(), QString::fromUtf8("波形A"));
    // ctx.rect rounds the twips edges separately, so this equality depends on the view using the
    // same rounding.
    EXPECT_EQ(button->geometry(), ctx.rect(forms.waveA));
    EXPECT_TRUE(button->isVisible());
    // The back colour reaches the button through its style sheet as lowercase hex text, hence the
    // search for the text.
    EXPECT_NE(button->styleSheet().indexOf("#ffff00"), -1);

    forms.waveA.setCaption("波形B");
    forms.waveA.setBackColor({0x00FF00});
    // The model change is applied at once: the checks below run without settle(), unlike operator
    // input.
    forms.waveA.move(600, 300, 2000, 800);
    forms.waveA.setEnabled(false);
    forms.waveA.setToolTip("hint");
    EXPECT_EQ(button->text(), QString::fromUtf8("波形B"));
    EXPECT_NE(button->styleSheet().indexOf("#00ff00"), -1);
    EXPECT_EQ(button->geometry(), ctx.rect(forms.waveA));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), "hint");
    forms.panel.setVisible(false);
    // Qt reports a child as not visible when an ancestor is hidden, so hiding the panel hides the
    // button.
    EXPECT_FALSE(button->isVisible());
    forms.panel.setVisible(true);
    forms.waveA.setVisible(false);
    EXPECT_FALSE(button->isVisible());

    // An auto-size label takes its text's size; a font of N points spans N × 20 twips.
    auto* fault = widget<QLabel>(forms.fault);
    ASSERT_NE(fault, nullptr);
    const int before = fault->width();
    forms.fault.setCaption("开路 1234.5m");
    EXPECT_GT(fault->width(), before);
    // 14.25 points spans 285 twips; at 1/15 pixel per twip that is 19 pixels.
    EXPECT_EQ(fault->font().pixelSize(), ctx.px(14.25 * 20));
    EXPECT_FALSE(fault->autoFillBackground());
    forms.fault.setTransparent(false);
    forms.fault.setBackColor({0x123456});
    // A transparent label does not fill its background; turning transparency off plus a back
    // colour turns the fill on and sets the Window colour.
    EXPECT_TRUE(fault->autoFillBackground());
    EXPECT_EQ(fault->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
}

TEST_F(ViewTest, OneLineLabelsShowTheirWholeText) {
    auto* method = widget<QLabel>(forms.method);
    forms.method.setCaption("低压脉冲法低压脉冲法");
    // A long caption widens the label to its text's width while it keeps the design's top-left.
    EXPECT_GE(method->width(), method->fontMetrics().horizontalAdvance(method->text()));
    EXPECT_EQ(method->geometry().topLeft(), view->context().rect(forms.method).topLeft());
    // Centred text keeps the label's box; so does a short text.
    forms.method.setAlignment(form::Alignment::Centre);
    // Centred labels keep the design rectangle rather than growing.
    EXPECT_EQ(method->geometry(), view->context().rect(forms.method));
    forms.method.setAlignment(form::Alignment::Left);
    forms.method.setCaption("TDR");
    EXPECT_EQ(method->geometry(), view->context().rect(forms.method));
}

TEST_F(ViewTest, ButtonCaptionsShrinkToFitTheirButton) {
    auto* button = widget<QPushButton>(forms.waveA);
    // The design size is size × 20 × pixelsPerTwip, rounded and at least 1, as ViewContext::font
    // computes it.
    const int designSize = view->context().font(forms.waveA.font()).pixelSize();
    EXPECT_EQ(button->font().pixelSize(), designSize);
    forms.waveA.setCaption("Wave Vertical Move");
    // A caption too wide for the button gets a smaller pixel size, small enough that its advance
    // fits the button's width.
    EXPECT_LT(button->font().pixelSize(), designSize);
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
    // Room again: the design's size comes back.
    forms.waveA.move(120, 120, 6000, 735);
    EXPECT_EQ(button->font().pixelSize(), designSize);
    forms.waveA.setCaption("Wave A");
    EXPECT_EQ(button->font().pixelSize(), designSize);
}

TEST_F(ViewTest, FrontOrderFollowsBringToFront) {
    // Two overlapping buttons: the one brought to front is the one hit.
    forms.other.move(120, 120, 1575, 735);
    // The centre of the geometry is in the panel's coordinates, which is what the panel's childAt
    // takes.
    const QPoint at = widget(forms.waveA)->geometry().center();
    auto* panel = widget(forms.panel);
    EXPECT_EQ(panel->childAt(at), widget(forms.other));
    forms.waveA.bringToFront();
    EXPECT_EQ(panel->childAt(at), widget(forms.waveA));
}

TEST_F(ViewTest, InputReachesTheModelAsQueuedEvents) {
    forms.waveA.onClick = [&] { events.push_back("click"); };
    QPointF down;
    forms.picmain.onMouseDown = [&](form::MouseButton b, double x, double y) {
        events.push_back("down " + std::to_string(int(b)));
        down = {x, y};
    };
    forms.picmain.onKeyDown = [&](int code) { events.push_back("key " + std::to_string(code)); };
    forms.method.onClick = [&] { events.push_back("label click"); };

    QTest::mouseClick(widget(forms.waveA), Qt::LeftButton, {}, centre(forms.waveA));
    EXPECT_TRUE(events.empty()) << "input runs between events, not inside the widget's handler";
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"click"});

    // A quarter across and a quarter down the trace area: x 250 of 0..1000, y 64 of 128..-128.
    events.clear();
    auto* trace = widget(forms.picmain);
    const QPoint quarter(trace->width() / 4, trace->height() / 4);
    // The right button reaches the handler as 2, and the view translates Qt's Left and Z keys into
    // the codes 37 and 90.
    QTest::mousePress(trace, Qt::RightButton, {}, quarter);
    QTest::keyClick(trace, Qt::Key_Left);
    QTest::keyClick(trace, Qt::Key_Z);
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"down 2", "key 37", "key 90"}));
    // The model gets x = 1000 · px / width and y = 128 − 256 · py / height; on an 800-pixel-wide
    // trace, px 200 gives x 250.
    EXPECT_DOUBLE_EQ(down.x(), 1000.0 * quarter.x() / trace->width());
    EXPECT_DOUBLE_EQ(down.y(), 128 - 256.0 * quarter.y() / trace->height());
    EXPECT_NEAR(down.x(), 250, 2);
    EXPECT_NEAR(down.y(), 64, 2);

    events.clear();
    QTest::mouseClick(widget(forms.method), Qt::LeftButton, {}, centre(forms.method));
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"label click"});
}

TEST_F(ViewTest, TextBoxTypesThroughTheModel) {
    // The handler gets the key by reference; setting it to 0 drops it, so typing "12x3" leaves
    // "123".
    forms.name.onKeyPress = [](int& k) {
        if (k == 'x') k = 0;
    };
    auto* box = widget<QLineEdit>(forms.name);
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, "12x3");
    settle();
    EXPECT_EQ(forms.name.text(), "123");
    EXPECT_EQ(box->text(), "123");
    // Backspace also goes through the model, which then holds "12".
    QTest::keyClick(box, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(forms.name.text(), "12");
    forms.name.setText("from code");
    // Text set from code reaches the box at once, without settle().
    EXPECT_EQ(box->text(), "from code");
}

TEST_F(ViewTest, FileListShowsEntriesAndSelectsThroughTheModel) {
    // The process id in the name keeps concurrent runs apart.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("korvan_view_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Only the names matter to the pattern; each file holds one byte.
    for (const char* n : {"20261213_1.TDR", "20261213_2.TDR"}) std::ofstream(folder / n) << "x";
    forms.files.setPattern("*.TDR");
    forms.files.setPath(folder.string());
    auto* list = widget<QListWidget>(forms.files);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // Here row 1 holds the second name.
    EXPECT_EQ(list->item(1)->text(), "20261213_2.TDR");
    int clicks = 0;
    forms.files.onClick = [&] { ++clicks; };
    // Selecting in the widget reaches the model as listIndex 1 and exactly one Click.
    list->setCurrentRow(1);
    settle();
    EXPECT_EQ(forms.files.listIndex(), 1);
    EXPECT_EQ(clicks, 1);
    forms.files.setListIndex(0);
    // Setting the index from the model moves the widget's current row.
    EXPECT_EQ(list->currentRow(), 0);
    std::filesystem::remove_all(folder);
}

// Every tap on an entry is a Click, the one already selected included; a
// tap on another entry is one Click too (the change of selection), not two.
TEST_F(ViewTest, EveryTapOnTheFileListIsOneClick) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("korvan_view_taps_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* n : {"a.TDR", "b.TDR"}) std::ofstream(folder / n) << "x";
    forms.files.setPattern("*.TDR");
    forms.files.setPath(folder.string());
    // The entry is selected before the handlers are attached, so that selection is not counted.
    forms.files.setListIndex(1);
    auto* list = widget<QListWidget>(forms.files);
    ASSERT_NE(list, nullptr);
    int clicks = 0, doubleClicks = 0;
    forms.files.onClick = [&] { ++clicks; };
    forms.files.onDblClick = [&] { ++doubleClicks; };
    // Items are laid out in the viewport, so the click goes to the viewport at the item's
    // rectangle centre.
    const auto tap = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        settle();
    };
    tap(1);
    EXPECT_EQ(clicks, 1) << "a tap on the selected entry";
    tap(1);
    EXPECT_EQ(clicks, 2);
    tap(0);
    EXPECT_EQ(clicks, 3) << "a tap on another entry";
    EXPECT_EQ(forms.files.listIndex(), 0);
    // A double click on the selected entry: its first tap clicks, the
    // release that ends it does not (a preview then would cover the file
    // the double click opened).
    const QPointF at = list->visualItemRect(list->item(0)).center();
    const QPointF global = list->viewport()->mapToGlobal(at);
    // The tap gives Click 4; the double click and the release that ends it are then sent straight
    // to the viewport, which handles them synchronously.
    tap(0);
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
    settle();
    EXPECT_EQ(doubleClicks, 1);
    // Still 4: the release ending the double click adds no Click.
    EXPECT_EQ(clicks, 4);
    std::filesystem::remove_all(folder);
}

TEST_F(ViewTest, DialogFormsAndMessageBoxesAreWindows) {
    auto* dialog = widget(forms.dialog);
    ASSERT_NE(dialog, nullptr);
    // A dialog form's window exists before it is shown and stays hidden until the model shows it.
    EXPECT_FALSE(dialog->isVisible());
    forms.dialog.show();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->windowTitle(), "DialogLength");
    EXPECT_EQ(dialog->size(), view->context().rect(forms.dialog).size());
    ASSERT_NE(widget(forms.key), nullptr);

    // A form registered after the view was made gets its window too.
    form::Form late("frmSaveFile");
    late.move(0, 0, 3000, 2000);
    auto& ok = late.add(form::ControlKind::Button, "cmdOK", -1, late);
    // Registering a form with the desktop after the view exists still gives it and its controls
    // widgets.
    forms.desktop.registerForm(late);
    late.show();
    ASSERT_NE(view->widgetOf(ok), nullptr);
    EXPECT_TRUE(view->widgetOf(ok)->isVisible());
    late.hide();

    // A message box: a real dialog while its caller waits in the model. The
    // operator's OK arrives as an event inside that wait.
    QPointer<QMessageBox> box;
    // show() below waits inside the model until the box is acknowledged, so the checks run from a
    // timer that fires during that wait; the box is looked up by 1 here and by 2 below.
    QTimer::singleShot(50, [&] {
        box = view->messageBoxOf(1);
        // ASSERT_TRUE returns only from the lambda; the later EXPECT_TRUE(box) then reports a
        // missing box.
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QString::fromUtf8("文件已保存"));
        EXPECT_EQ(box->windowTitle(), "KORVAN200");
        EXPECT_TRUE(box->isVisible());
        box->button(QMessageBox::Ok)->click();
    });
    forms.desktop.messageBoxes().show("文件已保存", "");
    // QPointer turns null if the dialog is deleted; open() being empty shows the model holds no
    // box any more.
    EXPECT_TRUE(box);
    EXPECT_TRUE(forms.desktop.messageBoxes().open().empty());

    // Acknowledged elsewhere (the socket): the dialog closes.
    QPointer<QMessageBox> second;
    QTimer::singleShot(50, [&] {
        second = view->messageBoxOf(2);
        // Acknowledging from the model's side ends the wait in show() and hides the dialog.
        forms.desktop.messageBoxes().acknowledge();
    });
    forms.desktop.messageBoxes().show("second", "title");
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isVisible());
}

TEST(FullScreenView, MainWindowFillsTheScreenAndTheDesignFitsIt) {
    QtEventLoop loop;
    testing::SampleForms forms(loop);
    // Full screen with a fixed window title.
    FormsView view(forms.desktop, ViewOptions{true, "KORVAN200"});
    forms.main.show();
    QWidget* window = view.widgetOf(forms.main);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window->windowTitle(), "KORVAN200");
    // The factor is the smaller of the two ratios; on 1920 × 1080 that is 1080 / 9255 ≈ 0.1167,
    // since 1920 / 13590 ≈ 0.1413.
    EXPECT_DOUBLE_EQ(view.context().pixelsPerTwip(),
                     std::min(screen.width() / 13590.0, screen.height() / 9255.0));
    // The dialog keeps the design's size at the same factor.
    forms.dialog.show();
    // The dialog's size comes from the same factor as the main window.
    EXPECT_EQ(view.widgetOf(forms.dialog)->size(), view.context().rect(forms.dialog).size());
}

}  // namespace
}  // namespace korvan::qt
