// SPDX-License-Identifier: MIT
// The Windows-named calls, forwarded to the real API.
#include "platform/wapi.h"
#include "platform/win32/win.h"

#include <shellapi.h>

namespace wapi {
namespace {

::HWND W(HWND h) {
    // The handle types here and in <windows.h> are pointers to different tag types, so each helper
    // only reinterprets the pointer; the handle value passes through unchanged.
    return reinterpret_cast<::HWND>(h);
}
::HDC D(HDC h) {
    return reinterpret_cast<::HDC>(h);
}
// On Windows wchar_t is a 16-bit UTF-16 unit like char16_t, so the string is passed to the system
// without conversion.
const wchar_t* T(const char16_t* s) {
    return reinterpret_cast<const wchar_t*>(s);
}

// Carries the caller's callback and data through the single LPARAM the system hands back. It lives
// on EnumDisplayMonitors' stack, which lasts long enough because the system makes every callback
// before that call returns.
struct EnumContext {
    MONITORENUMPROC Callback;
    LPARAM Data;
};

// The system calls back with its own calling convention; ours has none of that.
::BOOL CALLBACK EnumTrampoline(::HMONITOR monitor, ::HDC dc, ::LPRECT rect, ::LPARAM data) {
    auto* context = reinterpret_cast<EnumContext*>(data);
    // The callback gets a pointer to this local copy, so anything it writes through that pointer
    // never reaches the system's rectangle.
    RECT r{rect->left, rect->top, rect->right, rect->bottom};
    return context->Callback(reinterpret_cast<HMONITOR>(monitor), reinterpret_cast<HDC>(dc), &r,
                             context->Data);
}

} // namespace

HWND GetDesktopWindow() {
    return reinterpret_cast<HWND>(::GetDesktopWindow());
}

HDC GetDC(HWND window) {
    return reinterpret_cast<HDC>(::GetDC(W(window)));
}

HDC GetWindowDC(HWND window) {
    return reinterpret_cast<HDC>(::GetWindowDC(W(window)));
}

int ReleaseDC(HWND window, HDC dc) {
    return ::ReleaseDC(W(window), D(dc));
}

int GetSystemMetrics(int index) {
    return ::GetSystemMetrics(index);
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    ::RECT r{};
    // A null clip stays null for the system call, so the whole desktop is enumerated.
    if (clip != nullptr) {
        r = {clip->left, clip->top, clip->right, clip->bottom};
    }
    EnumContext context{callback, data};
    return ::EnumDisplayMonitors(D(dc), clip != nullptr ? &r : nullptr, EnumTrampoline,
                                 reinterpret_cast<::LPARAM>(&context));
}

int SetStretchBltMode(HDC dc, int mode) {
    return ::SetStretchBltMode(D(dc), mode);
}

BOOL StretchBlt(HDC dest, int destX, int destY, int destWidth, int destHeight, HDC source,
                int sourceX, int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    // Only a plain copy into a device context in HALFTONE mode tries StretchHalftone. If it
    // returns an empty optional it has declined the case, and the system StretchBlt below runs
    // with the same arguments; otherwise its result is returned as the call's result.
    if (rop == SRCCOPY && ::GetStretchBltMode(D(dest)) == HALFTONE) {
        if (const auto done =
                vx::win32::StretchHalftone(D(dest), destX, destY, destWidth, destHeight, D(source),
                                           sourceX, sourceY, sourceWidth, sourceHeight)) {
            return *done;
        }
    }
    return ::StretchBlt(D(dest), destX, destY, destWidth, destHeight, D(source), sourceX, sourceY,
                        sourceWidth, sourceHeight, rop);
}

BOOL BitBlt(HDC dest, int destX, int destY, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    return ::BitBlt(D(dest), destX, destY, width, height, D(source), sourceX, sourceY, rop);
}

LONG GetWindowLongW(HWND window, int index) {
    return ::GetWindowLongW(W(window), index);
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    return ::SetWindowLongW(W(window), index, value);
}

DWORD GetTickCount() {
    return ::GetTickCount();
}

void Sleep(DWORD milliseconds) {
    ::Sleep(milliseconds);
}

HINSTANCE ShellExecuteW(HWND owner, const char16_t* verb, const char16_t* file,
                        const char16_t* parameters, const char16_t* directory, int show) {
    return reinterpret_cast<HINSTANCE>(
        ::ShellExecuteW(W(owner), T(verb), T(file), T(parameters), T(directory), show));
}

} // namespace wapi
