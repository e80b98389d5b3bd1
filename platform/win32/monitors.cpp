// SPDX-License-Identifier: MIT
// Hears of monitor changes that come with no WM_DISPLAYCHANGE.
//
// Wine 8.0 tells no window when the X screen changes behind its back (xrandr, a monitor
// unplugged): no message of any kind arrives, yet the monitors it reports change. What does
// change is the registry key where Wine keeps the display devices: it is rewritten a few times
// within milliseconds whenever the layout changes. A thread of ours sleeps on a change
// notification of that key, so the program wakes for nothing while idle; when the monitor list
// differs from the last one seen it posts WM_DISPLAYCHANGE to the GUI thread's top-level
// windows, as Windows does after a mode change. Where the key never changes (Windows sends the
// message itself) the thread just sleeps.
#include "platform/win32/win.h"

#include <algorithm>
#include <vector>

namespace vx::win32 {
namespace {

using Monitors = std::vector<RECT>;

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    reinterpret_cast<Monitors*>(data)->push_back(*rect);
    return TRUE;
}

Monitors CurrentMonitors() {
    Monitors monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool Same(const Monitors& a, const Monitors& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const RECT& x, const RECT& y) { return EqualRect(&x, &y) != FALSE; });
}

// The message's own parameters: colour depth, and the primary monitor's size.
struct DisplayChange {
    WPARAM Bits;
    LPARAM Size;
};

DisplayChange CurrentDisplay() {
    ::HDC screen = GetDC(nullptr);
    const int bits = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 32;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return {WPARAM(bits), MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))};
}

BOOL CALLBACK PostDisplayChange(::HWND hwnd, LPARAM data) {
    const auto* change = reinterpret_cast<const DisplayChange*>(data);
    PostMessageW(hwnd, WM_DISPLAYCHANGE, change->Bits, change->Size);
    return TRUE;
}

struct Watch {
    HKEY Key;
    HANDLE Changed;
    DWORD GuiThread;
};

bool Arm(const Watch& watch) {
    return RegNotifyChangeKeyValue(watch.Key, TRUE,
                                   REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                   watch.Changed, TRUE) == ERROR_SUCCESS;
}

DWORD WINAPI WatchThread(void* param) {
    const Watch watch = *static_cast<Watch*>(param);
    delete static_cast<Watch*>(param);
    // Armed again before the list is read each time: a write that comes while the list is
    // read wakes the thread once more, so the last state is always seen.
    if (!Arm(watch)) {
        return 0;
    }
    Monitors last = CurrentMonitors();
    while (WaitForSingleObject(watch.Changed, INFINITE) == WAIT_OBJECT_0 && Arm(watch)) {
        Monitors now = CurrentMonitors();
        if (!Same(now, last)) {
            last = std::move(now);
            const DisplayChange change = CurrentDisplay();
            EnumThreadWindows(watch.GuiThread, PostDisplayChange,
                              reinterpret_cast<LPARAM>(&change));
        }
    }
    return 0;
}

} // namespace

void WatchMonitors() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\VIDEO", 0, KEY_NOTIFY, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    const HANDLE changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto* watch = new Watch{key, changed, GetCurrentThreadId()};
    const HANDLE thread =
        changed != nullptr ? CreateThread(nullptr, 0, WatchThread, watch, 0, nullptr) : nullptr;
    if (thread == nullptr) {
        delete watch;
        if (changed != nullptr) {
            CloseHandle(changed);
        }
        RegCloseKey(key);
        return;
    }
    CloseHandle(thread); // it lives as long as the process
}

} // namespace vx::win32

namespace vx::backend {

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    reinterpret_cast<std::vector<TRect>*>(data)->push_back(
        {rect->left, rect->top, rect->right, rect->bottom});
    return TRUE;
}

} // namespace

std::vector<TRect> MonitorRects() {
    std::vector<TRect> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

} // namespace vx::backend

namespace wapi {
namespace {

struct EnumContext {
    MONITORENUMPROC Callback;
    LPARAM Data;
};

// The system calls back with its own calling convention; ours has none of that.
::BOOL CALLBACK EnumTrampoline(::HMONITOR monitor, ::HDC dc, ::LPRECT rect, ::LPARAM data) {
    auto* context = reinterpret_cast<EnumContext*>(data);
    RECT r{rect->left, rect->top, rect->right, rect->bottom};
    return context->Callback(reinterpret_cast<HMONITOR>(monitor), reinterpret_cast<HDC>(dc), &r,
                             context->Data);
}

} // namespace

using vx::win32::D;

int GetSystemMetrics(int index) {
    return ::GetSystemMetrics(index);
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    ::RECT r{};
    if (clip != nullptr) {
        r = {clip->left, clip->top, clip->right, clip->bottom};
    }
    EnumContext context{callback, data};
    return ::EnumDisplayMonitors(D(dc), clip != nullptr ? &r : nullptr, EnumTrampoline,
                                 reinterpret_cast<::LPARAM>(&context));
}

} // namespace wapi
