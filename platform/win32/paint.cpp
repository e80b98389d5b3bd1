// SPDX-License-Identifier: MIT
// Painting primitives on GDI.
#include "platform/win32/win.h"

namespace vx::backend {

using namespace vx::win32;

namespace {

RECT R(TRect r) {
    return {r.Left, r.Top, r.Right, r.Bottom};
}

// Empty or inverted rectangles are skipped. The stock DC brush is recoloured and the old colour
// restored, so nothing is created or deleted and the caller's brush colour survives.
void Fill(::HDC dc, TRect r, COLORREF color) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) {
        return;
    }
    const RECT rect = R(r);
    const COLORREF old = SetDCBrushColor(dc, color);
    ::FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, old);
}

// Each flag maps to one DT_ bit and unlisted bits are dropped; DrawText honours DT_VCENTER and
// DT_BOTTOM only together with DT_SINGLELINE.
UINT Format(uint32_t flags) {
    UINT dt = 0;
    dt |= (flags & TextCenter) != 0 ? DT_CENTER : 0;
    dt |= (flags & TextRight) != 0 ? DT_RIGHT : 0;
    dt |= (flags & TextVCenter) != 0 ? DT_VCENTER : 0;
    dt |= (flags & TextBottom) != 0 ? DT_BOTTOM : 0;
    dt |= (flags & TextWordBreak) != 0 ? DT_WORDBREAK : 0;
    dt |= (flags & TextSingleLine) != 0 ? DT_SINGLELINE : 0;
    dt |= (flags & TextNoPrefix) != 0 ? DT_NOPREFIX : 0;
    return dt;
}

} // namespace

TColor ResolveColor(TColor color) {
    // A top byte of 0xFF marks a system colour index in the low byte: 0xFF000005 becomes
    // GetSysColor(5). Otherwise the top byte is cleared: 0x12336699 becomes 0x00336699.
    if ((color & 0xFF000000) == 0xFF000000) {
        return GetSysColor(int(color & 0xFF));
    }
    return color & 0x00FFFFFF;
}

void FillRect(wapi::HDC dc, TRect rect, TColor color) {
    Fill(D(dc), rect, ResolveColor(color));
}

void DrawRectangle(wapi::HDC dc, TRect r, TColor pen, int penWidth, std::optional<TColor> fill) {
    ::HDC h = D(dc);
    // Fill goes first so the outline is drawn over it.
    if (fill) {
        Fill(h, r, ResolveColor(*fill));
    }
    // The outline lies inside the rectangle, as wide as the pen.
    const int w = penWidth < 1 ? 1 : penWidth;
    const COLORREF c = ResolveColor(pen);
    // Each band is clamped to the rectangle. With a height of 10 and a pen of 8, the top band
    // covers rows 0 to 8 and the bottom covers 2 to 10, so the whole rectangle is painted.
    Fill(h, {r.Left, r.Top, r.Right, std::min(r.Top + w, r.Bottom)}, c);
    Fill(h, {r.Left, std::max(r.Bottom - w, r.Top), r.Right, r.Bottom}, c);
    Fill(h, {r.Left, r.Top, std::min(r.Left + w, r.Right), r.Bottom}, c);
    Fill(h, {std::max(r.Right - w, r.Left), r.Top, r.Right, r.Bottom}, c);
}

void DrawText(wapi::HDC dc, const std::u16string& text, TRect rect, const FontDesc& font,
              uint32_t flags) {
    ::HDC h = D(dc);
    // The cached font is selected only for this call and the previous object restored; FontFor
    // keeps ownership, so it is not deleted.
    HGDIOBJ old = SelectObject(h, FontFor(font));
    SetTextColor(h, ResolveColor(font.Color));
    SetBkMode(h, TRANSPARENT);
    RECT r = R(rect);
    DrawTextW(h, Wide(text), int(text.size()), &r, Format(flags));
    SelectObject(h, old);
}

TPoint MeasureText(wapi::HDC dc, const std::u16string& text, const FontDesc& font) {
    ::HDC h = dc != nullptr ? D(dc) : GetDC(nullptr);
    HGDIOBJ old = SelectObject(h, FontFor(font));
    SIZE size{};
    GetTextExtentPoint32W(h, Wide(text), int(text.size()), &size);
    SelectObject(h, old);
    if (dc == nullptr) {
        ReleaseDC(nullptr, h);
    }
    return {size.cx, size.cy};
}

void DrawFrame3D(wapi::HDC dc, TRect r, TColor topLeft, TColor bottomRight, int width) {
    ::HDC h = D(dc);
    const COLORREF top = ResolveColor(topLeft);
    const COLORREF bottom = ResolveColor(bottomRight);
    // Each pass draws a one-pixel ring and shrinks the rectangle by 1 on every side, stopping
    // early once it collapses. For {0,0,4,4}, the top-right pixel (3,0) and bottom-left pixel
    // (0,3) take the bottom-right colour.
    for (int i = 0; i < width && r.Right > r.Left && r.Bottom > r.Top; ++i) {
        const int32_t right = r.Right - 1;
        const int32_t down = r.Bottom - 1;
        Fill(h, {r.Left, r.Top, r.Left + 1, down}, top);
        Fill(h, {r.Left, r.Top, right, r.Top + 1}, top);
        Fill(h, {right, r.Top, right + 1, down + 1}, bottom);
        Fill(h, {r.Left, down, right + 1, down + 1}, bottom);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

void DrawFocusRect(wapi::HDC dc, TRect rect) {
    const RECT r = R(rect);
    ::DrawFocusRect(D(dc), &r);
}

TColor GetPixel(wapi::HDC dc, TPoint at) {
    return ::GetPixel(D(dc), at.X, at.Y);
}

void DrawIconResource(wapi::HDC dc, const char* name, TPoint at) {
    // The name is widened byte by byte, so only ASCII names keep their meaning.
    const std::wstring wide(name, name + strlen(name));
    // With LR_SHARED the system owns the icon, so it is not destroyed here; a missing resource
    // draws nothing.
    auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), wide.c_str(), IMAGE_ICON,
                                              32, 32, LR_DEFAULTCOLOR | LR_SHARED));
    if (icon != nullptr) {
        DrawIconEx(D(dc), at.X, at.Y, icon, 32, 32, 0, nullptr, DI_NORMAL);
    }
}

} // namespace vx::backend

namespace wapi {

using vx::win32::D;
using vx::win32::W;

HDC GetDC(HWND window) {
    return reinterpret_cast<HDC>(::GetDC(W(window)));
}

HDC GetWindowDC(HWND window) {
    return reinterpret_cast<HDC>(::GetWindowDC(W(window)));
}

int ReleaseDC(HWND window, HDC dc) {
    return ::ReleaseDC(W(window), D(dc));
}

int SetStretchBltMode(HDC dc, int mode) {
    return ::SetStretchBltMode(D(dc), mode);
}

BOOL StretchBlt(HDC dest, int destX, int destY, int destWidth, int destHeight, HDC source,
                int sourceX, int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    // Only SRCCOPY in HALFTONE mode is offered to StretchHalftone. An empty result means it
    // declined these device contexts and the system's StretchBlt runs; TRUE or FALSE is returned
    // as given.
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

} // namespace wapi
