// SPDX-License-Identifier: MIT
// The frame a window manager puts around a top-level window, known before the window shows: the
// program sizes its forms from their client areas, and places them by their outer rectangles,
// as the desktop tells it the frame in advance. EWMH lets a program ask for a window that is not
// mapped yet (_NET_REQUEST_FRAME_EXTENTS); the answer comes as _NET_FRAME_EXTENTS on it.
#include "platform/qt/qt.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vx::qt {
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r != nullptr ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return atom;
}

// The four cardinals left, right, top, bottom, once the window manager has set them.
std::optional<QMargins> Extents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> m;
    if (r != nullptr && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(r);
    return m;
}

bool WindowManagerRuns(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool runs = r != nullptr && xcb_get_property_value_length(r) == 4;
    std::free(r);
    return runs;
}

} // namespace

std::optional<QMargins> AskFrame(Qt::WindowFlags flags, bool fixedSize) {
    auto* app = static_cast<QGuiApplication*>(QGuiApplication::instance());
    const auto* x11 =
        app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) {
        return std::nullopt;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (!WindowManagerRuns(c, root)) {
        return QMargins{}; // nobody frames windows
    }
    // A window of the same kind, never shown: its hints tell the manager which frame it gets.
    QWidget probe(nullptr, flags);
    if (fixedSize) {
        probe.setFixedSize(100, 100);
    } else {
        probe.resize(100, 100);
    }
    const auto window = xcb_window_t(probe.winId());
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = window;
    ask.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    // A manager that answers does so at once; one that does not gets a quarter of a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const std::optional<QMargins> m = Extents(c, window, extents)) {
            return m;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

} // namespace vx::qt
