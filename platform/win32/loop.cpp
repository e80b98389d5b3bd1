// SPDX-License-Identifier: MIT
// The thread's message loop, its timers and the clock.
#include "platform/win32/win.h"

#include <map>

namespace vx::backend {

using namespace vx::win32;

namespace {

// Maps the id SetTimer chose to the program's own TimerId, which is the only id callers see.
std::map<UINT_PTR, TimerId>& TimerIds() {
    // Never destroyed: timers may still stop while the process shuts down.
    static auto& ids = *new std::map<UINT_PTR, TimerId>;
    return ids;
}

void CALLBACK TimerProc(::HWND, UINT, UINT_PTR id, DWORD) {
    // An id missing from the map, such as one stopped after its WM_TIMER was queued, sends no
    // event.
    auto it = TimerIds().find(id);
    if (it != TimerIds().end()) {
        Event e{.Kind = EventKind::Timer, .Timer = it->second};
        SendToSink(e);
    }
}

} // namespace

Pumped ProcessMessage(bool wait) {
    MSG msg;
    if (wait) {
        // GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the loop.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            return Pumped::Quit;
        }
    } else {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            return Pumped::Nothing;
        }
        // PeekMessageW removes WM_QUIT like any other message, so it must be checked here.
        if (msg.message == WM_QUIT) {
            return Pumped::Quit;
        }
    }
    // TranslateMessage turns key downs into WM_CHAR, which WindowProc sends on as Char events.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return Pumped::Message;
}

void PostQuit() {
    PostQuitMessage(0);
}

TimerId StartTimer(uint32_t intervalMs) {
    // Numbers start at 1, so 0 can mean failure and never names a timer.
    static TimerId next = 1;
    const UINT_PTR id = SetTimer(nullptr, 0, intervalMs, TimerProc);
    if (id == 0) {
        return 0;
    }
    TimerIds()[id] = next;
    return next++;
}

void StopTimer(TimerId timer) {
    // Linear search by the program's id; an unknown id or 0 does nothing.
    for (auto it = TimerIds().begin(); it != TimerIds().end(); ++it) {
        if (it->second == timer) {
            KillTimer(nullptr, it->first);
            TimerIds().erase(it);
            return;
        }
    }
}

} // namespace vx::backend

namespace wapi {

DWORD GetTickCount() {
    return ::GetTickCount();
}

void Sleep(DWORD milliseconds) {
    ::Sleep(milliseconds);
}

} // namespace wapi
