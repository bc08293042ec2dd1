// Under a real X server (xvfb-run): top-level windows found by title through
// _NET_WM_NAME or WM_NAME, also inside a window manager's frame; the pointer
// position; nothing found without a display; and the monitor letting go of
// the serial port while a real "KORVAN200" window exists.

#include "services/x11/x11_session.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "look_fixture.h"

namespace korvan::look::testing {
namespace {

// A client of its own that makes windows the way other programs do.
class XClient {
  public:
    // A null display name makes xcb_connect use DISPLAY. On a connection error root_ stays 0, so
    // ok() is false and each test stops at its ASSERT.
    XClient() : xcb_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(xcb_) == 0)
            root_ = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
    }
    ~XClient() { xcb_disconnect(xcb_); }
    bool ok() const { return root_ != 0; }

    enum class Name { NetWm, WmName, None };
    // The window is 200 by 40 at (10, 10), under the root or under parent when one is given. The
    // title goes into UTF-8 _NET_WM_NAME, into Latin WM_NAME, or nowhere. The window is mapped and
    // then synced, so the session sees it at once.
    xcb_window_t window(const std::string& title, Name name, xcb_window_t parent = 0) {
        const xcb_window_t w = xcb_generate_id(xcb_);
        xcb_create_window(xcb_, XCB_COPY_FROM_PARENT, w, parent != 0 ? parent : root_, 10, 10, 200,
                          40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (name == Name::NetWm) {
            xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"),
                                atom("UTF8_STRING"), 8, static_cast<uint32_t>(title.size()),
                                title.data());
        } else if (name == Name::WmName) {
            xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                8, static_cast<uint32_t>(title.size()), title.data());
        }
        xcb_map_window(xcb_, w);
        sync();
        return w;
    }
    void destroy(xcb_window_t w) {
        xcb_destroy_window(xcb_, w);
        sync();
    }
    void warpPointer(int x, int y) {
        xcb_warp_pointer(xcb_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<int16_t>(x),
                         static_cast<int16_t>(y));
        sync();
    }

  private:
    // only_if_exists is 0, so a missing atom is created. A failed request gives XCB_NONE. The
    // reply is malloc'ed by xcb and freed with free.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            xcb_, xcb_intern_atom(xcb_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return a;
    }
    // A round trip: everything sent before is done on the server.
    void sync() { std::free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus(xcb_), nullptr)); }

    xcb_connection_t* xcb_;
    xcb_window_t root_ = 0;
};

// The unnamed window stands in for a window manager's frame: the named child under it must still
// be found. That needs the session to look below the root's direct children.
TEST(X11Session, FindsTopLevelWindowsByEitherTitleProperty) {
    XClient client;
    ASSERT_TRUE(client.ok()) << "no X server on DISPLAY";
    services::X11Session session;
    EXPECT_FALSE(session.exists("KORVAN200"));

    const auto modern = client.window("KORVAN200", XClient::Name::NetWm);
    const auto old = client.window("sscom32", XClient::Name::WmName);
    const auto frame = client.window("", XClient::Name::None);
    const auto framed = client.window("电池电压检测", XClient::Name::NetWm, frame);
    EXPECT_TRUE(session.exists("KORVAN200"));
    EXPECT_TRUE(session.exists("sscom32"));
    EXPECT_TRUE(session.exists("电池电压检测"));
    // Whole titles only, in their case.
    EXPECT_FALSE(session.exists("KORVAN"));
    EXPECT_FALSE(session.exists("korvan200"));
    EXPECT_FALSE(session.exists("KORVAN2000"));

    // The lookup follows the destroy at once. Children go before their frame.
    client.destroy(modern);
    EXPECT_FALSE(session.exists("KORVAN200"));
    client.destroy(framed);
    client.destroy(frame);
    client.destroy(old);
}

// The warp is relative to the root, and the sync settles it before the session reads the position.
TEST(X11Session, ReadsThePointerPosition) {
    XClient client;
    ASSERT_TRUE(client.ok());
    services::X11Session session;
    client.warpPointer(321, 123);
    EXPECT_EQ(session.read(), (services::ScreenPoint{321, 123}));
    client.warpPointer(5, 700);
    EXPECT_EQ(session.read(), (services::ScreenPoint{5, 700}));
}

TEST(X11Session, WithoutADisplayNothingIsFound) {
    // A display that cannot be reached makes every query answer "nothing": no window, no pointer.
    services::X11Session session("/nonexistent/no-such-x-server:0");
    EXPECT_FALSE(session.exists("KORVAN200"));
    EXPECT_EQ(session.read(), std::nullopt);
}

// The real session serves as both the window list and the pointer. The fake programs list is empty
// and the fake session idle time is unknown, so only the real window can tell that the application
// runs.
TEST(X11Session, MonitorLetsGoOfThePortWhileARealApplicationWindowExists) {
    XClient client;
    ASSERT_TRUE(client.ok());
    services::X11Session session;
    form::VirtualEventLoop loop(10 * 3600.0, 10);
    form::Desktop desktop(loop);
    services::FakeSerialPort port;
    services::FakePowerOff powerOff;
    // Only the window can tell: no korvanscan process, no session idle time.
    services::FakeRunningPrograms programs;
    services::FakeSessionIdle sessionIdle([&loop] { return loop.monotonicMs(); });
    KorvanLook look(desktop, {port, powerOff, session, session, sessionIdle, programs}, {});
    look.Form_Load();

    // A little past one tick, so the first tick has opened the port.
    loop.runFor(TickMs + 10);
    ASSERT_TRUE(port.isOpen());

    const auto application = client.window("KORVAN200", XClient::Name::NetWm);
    // The application window is seen at a frame: the port is closed and stays closed over later
    // ticks. Once the window is destroyed, the next tick opens the port again.
    port.inject(batteryFrame(80));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(look.window().lblTimer.caption(), "KORVAN200 正在运行");
    loop.runFor(3 * TickMs);
    EXPECT_FALSE(port.isOpen());

    client.destroy(application);
    loop.runFor(TickMs);
    EXPECT_TRUE(port.isOpen());
}

}  // namespace
}  // namespace korvan::look::testing
