// SPDX-License-Identifier: MIT
// Monitors: Qt's screens in virtual-desktop pixels, the primary first, each cut to the X screen,
// and telling the windows when they change (a monitor added or removed, the X screen resized).
//
// The X screen can shrink under monitors that stay as they were (xrandr --fb): Qt's screens
// then keep their size, but the part beyond the root window shows nothing and cannot be read.
// So the root window's size counts too, and its changes are watched on Qt's own connection.
#include "platform/qt/capture.h"
#include "platform/qt/qt.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace vx::qt {
namespace {

std::atomic<int32_t> OriginX{0};
std::atomic<int32_t> OriginY{0};

std::vector<TRect> Current() {
    std::vector<TRect> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QPoint origin = primary != nullptr ? primary->geometry().topLeft() : QPoint();
    OriginX = origin.x();
    OriginY = origin.y();
    const std::optional<TRect> root = ScreenBounds();
    const auto add = [&monitors, &root, &origin](const QScreen* s) {
        const QRect g = s->geometry();
        TRect m = Bounds(g.x(), g.y(), g.width(), g.height());
        if (root) {
            m = {std::max(m.Left, root->Left), std::max(m.Top, root->Top),
                 std::min(m.Right, root->Right), std::min(m.Bottom, root->Bottom)};
        }
        if (m.Right > m.Left && m.Bottom > m.Top) {
            monitors.push_back({m.Left - origin.x(), m.Top - origin.y(), m.Right - origin.x(),
                                m.Bottom - origin.y()});
        }
    };
    if (primary != nullptr) {
        add(primary);
    }
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s != primary) {
            add(s);
        }
    }
    return monitors;
}

std::vector<TRect>& LastSeen() {
    static auto& last = *new std::vector<TRect>;
    return last;
}

bool Pending = false;

// Screens change in bursts (a resize, then each screen's geometry): the windows hear once, from
// the event loop, and only when the layout really differs.
void Changed() {
    if (Pending) {
        return;
    }
    Pending = true;
    QTimer::singleShot(0, [] {
        Pending = false;
        std::vector<TRect> now = Current();
        if (now == LastSeen()) {
            return;
        }
        LastSeen() = std::move(now);
        for (uintptr_t id : TopLevelIds()) {
            if (FindId(id) != nullptr) {
                backend::Event e{.Kind = backend::EventKind::Monitors, .Window = Handle(id)};
                Send(e);
            }
        }
    });
}

// The root window's size changes come as a ConfigureNotify of the root on Qt's connection.
class RootWatch final : public QAbstractNativeEventFilter {
public:
    explicit RootWatch(xcb_window_t root) : FRoot(root) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t") {
            const auto* e = static_cast<const xcb_generic_event_t*>(message);
            if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY &&
                reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window == FRoot) {
                Changed();
            }
        }
        return false;
    }

private:
    xcb_window_t FRoot;
};

void WatchRoot(QGuiApplication& app) {
    const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) {
        return;
    }
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (screens.rem == 0) {
        return;
    }
    const xcb_window_t root = screens.data->root;
    // Added to what Qt already listens for on the root.
    xcb_get_window_attributes_reply_t* now =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
    if (now == nullptr) {
        return;
    }
    const uint32_t mask = now->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(now);
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    app.installNativeEventFilter(new RootWatch(root)); // lives as long as the application
}

void Watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, Changed);
    QObject::connect(screen, &QScreen::virtualGeometryChanged, Changed);
    QObject::connect(screen, &QScreen::availableGeometryChanged, Changed);
}

} // namespace

QPoint PrimaryOrigin() {
    return {OriginX.load(), OriginY.load()};
}

void WatchScreens() {
    LastSeen() = Current();
    auto* app = static_cast<QGuiApplication*>(QGuiApplication::instance());
    QObject::connect(app, &QGuiApplication::screenAdded, [](QScreen* s) {
        Watch(s);
        Changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, Changed);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, Changed);
    for (QScreen* s : QGuiApplication::screens()) {
        Watch(s);
    }
    WatchRoot(*app);
}

} // namespace vx::qt

namespace vx::backend {

std::vector<TRect> MonitorRects() {
    qt::EnsureApp();
    return qt::Current();
}

} // namespace vx::backend

namespace wapi {

int GetSystemMetrics(int index) {
    constexpr int SM_CXSCREEN = 0;
    constexpr int SM_CYSCREEN = 1;
    constexpr int SM_XVIRTUALSCREEN = 76;
    constexpr int SM_YVIRTUALSCREEN = 77;
    constexpr int SM_CXVIRTUALSCREEN = 78;
    constexpr int SM_CYVIRTUALSCREEN = 79;
    const std::vector<vx::TRect> monitors = vx::backend::MonitorRects();
    vx::TRect all = monitors.empty() ? vx::TRect{} : monitors.front();
    for (const vx::TRect& m : monitors) {
        all = {std::min(all.Left, m.Left), std::min(all.Top, m.Top), std::max(all.Right, m.Right),
               std::max(all.Bottom, m.Bottom)};
    }
    const vx::TRect primary = monitors.empty() ? vx::TRect{} : monitors.front();
    switch (index) {
    case SM_CMONITORS:
        return int(monitors.size());
    case SM_CXSCREEN:
        return primary.Width();
    case SM_CYSCREEN:
        return primary.Height();
    case SM_XVIRTUALSCREEN:
        return all.Left;
    case SM_YVIRTUALSCREEN:
        return all.Top;
    case SM_CXVIRTUALSCREEN:
        return all.Width();
    case SM_CYVIRTUALSCREEN:
        return all.Height();
    default:
        return 0;
    }
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    const std::vector<vx::TRect> monitors = vx::backend::MonitorRects();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const vx::TRect& m = monitors[i];
        RECT r{m.Left, m.Top, m.Right, m.Bottom};
        if (clip != nullptr) {
            // Only the monitors the rectangle touches, each cut to it.
            r = {std::max(r.left, clip->left), std::max(r.top, clip->top),
                 std::min(r.right, clip->right), std::min(r.bottom, clip->bottom)};
            if (r.right <= r.left || r.bottom <= r.top) {
                continue;
            }
        }
        if (callback(reinterpret_cast<HMONITOR>(i + 1), nullptr, &r, data) == FALSE) {
            break;
        }
    }
    return TRUE;
}

} // namespace wapi
