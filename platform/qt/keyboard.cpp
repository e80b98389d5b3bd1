// SPDX-License-Identifier: MIT
// Which key presses are the keyboard's auto-repeat of a held key.
//
// X reports a held key's repeats as a release and a press each; Qt pairs them by looking for the
// press among the events already read, and on a busy machine the press may not have arrived
// yet: the key is then let go and pressed again, and a held Space clicks a button. With XKB's
// detectable auto-repeat the server sends no releases for repeats, so a press of a key that is
// still down is a repeat and a release is a release, whenever they arrive.
#include "platform/qt/qt.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>
// The header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <set>

namespace vx::qt {
namespace {

std::set<quint32>& Held() {
    static auto& held = *new std::set<quint32>;
    return held;
}

} // namespace

void WatchKeyboard() {
    auto* app = static_cast<QGuiApplication*>(QGuiApplication::instance());
    // Keys let go while another program had the keyboard were never seen going up.
    QObject::connect(app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) {
            Held().clear();
        }
    });
    const auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) {
        return;
    }
    std::free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
}

bool PressRepeats(const QKeyEvent& k) {
    const bool held = !Held().insert(k.nativeScanCode()).second;
    return held || k.isAutoRepeat();
}

bool ReleaseEnds(const QKeyEvent& k) {
    if (k.isAutoRepeat()) {
        return false; // a repeat's release, where X still sends them
    }
    Held().erase(k.nativeScanCode());
    return true;
}

} // namespace vx::qt
