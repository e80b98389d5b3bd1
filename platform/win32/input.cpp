// SPDX-License-Identifier: MIT
// What the system tells the GUI layer: the window procedure turns window messages into events
// for the one sink. Also the keys and the pointer as they are now.
#include "platform/win32/win.h"

#include <windowsx.h>

#include <mutex>
#include <unordered_map>

namespace vx::win32 {
namespace {
backend::EventSink* Sink = nullptr;

std::mutex EpochMutex;
uint64_t LastEpoch = 0;

std::unordered_map<::HWND, uint64_t>& Epochs() {
    static auto& epochs = *new std::unordered_map<::HWND, uint64_t>; // used until exit
    return epochs;
}

// A fresh number each time, so that a window that reuses a destroyed one's handle never
// matches what was remembered for the old one.
void PictureLost(::HWND window, bool destroyed) {
    const std::lock_guard lock(EpochMutex);
    if (destroyed) {
        Epochs().erase(window);
    } else {
        Epochs()[window] = ++LastEpoch;
    }
}
} // namespace

uint64_t PictureEpoch(::HWND window) {
    const std::lock_guard lock(EpochMutex);
    const auto it = Epochs().find(window);
    return it != Epochs().end() ? it->second : 0;
}

bool SendToSink(backend::Event& e) {
    if (Sink == nullptr) {
        return false;
    }
    Sink->Dispatch(e);
    return true;
}

bool SendKey(::HWND hwnd, UINT msg, WPARAM& wp, LPARAM lp) {
    using backend::EventKind;
    backend::Event e{.Window = H(hwnd)};
    if (msg == WM_CHAR || msg == WM_SYSCHAR) {
        e.Kind = EventKind::Char;
        e.Shift = msg == WM_SYSCHAR ? uint32_t(backend::ShiftAlt) : 0;
        e.Char = char16_t(wp);
    } else {
        e.Kind = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        e.Shift = KeyShiftState();
        e.Key = uint16_t(wp);
        // Bit 30: the key was down before this message, so it is the keyboard's auto-repeat.
        e.Repeat = e.Kind == EventKind::KeyDown && (DWORD(lp) & 0x40000000u) != 0;
    }
    if (!SendToSink(e)) {
        return false;
    }
    if (e.Kind == EventKind::Char) {
        wp = e.Char;
        return e.Handled || e.Char == 0;
    }
    return e.Handled;
}

uint32_t KeyShiftState() {
    uint32_t s = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        s |= backend::ShiftShift;
    }
    if (GetKeyState(VK_MENU) < 0) {
        s |= backend::ShiftAlt;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        s |= backend::ShiftCtrl;
    }
    return s;
}

} // namespace vx::win32

namespace vx::backend {

using namespace vx::win32;

namespace {

uint32_t MouseShift(WPARAM keys) {
    uint32_t s = KeyShiftState();
    if ((keys & MK_LBUTTON) != 0) {
        s |= ShiftLeft;
    }
    if ((keys & MK_RBUTTON) != 0) {
        s |= ShiftRight;
    }
    if ((keys & MK_MBUTTON) != 0) {
        s |= ShiftMiddle;
    }
    return s;
}

LRESULT Mouse(::HWND hwnd, EventKind kind, MouseButton button, WPARAM wp, LPARAM lp) {
    Event e{.Kind = kind,
            .Window = H(hwnd),
            .Pos = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)},
            .Button = button,
            .Shift = MouseShift(wp)};
    SendToSink(e);
    return 0;
}

// The window whose leaving the system watches for us: Wine finds out by polling the pointer
// every 400 ms until it leaves, so it watches only while a control there listens.
::HWND Watched = nullptr;

void WatchLeave(::HWND hwnd, bool want) {
    if (want && Watched != hwnd) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        Watched = TrackMouseEvent(&track) ? hwnd : nullptr;
    } else if (!want && Watched == hwnd) {
        TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, hwnd, 0};
        TrackMouseEvent(&cancel);
        Watched = nullptr;
    }
}

} // namespace

TPoint GetCursorPos() {
    POINT p{};
    ::GetCursorPos(&p);
    return {p.x, p.y};
}

uint32_t GetShiftState() {
    uint32_t s = KeyShiftState();
    if (GetKeyState(VK_LBUTTON) < 0) {
        s |= ShiftLeft;
    }
    if (GetKeyState(VK_RBUTTON) < 0) {
        s |= ShiftRight;
    }
    if (GetKeyState(VK_MBUTTON) < 0) {
        s |= ShiftMiddle;
    }
    return s;
}

void SetEventSink(EventSink* sink) {
    Sink = sink;
}

} // namespace vx::backend

namespace vx::win32 {

LRESULT CALLBACK WindowProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    using namespace vx::backend;
    if (msg == WM_PAINT || msg == WM_ERASEBKGND || msg == WM_SIZE || msg == WM_NCDESTROY) {
        PictureLost(hwnd, msg == WM_NCDESTROY);
    }
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        ::HDC dc = BeginPaint(hwnd, &ps);
        Event e{.Kind = EventKind::Paint, .Window = H(hwnd), .Dc = reinterpret_cast<wapi::HDC>(dc)};
        SendToSink(e);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint handler fills the background itself
    case WM_LBUTTONDOWN:
        return Mouse(hwnd, EventKind::MouseDown, MouseButton::Left, wp, lp);
    case WM_RBUTTONDOWN:
        return Mouse(hwnd, EventKind::MouseDown, MouseButton::Right, wp, lp);
    case WM_MBUTTONDOWN:
        return Mouse(hwnd, EventKind::MouseDown, MouseButton::Middle, wp, lp);
    case WM_LBUTTONUP:
        return Mouse(hwnd, EventKind::MouseUp, MouseButton::Left, wp, lp);
    case WM_RBUTTONUP:
        Mouse(hwnd, EventKind::MouseUp, MouseButton::Right, wp, lp);
        break; // the default handling turns it into WM_CONTEXTMENU
    case WM_MBUTTONUP:
        return Mouse(hwnd, EventKind::MouseUp, MouseButton::Middle, wp, lp);
    case WM_LBUTTONDBLCLK:
        return Mouse(hwnd, EventKind::DoubleClick, MouseButton::Left, wp, lp);
    case WM_MOUSEMOVE: {
        Event e{.Kind = EventKind::MouseMove,
                .Window = H(hwnd),
                .Pos = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)},
                .Shift = MouseShift(wp)};
        SendToSink(e);
        WatchLeave(hwnd, e.WantLeave);
        return 0;
    }
    case WM_MOUSELEAVE: {
        if (Watched == hwnd) {
            Watched = nullptr; // the system watches no longer
        }
        Event e{.Kind = EventKind::MouseLeave, .Window = H(hwnd)};
        SendToSink(e);
        return 0;
    }
    case WM_CONTEXTMENU: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (lp == -1) { // from the keyboard: at the pointer
            ::GetCursorPos(&p);
        }
        Event e{.Kind = EventKind::ContextMenu, .Window = H(hwnd), .Pos = {p.x, p.y}};
        SendToSink(e);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
        if (SendKey(hwnd, msg, wp, lp)) {
            return 0;
        }
        break; // Alt+F4 and the other system keys keep working
    case WM_SIZE: {
        Event e{.Kind = EventKind::Resized, .Window = H(hwnd)};
        SendToSink(e);
        return 0;
    }
    case WM_MOVE: {
        Event e{.Kind = EventKind::Moved, .Window = H(hwnd)};
        SendToSink(e);
        return 0;
    }
    case WM_CLOSE: {
        Event e{.Kind = EventKind::Close, .Window = H(hwnd)};
        SendToSink(e);
        return 0; // the GUI layer decides whether and how the window goes
    }
    case WM_SETFOCUS: {
        Event e{.Kind = EventKind::FocusIn, .Window = H(hwnd)};
        SendToSink(e);
        return 0;
    }
    case WM_KILLFOCUS: {
        Event e{.Kind = EventKind::FocusOut, .Window = H(hwnd)};
        SendToSink(e);
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        LRESULT brush = 0;
        if (ControlColor(reinterpret_cast<::HWND>(lp), reinterpret_cast<::HDC>(wp), brush)) {
            return brush;
        }
        break;
    }
    case WM_COMMAND:
        if (HIWORD(wp) == EN_CHANGE && lp != 0) {
            Event e{.Kind = EventKind::Changed, .Window = H(reinterpret_cast<::HWND>(lp))};
            SendToSink(e);
            return 0;
        }
        break;
    case WM_DISPLAYCHANGE: {
        // The halftone copy keeps the screen's bounds; the forms move windows left off-screen.
        DisplayChanged();
        Event e{.Kind = EventKind::Monitors, .Window = H(hwnd)};
        SendToSink(e);
        break;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<::HWND>(lp) != hwnd) {
            Event e{.Kind = EventKind::CaptureLost, .Window = H(hwnd)};
            SendToSink(e);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace vx::win32
