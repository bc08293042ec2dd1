/*
 * Answers title lookups and pointer queries on an X display over one xcb connection that the
 * nested Connection owns. connection() makes it on first use and again whenever xcb reports it
 * broken, so exists() and read() both start there and give false or nullopt when none can be made.
 * A title lookup walks the root's children and, for each without a title, its own children,
 * reading _NET_WM_NAME when the EWMH atoms were interned and WM_NAME otherwise.
 */
#include "x11_session.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <vector>

namespace korvan::services {
namespace {

// Replies of xcb are malloc'd; this frees them with the scope.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// A window manager nests each client in a frame of its own; one level below
// the root's children is as deep as the title of a top-level window lies.
constexpr int FrameDepth = 1;

}  // namespace

struct X11Session::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = 0;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;

    // The EWMH state is wiped before the connection it was made on is closed.
    ~Connection() {
        if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
        if (xcb != nullptr) xcb_disconnect(xcb);
    }

    // _NET_WM_NAME wins when present; otherwise at most 1024 four-byte units (4096 bytes) of
    // WM_NAME are read, and only 8-bit data counts. nullopt makes hasTitle look at the children
    // instead.
    std::optional<std::string> title(xcb_window_t window) {
        if (ewmhReady) {
            xcb_ewmh_get_utf8_strings_reply_t name{};
            if (xcb_ewmh_get_wm_name_reply(&ewmh, xcb_ewmh_get_wm_name(&ewmh, window), &name,
                                           nullptr) != 0) {
                std::string text(name.strings, name.strings_len);
                xcb_ewmh_get_utf8_strings_reply_wipe(&name);
                return text;
            }
        }
        const auto cookie =
            xcb_get_property(xcb, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(xcb, cookie, nullptr));
        if (!reply || reply->type == XCB_NONE || reply->format != 8) return std::nullopt;
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    std::vector<xcb_window_t> children(xcb_window_t window) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(xcb, xcb_query_tree(xcb, window), nullptr));
        if (!tree) return {};
        const xcb_window_t* first = xcb_query_tree_children(tree.get());
        return {first, first + xcb_query_tree_children_length(tree.get())};
    }

    bool hasTitle(xcb_window_t window, const std::string& wanted, int depth) {
        // Any title ends the search on this branch, matching or not; only untitled windows are
        // descended into, until depth reaches 0.
        if (const auto name = title(window)) return *name == wanted;
        if (depth == 0) return false;
        for (const xcb_window_t child : children(window))
            if (hasTitle(child, wanted, depth - 1)) return true;
        return false;
    }
};

X11Session::X11Session(std::string display) : display_(std::move(display)) {}

X11Session::~X11Session() = default;

X11Session::Connection* X11Session::connection() {
    if (connection_ && xcb_connection_has_error(connection_->xcb) == 0) return connection_.get();
    connection_.reset();
    auto made = std::make_unique<Connection>();
    int screenNumber = 0;
    made->xcb = xcb_connect(display_.empty() ? nullptr : display_.c_str(), &screenNumber);
    // Returning here destroys the half-made Connection, which disconnects it, and leaves
    // connection_ empty so the next call tries again.
    if (made->xcb == nullptr || xcb_connection_has_error(made->xcb) != 0) return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(made->xcb));
    // The screen number comes from the display name (1 for ":0.1"); a number beyond the server's
    // screens gives no connection.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return nullptr;
    made->root = screens.data->root;
    xcb_intern_atom_cookie_t* atoms = xcb_ewmh_init_atoms(made->xcb, &made->ewmh);
    // Without the EWMH atoms, titles come from WM_NAME alone.
    made->ewmhReady =
        atoms != nullptr && xcb_ewmh_init_atoms_replies(&made->ewmh, atoms, nullptr) != 0;
    connection_ = std::move(made);
    return connection_.get();
}

bool X11Session::exists(const std::string& title) {
    Connection* c = connection();
    if (c == nullptr) return false;
    for (const xcb_window_t window : c->children(c->root))
        if (c->hasTitle(window, title, FrameDepth)) return true;
    return false;
}

std::optional<ScreenPoint> X11Session::read() {
    Connection* c = connection();
    if (c == nullptr) return std::nullopt;
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c->xcb, xcb_query_pointer(c->xcb, c->root), nullptr));
    if (!pointer) return std::nullopt;
    return ScreenPoint{pointer->root_x, pointer->root_y};
}

}  // namespace korvan::services
