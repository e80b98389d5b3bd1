// SPDX-License-Identifier: MIT
// Popup menus: the system's, tracked modally.
#include "platform/win32/win.h"

#include <set>

namespace vx::backend {

using namespace vx::win32;

namespace {

// A key held down when a menu opens (the Space or Enter that opened it) keeps repeating
// while the menu tracks. Its repeats are not the user's choice: a repeated Space or Enter
// would close the menu with nothing chosen. Only keys pressed while the menu is open repeat
// into it.
class MenuKeyRepeatFilter {
public:
    MenuKeyRepeatFilter()
        : FHook(SetWindowsHookExW(WH_KEYBOARD, Proc, nullptr, GetCurrentThreadId())) {
        PressedInMenu().clear();
    }
    ~MenuKeyRepeatFilter() {
        if (FHook != nullptr) {
            UnhookWindowsHookEx(FHook);
        }
    }
    MenuKeyRepeatFilter(const MenuKeyRepeatFilter&) = delete;
    MenuKeyRepeatFilter& operator=(const MenuKeyRepeatFilter&) = delete;

private:
    static std::set<WPARAM>& PressedInMenu() {
        static auto& keys = *new std::set<WPARAM>;
        return keys;
    }
    static LRESULT CALLBACK Proc(int code, WPARAM key, LPARAM flags) {
        if (code >= 0) {
            const auto bits = DWORD(flags);
            const bool released = (bits & 0x80000000u) != 0;
            const bool repeat = (bits & 0x40000000u) != 0;
            if (released) {
                PressedInMenu().erase(key);
            } else if (!repeat) {
                PressedInMenu().insert(key);
            } else if (PressedInMenu().count(key) == 0) {
                return 1; // dropped: the menu never sees it
            }
        }
        return CallNextHookEx(nullptr, code, key, flags);
    }
    HHOOK FHook;
};

} // namespace

int TrackPopupMenu(wapi::HWND owner, const std::vector<MenuEntry>& entries, TPoint screen) {
    HMENU menu = CreatePopupMenu();
    for (const MenuEntry& e : entries) {
        if (e.Caption == u"-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING | (e.Enabled ? 0 : MF_GRAYED), UINT_PTR(e.Id),
                        Wide(e.Caption));
        }
    }
    // The owner must be in the foreground, or the menu does not close when clicked outside.
    SetForegroundWindow(W(owner));
    const MenuKeyRepeatFilter repeats;
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN,
                                        screen.X, screen.Y, 0, W(owner), nullptr);
    PostMessageW(W(owner), WM_NULL, 0, 0);
    DestroyMenu(menu);
    return chosen;
}

void EndMenu() {
    ::EndMenu();
}

} // namespace vx::backend
