/*
 * Tests RequestHandler through handle(line, reply) against a Desktop of forms on a
 * VirtualEventLoop, with a fake StateSource and a screenshot hook. The fixture builds a main form
 * and a dialog, and records each event the chosen controls raise as one string in `events`. `ask`
 * sends a request and turns the loop until its reply arrives. The tests cover reading properties,
 * refusing bad requests, operator actions that wait in the queue until the loop takes them,
 * reaching only visible and enabled controls, waits (including those inside the instrument's
 * nested loops), message boxes, state, the list of forms and screenshots.
 */
#include "automation/request_handler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "automation/json.h"
#include "form/file_list.h"
#include "form/line_object.h"
#include "form/surface.h"
#include "form/timer.h"
#include "form/virtual_event_loop.h"

namespace korvan::automation {
namespace {

using form::ControlKind;

// Answers from `values`; the name "Broken" throws instead, so a test can see how the handler
// reports an exception from the source.
class FakeState : public StateSource {
  public:
    std::map<std::string, std::string> values;
    std::optional<std::string> stateJson(const std::string& name) const override {
        if (name == "Broken") throw std::runtime_error("index beyond the wave");
        const auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

// A small main form and a dialog, with every kind of control the protocol
// reaches, and a log of the events the controls raise.
class HandlerTest : public ::testing::Test {
  protected:
    // Registers both forms but shows only the main one, so the dialog's controls stay out of reach
    // until a test shows it. The values set here are the ones the get cases read back: move(120,
    // 240, 1575, 495) gives left 120 and height 495, and the two line calls give drawn 2.
    HandlerTest() {
        desktop.registerForm(main);
        desktop.registerForm(dialog);
        panel.move(0, 6000, 12000, 2000);
        button.setCaption("波形A");
        button.setTag("stop");
        button.setBackColor({0xC0FFFF});
        button.move(120, 240, 1575, 495);
        hiddenButton.setVisible(false);
        disabledButton.setEnabled(false);
        hiddenFrame.setVisible(false);
        label.setCaption("line one\nsaid \"hi\"");
        label.setForeColor({0x404040});
        picmain.move(120, 540, 11810, 5895);
        picmain.setScale(0, 128, 1000, -128);
        picmain.line(1, 0, 2, 10);
        picmain.line(2, 10, 3, 0);
        cursor.setPoints(250, 128, 250, -128);
        timer.setInterval(3000);
        // Two of the three files match *.TDR, so listcount is 2; the list reads A.TDR before B.TDR
        // even though B.TDR is created first.
        std::filesystem::create_directories(folder);
        for (const char* name : {"B.TDR", "A.TDR", "note.txt"}) std::ofstream(folder / name) << "x";
        files.setPattern("*.TDR");
        files.setPath(folder.string());
        // Only these controls get recorders. The run, hidden and disabled buttons, the frames and
        // the line object raise nothing into `events`, so a press that reaches them wrongly would
        // not show up here.
        for (form::Control* c : std::initializer_list<form::Control*>{
                 &button, &hiddenInFrame, &label, &picmain, &box, &files, &key})
            record(*c);
        main.show();
    }

    ~HandlerTest() override { std::filesystem::remove_all(folder); }

    // Each entry is "<what> <qualified name>" plus any arguments, so tests compare whole strings.
    // Mouse coordinates go through json::number, so 250.5 reads "250.5" and -64 reads "-64".
    void record(form::Control& c) {
        const std::string n = c.qualifiedName();
        c.onClick = [this, n] { events.push_back("click " + n); };
        c.onDblClick = [this, n] { events.push_back("dblclick " + n); };
        const auto mouse = [this, n](const char* what) {
            return [this, n, what](form::MouseButton b, double x, double y) {
                events.push_back(std::string(what) + " " + n + " " +
                                 std::to_string(static_cast<int>(b)) + " " + json::number(x) + " " +
                                 json::number(y));
            };
        };
        c.onMouseDown = mouse("down");
        c.onMouseMove = mouse("move");
        c.onMouseUp = mouse("up");
        c.onKeyDown = [this, n](int code) {
            events.push_back("keydown " + n + " " + std::to_string(code));
        };
        c.onKeyUp = [this, n](int code) {
            events.push_back("keyup " + n + " " + std::to_string(code));
        };
    }

    // The reply to `request`; a `wait` is answered from the loop, so the loop
    // runs until the reply comes.
    std::string ask(const std::string& request) {
        // The slot is shared with the callback, so a reply that comes after `ask` has given up
        // still writes to live storage.
        auto reply = std::make_shared<std::optional<std::string>>();
        handler.handle(request, [reply](std::string r) { *reply = std::move(r); });
        // The limit lets the longest allowed wait finish; if nothing comes, "<no reply>" makes the
        // failing comparison readable.
        loop.runUntil([&] { return reply->has_value(); }, RequestHandler::MaxWaitMs + 1000);
        return reply->value_or("<no reply>");
    }

    // The process id in the name keeps runs of the test in separate processes out of each other's
    // folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvan_handler_" + std::to_string(::getpid()));
    form::VirtualEventLoop loop;
    form::Desktop desktop{loop};
    form::Form main{"frmMain"};
    form::Form dialog{"DialogLength"};
    // An index of -1 gives a name addressed without parentheses, while cmdSelect with 5, 9 and 10
    // is addressed as cmdSelect(5) and so on, as the get cases show.
    form::Control& panel = main.add(ControlKind::Frame, "Frame7", -1, main);
    form::Control& button = main.add(ControlKind::Button, "cmdSelect", 5, panel);
    form::Control& run = main.add(ControlKind::Button, "cmdRun", -1, panel);
    form::Control& hiddenButton = main.add(ControlKind::Button, "cmdSelect", 9, panel);
    form::Control& disabledButton = main.add(ControlKind::Button, "cmdSelect", 10, panel);
    form::Control& hiddenFrame = main.add(ControlKind::Frame, "Frame4", -1, main);
    form::Control& hiddenInFrame = main.add(ControlKind::Button, "cmdInside", -1, hiddenFrame);
    form::Control& label = main.add(ControlKind::Label, "lblFaultType", -1, main);
    form::Surface& picmain = main.add<form::Surface>("picmain", -1, main);
    form::LineObject& cursor = main.add<form::LineObject>("LineStart", -1, picmain);
    form::Control& box = main.add(ControlKind::TextBox, "txtName", -1, main);
    form::FileList& files = main.add<form::FileList>("File1", -1, main);
    form::Timer& timer = main.add<form::Timer>("TimerFault", -1, main, loop);
    form::Control& key = dialog.add(ControlKind::Button, "cmdKey", 3, dialog);
    FakeState state;
    std::vector<std::string> events;
    std::vector<std::string> shots;
    // Records every path and always sets the error text, but fails only for /nowhere/x.png, so the
    // text appears in a reply only on failure.
    HandlerHooks hooks{[this](const std::string& path, std::string& error) {
        shots.push_back(path);
        error = "cannot write";
        return path != "/nowhere/x.png";
    }};
    // Declared after desktop, state and hooks, because members are built in declaration order and
    // the handler needs all three.
    RequestHandler handler{desktop, state, hooks};
};

// Names and property names match whatever their case, colors read as six hex digits, and
// surrounding spaces and a trailing \r are ignored. cmdInside reads visible true although its
// frame is hidden: the property is the control's own flag, while a click also checks its
// containers.
TEST_F(HandlerTest, GetReadsPropertiesAsJson) {
    const struct {
        const char* request;
        const char* reply;
    } cases[] = {
        {"get cmdSelect(5).caption", "OK \"波形A\""},
        {"get CMDSELECT(5).Caption", "OK \"波形A\""},
        {"get cmdSelect(5).tag", "OK \"stop\""},
        {"get cmdSelect(5).backcolor", "OK \"C0FFFF\""},
        {"get cmdSelect(5).left", "OK 120"},
        {"get cmdSelect(5).height", "OK 495"},
        {"get cmdSelect(5).visible", "OK true"},
        {"get cmdSelect(9).visible", "OK false"},
        {"get cmdInside.visible", "OK true"},
        {"get cmdSelect(10).enabled", "OK false"},
        {"get lblFaultType.text", R"(OK "line one\nsaid \"hi\"")"},
        {"get lblFaultType.forecolor", "OK \"404040\""},
        {"get lblFaultType.tooltip", "OK \"\""},
        {"get picmain.drawn", "OK 2"},
        {"get LineStart.x1", "OK 250"},
        {"get LineStart.y2", "OK -128"},
        {"get File1.listcount", "OK 2"},
        {"get File1.listindex", "OK -1"},
        {"get File1.list", R"(OK ["A.TDR","B.TDR"])"},
        {"get TimerFault.interval", "OK 3000"},
        {"get DialogLength.cmdKey(3).visible", "OK true"},
        {"get frmMain.visible", "OK true"},
        {"  get   picmain.width  \r", "OK 11810"},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(c.request), c.reply) << c.request;
}

// An unknown property name and a known property that this kind of control lacks give different
// errors. The index for select must lie in 0..listcount-1, and wait accepts 0..3600000. The
// closing run of the loop shows that no refused request queued an action.
TEST_F(HandlerTest, MalformedAndUnknownRequestsAreRefused) {
    const struct {
        const char* request;
        const char* reply;
    } cases[] = {
        {"", "ERR empty request"},
        {"fly away", "ERR unknown command: fly"},
        {"get nothing.caption", "ERR no control: nothing"},
        {"get cmdSelect(5).colour", "ERR unknown property: colour"},
        {"get cmdSelect(5).x1", "ERR cmdSelect(5) has no property x1"},
        {"get cmdSelect(5).drawn", "ERR cmdSelect(5) has no property drawn"},
        {"get cmdSelect(5)", "ERR usage: get NAME.PROP"},
        {"get .caption", "ERR usage: get NAME.PROP"},
        {"get Nowhere.cmdKey(3).caption", "ERR no control: Nowhere.cmdKey(3)"},
        {"click", "ERR usage: click NAME"},
        {"click nothing", "ERR no control: nothing"},
        {"mousedown picmain 3 1 2", "ERR button must be 0 (none), 1 (left) or 2 (right)"},
        {"mousedown picmain 1 x 2", "ERR X and Y must be numbers"},
        {"mousemove picmain 1 2", "ERR usage: mousemove NAME B X Y"},
        {"key picmain left", "ERR key code must be a number 0..65535"},
        {"type lblFaultType abc", "ERR lblFaultType is not a text box"},
        {"type", "ERR usage: type NAME TEXT"},
        {"select picmain 0", "ERR picmain is not a file list"},
        {"select File1 2", "ERR index out of range: the list has 2 entries"},
        {"select File1 -1", "ERR index out of range: the list has 2 entries"},
        {"wait", "ERR usage: wait MS (0..3600000)"},
        {"wait -5", "ERR usage: wait MS (0..3600000)"},
        {"wait 3600001", "ERR usage: wait MS (0..3600000)"},
        {"msgbox now", "ERR usage: msgbox"},
        {"msgok", "ERR no message box is open"},
        {"state", "ERR usage: state NAME"},
        {"screenshot", "ERR usage: screenshot PATH"},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(c.request), c.reply) << c.request;
    loop.runFor(50);
    EXPECT_TRUE(events.empty());
}

TEST_F(HandlerTest, OperatorActionsAreQueuedAndRunAtTheNextEvents) {
    // Shown so that DialogLength.cmdKey(3) can be reached.
    dialog.show();
    const struct {
        const char* request;
        std::vector<std::string> events;
    } cases[] = {
        {"click cmdSelect(5)", {"click cmdSelect(5)"}},
        {"dblclick lblFaultType", {"dblclick lblFaultType"}},
        {"mousedown picmain 1 250.5 -64", {"down picmain 1 250.5 -64"}},
        {"mousemove picmain 0 10 20", {"move picmain 0 10 20"}},
        {"mouseup picmain 2 10 20", {"up picmain 2 10 20"}},
        {"key picmain 39", {"keydown picmain 39", "keyup picmain 39"}},
        {"click DialogLength.cmdKey(3)", {"click cmdKey(3)"}},
        {"select File1 1", {"click File1"}},
    };
    // OK comes back before the event runs; only doEvents delivers it. key raises a down event then
    // an up event, and select sets listindex and raises a click, which the last two checks
    // confirm.
    for (const auto& c : cases) {
        events.clear();
        EXPECT_EQ(ask(c.request), "OK") << c.request;
        EXPECT_TRUE(events.empty()) << c.request << " ran before the loop took it";
        loop.doEvents();
        EXPECT_EQ(events, c.events) << c.request;
    }
    EXPECT_EQ(files.listIndex(), 1);
    EXPECT_EQ(ask("get File1.listindex"), "OK 1");
}

// Each character of TEXT is queued as one key press. The handler may set the code to 0 to swallow
// it, so "2x3 4" added to "1" leaves "123 4". A three-byte UTF-8 character arrives as a single key
// code, and text that is not valid UTF-8 is refused whole.
TEST_F(HandlerTest, TypeEntersTheTextKeyByKey) {
    std::vector<int> keys;
    box.onKeyPress = [&](int& k) {
        keys.push_back(k);
        if (k == 'x') k = 0;  // the handler may swallow a key
    };
    box.setText("1");
    EXPECT_EQ(ask("type txtName 2x3 4"), "OK");
    EXPECT_EQ(box.text(), "1");
    loop.doEvents();
    EXPECT_EQ(box.text(), "123 4");
    EXPECT_EQ(keys, (std::vector<int>{'2', 'x', '3', ' ', '4'}));
    EXPECT_EQ(ask("type txtName \xe6\xb3\xa2"), "OK");
    loop.doEvents();
    EXPECT_EQ(keys.back(), 0x6CE2);
    EXPECT_EQ(ask("type txtName bad\xff"), "ERR TEXT is not valid UTF-8");
}

// Hidden, disabled, inside a hidden frame, on an unshown form, or inside a disabled panel: each is
// refused with the same message. Reachability is checked again when the loop takes the press, so
// hiding the button after OK makes the press land nowhere.
TEST_F(HandlerTest, NoFingerReachesHiddenOrDisabledControls) {
    for (const char* name : {"cmdSelect(9)", "cmdSelect(10)", "cmdInside"}) {
        EXPECT_EQ(ask(std::string("click ") + name),
                  "ERR " + std::string(name) +
                      " cannot be reached: it or its container is hidden or disabled");
    }
    // A control of a form not shown, and one whose container is disabled.
    EXPECT_EQ(ask("click DialogLength.cmdKey(3)"),
              "ERR DialogLength.cmdKey(3) cannot be reached: it or its container is hidden or "
              "disabled");
    panel.setEnabled(false);
    EXPECT_EQ(ask("click cmdSelect(5)"),
              "ERR cmdSelect(5) cannot be reached: it or its container is hidden or disabled");
    panel.setEnabled(true);
    // Queued, then hidden before the loop takes it: the press lands nowhere.
    EXPECT_EQ(ask("click cmdSelect(5)"), "OK");
    button.setVisible(false);
    loop.doEvents();
    EXPECT_TRUE(events.empty());
}

TEST_F(HandlerTest, WaitLetsQueuedActionsAndTimersRun) {
    int fired = 0;
    // Setting the interval to 0 inside the handler stops the 3000 ms timer, so `fired` counts only
    // the first tick.
    timer.onTimer = [&] {
        ++fired;
        timer.setInterval(0);
    };
    // The click is queued and runs during the wait, together with the timer's tick at 3000 ms.
    ask("click cmdSelect(5)");
    const auto start = loop.nowMs();
    EXPECT_EQ(ask("wait 3500"), "OK");
    EXPECT_GE(loop.nowMs() - start, 3500u);
    EXPECT_EQ(events, std::vector<std::string>{"click cmdSelect(5)"});
    EXPECT_EQ(fired, 1);
}

// The instrument's own waits are loops around doEvents that end when their
// event comes: a trigger, an OK. A client's wait that overlaps one must still
// end on time, from inside it, and not when the instrument's wait unwinds.
TEST_F(HandlerTest, WaitIsAnsweredOnTimeWhileTheInstrumentWaitsForSomethingElse) {
    bool triggered = false;
    const struct {
        const char* what;
        std::function<void()> instrumentWait;
        std::function<void()> release;
    } cases[] = {
        {"a trigger that does not come",
         [&] {
             while (!triggered) loop.doEvents();
         },
         [&] { triggered = true; }},
        {"a message box nobody acknowledges",
         [&] { desktop.messageBoxes().show("对不起", "KORVAN200"); },
         [&] { desktop.messageBoxes().acknowledge(); }},
    };
    // The cmdRun handler is set once and calls whichever case's wait this points to.
    const std::function<void()>* instrumentWait = nullptr;
    bool waiting = false;
    run.onClick = [&] {
        waiting = true;
        (*instrumentWait)();
        waiting = false;
    };
    for (const auto& c : cases) {
        triggered = false;
        instrumentWait = &c.instrumentWait;
        // The release comes 60 s later, so the instrument's wait outlasts the client's 300 ms wait
        // by far.
        loop.after(60'000, c.release);
        std::optional<std::string> reply;
        bool answeredInsideTheInstrumentsWait = false;
        std::uint64_t answeredAt = 0;
        ASSERT_EQ(ask("click cmdRun"), "OK");
        const std::uint64_t start = loop.nowMs();
        // Sent straight to the handler rather than through `ask`, so the test does not turn the
        // loop until the reply comes.
        handler.handle("wait 300", [&](std::string r) {
            reply = std::move(r);
            answeredAt = loop.nowMs();
            // Records whether the reply came while the cmdRun handler was still inside its nested
            // wait.
            answeredInsideTheInstrumentsWait = waiting;
        });
        // Runs the loop until the instrument's wait has ended (at 60 s).
        loop.doEvents();
        ASSERT_TRUE(loop.runUntil([&] { return !waiting; }, 120'000)) << c.what;
        EXPECT_EQ(reply, "OK") << c.what;
        // Exactly 300 ms: the virtual loop's clock has no drift, so the answer is due at the
        // deadline, not at the release.
        EXPECT_EQ(answeredAt - start, 300u) << c.what;
        EXPECT_TRUE(answeredInsideTheInstrumentsWait) << c.what;
    }
}

TEST_F(HandlerTest, OverlappingWaitsEndByTheirOwnTimeAndAfterTheQueuedInput) {
    std::vector<std::pair<std::string, std::uint64_t>> answers;
    const auto note = [&](const char* who) {
        return [&answers, &loop = loop, who](std::string r) {
            answers.emplace_back(std::string(who) + " " + r, loop.nowMs());
        };
    };
    // With the loop's clock starting at 0, the long wait ends at 300, the short one begun at 50
    // ends at 150, and the zero wait ends at 51, on the loop's next pass. Answers therefore follow
    // each wait's own deadline, not the order of the requests.
    handler.handle("wait 300", note("long"));
    loop.runFor(50);
    ask("click cmdSelect(5)");
    handler.handle("wait 100", note("short"));
    handler.handle("wait 0", note("zero"));
    // Not even wait 0 is answered inside handle; every wait answer comes from the loop.
    EXPECT_TRUE(answers.empty()) << "a wait answered before the loop ran";
    loop.runFor(400);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, std::uint64_t>>{
                           {"zero OK", 51}, {"short OK", 150}, {"long OK", 300}}));
    // The click queued before `wait 0` ran before its answer.
    EXPECT_EQ(events, std::vector<std::string>{"click cmdSelect(5)"});
}

TEST_F(HandlerTest, ErrRepliesEscapeTheRequestsBytesAsJsonStringsDo) {
    const struct {
        std::string request;
        std::string reply;
    } cases[] = {
        {"click bad\xff", R"(ERR no control: bad\ufffd)"},
        {"state \xe6\xb3", R"(ERR no state value: \ufffd\ufffd)"},
        {"fly\x01\x1b[2J", R"(ERR unknown command: fly\u0001\u001b[2J)"},
        {"get a\"b\\c.caption", R"(ERR no control: a\"b\\c)"},
        {"get 波形.caption", "ERR no control: 波形"},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(c.request), c.reply) << c.request;
}

TEST_F(HandlerTest, MessageBoxesAreReadAndAcknowledgedWhileTheirCallerWaits) {
    // With no box open, msgbox answers null.
    EXPECT_EQ(ask("msgbox"), "OK null");
    std::vector<std::string> seen;
    bool returned = false;
    // The fixture's recording handler makes way for one that waits on a box.
    button.onClick.reset();
    // show does not return until the box is acknowledged, so `returned` turns true only after the
    // msgok that runs inside its wait.
    button.onClick = [&] {
        desktop.messageBoxes().show("文件已保存\n\"A.TDR\"", "KORVAN200");
        returned = true;
    };
    // Runs 20 ms into the wait that the open box holds the click in: reads the box, acknowledges
    // it, then finds no box open.
    loop.after(20, [&] {
        seen.push_back(ask("msgbox"));
        seen.push_back(ask("msgok"));
        seen.push_back(ask("msgbox"));
    });
    ask("click cmdSelect(5)");
    ask("wait 100");
    EXPECT_TRUE(returned);
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  R"(OK {"title":"KORVAN200","text":"文件已保存\n\"A.TDR\""})", "OK", "OK null"}));
    // With auto-acknowledge on, show returns at once, so the second box cannot hold up the test;
    // msglog still lists both boxes, the older first.
    desktop.messageBoxes().setAutoAcknowledge(true);
    desktop.messageBoxes().show("second", "");
    EXPECT_EQ(
        ask("msglog"),
        R"(OK [{"title":"KORVAN200","text":"文件已保存\n\"A.TDR\""},{"title":"","text":"second"}])");
}

// The source's JSON text is passed through as it is; nullopt becomes "no state value", and a
// thrown exception's message follows "failed:".
TEST_F(HandlerTest, StateComesFromTheStateSource) {
    state.values["Velocity"] = "160";
    state.values["WaveA[0:2]"] = "[128,129]";
    EXPECT_EQ(ask("state Velocity"), "OK 160");
    EXPECT_EQ(ask("state WaveA[0:2]"), "OK [128,129]");
    EXPECT_EQ(ask("state T9"), "ERR no state value: T9");
    EXPECT_EQ(ask("state Broken"), "ERR failed: index beyond the wave");
}

// Only shown forms are listed; hiding frmMain drops it from the list.
TEST_F(HandlerTest, FormsListsTheShownForms) {
    EXPECT_EQ(ask("forms"), R"(OK ["frmMain"])");
    dialog.show();
    EXPECT_EQ(ask("forms"), R"(OK ["frmMain","DialogLength"])");
    main.hide();
    EXPECT_EQ(ask("forms"), R"(OK ["DialogLength"])");
}

TEST_F(HandlerTest, ScreenshotGoesThroughTheHook) {
    // Everything after the command is taken as the path, space included. When the hook fails, its
    // error text follows "screenshot failed:".
    EXPECT_EQ(ask("screenshot /tmp/shot one.png"), "OK");
    EXPECT_EQ(ask("screenshot /nowhere/x.png"), "ERR screenshot failed: cannot write");
    EXPECT_EQ(shots, (std::vector<std::string>{"/tmp/shot one.png", "/nowhere/x.png"}));
    // Built without hooks, it refuses a screenshot inside handle, so the reply is there without
    // turning the loop.
    RequestHandler blind(desktop, state);
    std::string reply;
    blind.handle("screenshot /tmp/x.png", [&](std::string r) { reply = std::move(r); });
    EXPECT_EQ(reply, "ERR no screen to take a picture of");
}

}  // namespace
}  // namespace korvan::automation
