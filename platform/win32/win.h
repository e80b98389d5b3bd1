// SPDX-License-Identifier: MIT
// <windows.h> for the win32 backend: our headers first, then the system's, minus the macros
// that would rename our own functions.
#pragma once

#include "platform/backend.h"

#include <windows.h>

#include <optional>

#undef CreateWindow
#undef DrawText

namespace vx::win32 {

inline ::HWND W(wapi::HWND h) {
    return reinterpret_cast<::HWND>(h);
}
inline wapi::HWND H(::HWND h) {
    return reinterpret_cast<wapi::HWND>(h);
}
inline ::HDC D(wapi::HDC h) {
    return reinterpret_cast<::HDC>(h);
}
inline const wchar_t* Wide(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

// Fonts are made once per description and live as long as the process.
HFONT FontFor(const backend::FontDesc& font);

// The window procedure of our windows: messages become events for the GUI layer.
LRESULT CALLBACK WindowProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Hands an event to the GUI layer; false when no one listens.
bool SendToSink(backend::Event& event);
uint32_t KeyShiftState(); // ShiftShift, ShiftAlt and ShiftCtrl of the keys held down
// Hands a key or character message to the GUI layer. True when it was used up (or a refused
// character dropped); a character the layer changed comes back in `wp`.
bool SendKey(::HWND hwnd, UINT msg, WPARAM& wp, LPARAM lp);

// Counts, per window, the moments its picture may have been lost (a paint, an erase, a
// resize): a copy repeated into the window is only skipped while the count stays the same.
uint64_t PictureEpoch(::HWND window);

// The monitors changed: the virtual screen that StretchHalftone keeps must be read again.
void DisplayChanged();

// StretchBlt in HALFTONE mode with our own averaging stretch, for a screen or memory source
// and a window or memory destination; nothing when it cannot do it (GDI does it then).
std::optional<BOOL> StretchHalftone(::HDC dest, int destX, int destY, int destWidth, int destHeight,
                                    ::HDC source, int sourceX, int sourceY, int sourceWidth,
                                    int sourceHeight);

// The system's edit, subclassed; and the colours its parent answers for it.
::HWND CreateEdit(const backend::WindowParams& params);
bool ControlColor(::HWND control, ::HDC dc, LRESULT& brush);

// From now on the calling thread's top-level windows get WM_DISPLAYCHANGE also when the
// monitors change without one (Wine, when the X screen changes behind its back).
void WatchMonitors();

} // namespace vx::win32
