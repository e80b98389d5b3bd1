// SPDX-License-Identifier: MIT
// Which key presses are the keyboard's auto-repeat of a held key.
//
// X reports a held key's repeats as a release and a press each; Qt pairs them by looking for the
// press among the events already read, and on a busy machine the press may not have arrived
// yet: the key is then let go and pressed again, and a held Space clicks a button. With XKB's
// detectable auto-repeat the server sends no releases for repeats, so a press of a key that is
// still down is a repeat and a release is a release, whenever they arrive.
//
// A release can still be missed: it goes to the window that has the keyboard, and for a moment
// that may be none of ours (a menu closed by the key's press, a dialog not shown yet). The key
// would then look held for good, and its next press be taken for a repeat. So whenever one of our
// windows gets the keyboard, the keys held are checked against the server's own keyboard state.
#include "platform/qt/qt.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>
// The header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <deque>
#include <set>

namespace vx::qt {
namespace {

struct Press {
    quint32 Code;
    quint32 Time;
    bool Repeat;
};

// Keys down, by the server's key code, and what the latest presses were. Kept from the events as
// they come off the connection, whichever window they go to (a disabled one, a menu, a dialog of
// Qt's own): a release missed would make the key's next press look like a repeat.
struct Keys {
    xcb_connection_t* Connection = nullptr;
    std::set<quint32> Held;
    std::deque<Press> Recent;
};

Keys& K() {
    static auto& keys = *new Keys;
    return keys;
}

void ForgetKeysReleasedElsewhere() {
    if (K().Held.empty() || K().Connection == nullptr) {
        return;
    }
    xcb_query_keymap_reply_t* map =
        xcb_query_keymap_reply(K().Connection, xcb_query_keymap(K().Connection), nullptr);
    if (map == nullptr) {
        return;
    }
    std::erase_if(K().Held, [map](quint32 code) {
        return code > 255 || (map->keys[code / 8] & (1U << (code % 8))) == 0;
    });
    std::free(map);
}

class KeyWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = e->response_type & 0x7F;
        if (kind == XCB_KEY_PRESS) {
            const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
            const bool repeat = !K().Held.insert(k->detail).second;
            K().Recent.push_back({k->detail, k->time, repeat});
            if (K().Recent.size() > 64) {
                K().Recent.pop_front();
            }
        } else if (kind == XCB_KEY_RELEASE) {
            K().Held.erase(reinterpret_cast<const xcb_key_release_event_t*>(e)->detail);
        } else if (kind == XCB_FOCUS_IN) {
            ForgetKeysReleasedElsewhere();
        }
        return false;
    }
};

} // namespace

void WatchKeyboard() {
    auto* app = static_cast<QGuiApplication*>(QGuiApplication::instance());
    // Keys let go while another program had the keyboard were never seen going up.
    QObject::connect(app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) {
            K().Held.clear();
        }
    });
    const auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) {
        return;
    }
    K().Connection = c;
    std::free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    app->installNativeEventFilter(new KeyWatch); // lives as long as the application
}

bool PressRepeats(const QKeyEvent& k) {
    for (auto it = K().Recent.rbegin(); it != K().Recent.rend(); ++it) {
        if (it->Code == k.nativeScanCode() && it->Time == quint32(k.timestamp())) {
            return it->Repeat || k.isAutoRepeat();
        }
    }
    return k.isAutoRepeat(); // not from the server (another platform, a synthesised key)
}

bool ReleaseEnds(const QKeyEvent& k) {
    return !k.isAutoRepeat(); // a repeat's release, where X still sends them, is none
}

} // namespace vx::qt
