// SPDX-License-Identifier: MIT
// The Windows-named calls answered by the in-memory machine; every call is logged.
#include "platform/headless/state.h"
#include "platform/pixels/Stretch.h"

namespace wapi {

using namespace vx::headless;
using namespace vx::headless::detail;

namespace {

// GetDesktopWindow returns this handle, and GetDC maps it, like a null window, to the machine's
// desktop device context.
const uintptr_t DesktopId = 0x10;

// An HDC here is the address of a Dc record, so a null handle stays null.
Dc* AsDc(HDC dc) {
    return reinterpret_cast<Dc*>(dc);
}
// Handles and pointers go into the log as their integer addresses.
int64_t Id(const void* p) {
    return int64_t(reinterpret_cast<uintptr_t>(p));
}

// Logical to surface coordinates, wrapping like the 32-bit arithmetic of the real thing instead
// of overflowing.
int32_t Minus(int32_t a, int32_t b) {
    // Example: Minus(5, 10) is -5, and Minus(INT32_MIN, 1) wraps to INT32_MAX where signed
    // subtraction would be undefined.
    return int32_t(uint32_t(a) - uint32_t(b));
}

// A null string from a caller is logged as empty.
std::u16string Text(const char16_t* s) {
    return s != nullptr ? std::u16string(s) : u"";
}

} // namespace

HWND GetDesktopWindow() {
    Log("GetDesktopWindow", {});
    return reinterpret_cast<HWND>(DesktopId);
}

HDC GetDC(HWND window) {
    Log("GetDC", {Id(window)});
    if (reinterpret_cast<uintptr_t>(window) == DesktopId || window == nullptr) {
        return reinterpret_cast<HDC>(&M().DesktopDc);
    }
    Win* w = Find(window);
    // Each window owns one client DC for its whole life, so every GetDC of it returns the same
    // handle and ReleaseDC has nothing to free.
    return w != nullptr ? reinterpret_cast<HDC>(w->ClientDc.get()) : nullptr;
}

HDC GetWindowDC(HWND window) {
    Log("GetWindowDC", {Id(window)});
    // Non-client drawing has no surface of its own here, so the window DC is the client DC.
    return GetDC(window);
}

int ReleaseDC(HWND window, HDC dc) {
    Log("ReleaseDC", {Id(window), Id(dc)});
    return 1;
}

int GetSystemMetrics(int index) {
    Log("GetSystemMetrics", {index});
    if (index == SM_CMONITORS) {
        const Machine& m = M();
        // A test may set MonitorMetric to report a count that differs from the monitor list;
        // otherwise the list's size is reported.
        return m.MonitorMetric.value_or(int(m.Monitors.size()));
    }
    // Every other metric reads as 0.
    return 0;
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    Log("EnumDisplayMonitors", {Id(dc), Id(clip), data});
    // The list is copied, so a callback that changes the machine's monitors does not disturb the
    // loop.
    const std::vector<vx::TRect> monitors = M().Monitors;
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT r{monitors[i].Left, monitors[i].Top, monitors[i].Right, monitors[i].Bottom};
        // Monitor handles are the 1-based position in the list, so none is null. A callback
        // returning FALSE stops the enumeration, and the call still reports success.
        if (callback(reinterpret_cast<HMONITOR>(i + 1), nullptr, &r, data) == FALSE) {
            break;
        }
    }
    return TRUE;
}

int SetStretchBltMode(HDC dc, int mode) {
    Log("SetStretchBltMode", {Id(dc), mode});
    Dc* d = AsDc(dc);
    if (d == nullptr) {
        return 0;
    }
    const int old = d->StretchMode;
    d->StretchMode = mode;
    return old;
}

BOOL StretchBlt(HDC dest, int destX, int destY, int destWidth, int destHeight, HDC source,
                int sourceX, int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    Log("StretchBlt", {Id(dest), destX, destY, destWidth, destHeight, Id(source), sourceX, sourceY,
                       sourceWidth, sourceHeight, rop});
    Dc* d = AsDc(dest);
    Dc* s = AsDc(source);
    if (d == nullptr || s == nullptr || rop != SRCCOPY) {
        return FALSE;
    }
    // Both rectangles are moved from logical coordinates into their surface's pixels by each DC's
    // own origin.
    const vx::pixels::StretchGeometry g{
        Minus(destX, d->Origin.X),   Minus(destY, d->Origin.Y),   destWidth,   destHeight,
        Minus(sourceX, s->Origin.X), Minus(sourceY, s->Origin.Y), sourceWidth, sourceHeight};
    // The engine reads the source while it writes the destination: a copy within one surface
    // reads from a copy of it.
    const Image aliased = s->Target == d->Target ? *s->Target : Image();
    // Example: scrolling a surface onto itself would otherwise read pixels the copy had already
    // overwritten.
    const Image& from = s->Target == d->Target ? aliased : *s->Target;
    // Only HALFTONE averages. Every other mode, including the COLORONCOLOR each window DC starts
    // with, samples the nearest pixel.
    if (d->StretchMode == HALFTONE) {
        // One engine per thread keeps its tables while the geometry stays; a worker thread's
        // copies never share it.
        thread_local vx::pixels::AveragingStretch engine;
        engine.Run(from.View(), d->Target->View(), g);
    } else {
        vx::pixels::StretchNearest(from.View(), d->Target->View(), g);
    }
    return TRUE;
}

BOOL BitBlt(HDC dest, int destX, int destY, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    const Guard lock(S().Mutex);
    Log("BitBlt", {Id(dest), destX, destY, width, height, Id(source), sourceX, sourceY, rop});
    Dc* d = AsDc(dest);
    Dc* s = AsDc(source);
    // Only plain copies of a non-empty area are done; anything else fails without touching pixels.
    if (d == nullptr || s == nullptr || rop != SRCCOPY || width <= 0 || height <= 0) {
        return FALSE;
    }
    const Image aliased = s->Target == d->Target ? *s->Target : Image();
    const Image& from = s->Target == d->Target ? aliased : *s->Target;
    // A same-size stretch with nearest sampling is an exact pixel copy.
    vx::pixels::StretchNearest(from.View(), d->Target->View(),
                               {Minus(destX, d->Origin.X), Minus(destY, d->Origin.Y), width, height,
                                Minus(sourceX, s->Origin.X), Minus(sourceY, s->Origin.Y), width,
                                height});
    return TRUE;
}

LONG GetWindowLongW(HWND window, int index) {
    Log("GetWindowLongW", {Id(window), index});
    const Win* w = Find(window);
    // Only the style slot is stored, and any other index reads 0.
    return w != nullptr && index == GWL_STYLE ? w->WindowLong : 0;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    Log("SetWindowLongW", {Id(window), index, value});
    Win* w = Find(window);
    if (w == nullptr || index != GWL_STYLE) {
        return 0;
    }
    const LONG old = w->WindowLong;
    w->WindowLong = value;
    return old;
}

DWORD GetTickCount() {
    const Guard lock(S().Mutex);
    const Machine& m = M();
    // This reads the virtual clock, not wall time: with TickBase 1000, TickAt 50 and Clock 80 it
    // gives 1030. The sum is truncated to 32 bits and so wraps.
    return DWORD(m.TickBase + (m.Clock - m.TickAt));
}

void Sleep(DWORD milliseconds) {
    Log("Sleep", {milliseconds});
    // On the main thread, sleeping moves virtual time forward, which can make timers and scheduled
    // actions due. Another thread goes through SleepWorker instead of moving the clock itself.
    if (OnMainThread()) {
        Advance(milliseconds);
    } else {
        SleepWorker(milliseconds);
    }
}

HINSTANCE ShellExecuteW(HWND owner, const char16_t* verb, const char16_t* file,
                        const char16_t* parameters, const char16_t* directory, int show) {
    Log("ShellExecuteW", {Id(owner), show},
        {Text(verb), Text(file), Text(parameters), Text(directory)});
    // Nothing is started: the call is only logged and returns a fixed value.
    return reinterpret_cast<HINSTANCE>(uintptr_t(33));
}

} // namespace wapi
