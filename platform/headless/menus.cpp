// SPDX-License-Identifier: MIT
// Popup menus: each one shown is recorded, and a test's chooser answers it or keeps it open.
#include "platform/headless/machine.h"

#include <stdexcept>

namespace vx::backend {

namespace {

bool IsInput(EventKind kind) {
    switch (kind) {
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::MouseMove:
    case EventKind::DoubleClick:
    case EventKind::ContextMenu:
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::Char:
        return true;
    default:
        return false;
    }
}

} // namespace

} // namespace vx::backend

int vx::headless::detail::TrackOpenMenu() {
    using namespace vx::backend;
    Machine& m = M();
    m.MenuTracking = true;
    m.MenuEnded = false;
    struct Closed {
        ~Closed() {
            M().MenuTracking = false;
            M().MenuEnded = false;
        }
    } closed;
    for (;;) {
        RunDueActions();
        if (m.MenuEnded) {
            return 0;
        }
        if (m.QuitPosted && m.Queue.empty()) {
            // The menu's loop removes the quit message like any other and dispatches it to no
            // window: it is gone.
            m.QuitPosted = false;
            continue;
        }
        if (!m.Queue.empty() && IsInput(m.Queue.front().Kind)) {
            const Event e = m.Queue.front();
            m.Queue.pop_front();
            if (e.Kind == EventKind::KeyDown && e.Key == 0x1B) {
                // Escape closes the menu; it is never translated into a character.
                if (!m.Queue.empty() && m.Queue.front().Kind == EventKind::Char &&
                    m.Queue.front().Char == 27) {
                    m.Queue.pop_front();
                }
                return 0;
            }
            continue; // the menu holds the pointer and the keyboard
        }
        if (DeliverOne()) {
            continue;
        }
        const uint64_t next = NextDue();
        if (next == UINT64_MAX) {
            throw std::logic_error("headless: a menu stays open that nothing will ever close");
        }
        SetClock(std::max(m.Clock, next));
    }
}

namespace vx::backend {

using namespace vx::headless;
using namespace vx::headless::detail;

int TrackPopupMenu(wapi::HWND owner, const std::vector<MenuEntry>& entries, TPoint screen) {
    Machine& m = M();
    m.Menus.push_back(ShownMenu{owner, entries, screen});
    if (m.MenuChoosers.empty()) {
        return 0;
    }
    auto chooser = std::move(m.MenuChoosers.front());
    m.MenuChoosers.pop_front();
    // While a menu tracks, the pointer and the keyboard belong to it: what the chooser did
    // with the mouse or the keys never reaches the windows.
    const size_t before = m.Queue.size();
    const int chosen = chooser(m.Menus.back());
    for (size_t i = m.Queue.size(); i-- > before;) {
        const EventKind k = m.Queue[i].Kind;
        if (k == EventKind::MouseDown || k == EventKind::MouseUp || k == EventKind::MouseMove ||
            k == EventKind::DoubleClick || k == EventKind::KeyDown || k == EventKind::KeyUp ||
            k == EventKind::Char) {
            m.Queue.erase(m.Queue.begin() + std::ptrdiff_t(i));
        }
    }
    return chosen;
}

void EndMenu() {
    if (M().MenuTracking) {
        M().MenuEnded = true;
    }
}

} // namespace vx::backend

namespace vx::headless {

using namespace detail;

void ChooseMenu(std::function<int(const ShownMenu&)> chooser) {
    M().MenuChoosers.push_back(std::move(chooser));
}

void ChooseMenuCaption(std::u16string caption) {
    ChooseMenu([caption = std::move(caption)](const ShownMenu& menu) {
        for (const backend::MenuEntry& e : menu.Entries) {
            if (e.Caption == caption && e.Enabled) {
                return e.Id;
            }
        }
        return 0;
    });
}

void KeepMenuOpen() {
    ChooseMenu([](const ShownMenu&) { return TrackOpenMenu(); });
}

const std::vector<ShownMenu>& ShownMenus() {
    return M().Menus;
}

} // namespace vx::headless
