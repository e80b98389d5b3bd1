// SPDX-License-Identifier: MIT
// Monitors: Qt's screens in virtual-desktop pixels, the primary first, and telling the windows
// when they change (a monitor added or removed, the X screen resized with xrandr).
#include "platform/qt/qt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace vx::qt {
namespace {

std::vector<TRect> Current() {
    std::vector<TRect> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto add = [&monitors](const QScreen* s) {
        const QRect g = s->geometry();
        monitors.push_back(Bounds(g.x(), g.y(), g.width(), g.height()));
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

void Watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, Changed);
}

} // namespace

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
}

} // namespace vx::qt

namespace vx::backend {

std::vector<TRect> MonitorRects() {
    qt::EnsureApp();
    return qt::Current();
}

} // namespace vx::backend
