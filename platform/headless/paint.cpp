// SPDX-License-Identifier: MIT
// Painting primitives on in-memory surfaces. Text is not rasterised: it is logged, so tests
// can check what was drawn where.
#include "platform/common/Substitutes.h"
#include "platform/headless/machine.h"

#include <algorithm>

namespace vx::backend {

using namespace vx::headless;
using namespace vx::headless::detail;

namespace {

void Fill(Dc& dc, TRect r, uint32_t pixel) {
    Image& img = *dc.Target;
    const int32_t l = std::max(r.Left - dc.Origin.X, 0);
    const int32_t t = std::max(r.Top - dc.Origin.Y, 0);
    const int32_t rr = std::min(r.Right - dc.Origin.X, img.Width);
    const int32_t b = std::min(r.Bottom - dc.Origin.Y, img.Height);
    for (int32_t y = t; y < b; ++y) {
        std::fill_n(&img.At(0, y) + l, std::max(rr - l, 0), pixel);
    }
}

// Surfaces hold 0x00RRGGBB; colours are 0x00BBGGRR.
uint32_t ToPixel(TColor color) {
    // Swaps red and blue after resolving: the colour 0x000000FF becomes the pixel 0x00FF0000.
    const TColor c = ResolveColor(color);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

} // namespace

// Logged as 0 for a null DC and for the desktop DC, whose Window is null.
int64_t WindowOf(const Dc* d) {
    return int64_t(reinterpret_cast<uintptr_t>(d != nullptr ? d->Window : nullptr));
}

// The log gets the colour as passed, unresolved; a null DC is still logged but draws nothing.
void FillRect(wapi::HDC dc, TRect rect, TColor color) {
    Dc* d = AsDc(dc);
    Log("FillRect", {rect.Left, rect.Top, rect.Right, rect.Bottom, int64_t(color), WindowOf(d)});
    if (d != nullptr) {
        Fill(*d, rect, ToPixel(color));
    }
}

void DrawFrame3D(wapi::HDC dc, TRect r, TColor topLeft, TColor bottomRight, int width) {
    Dc* d = AsDc(dc);
    Log("Frame3D", {r.Left, r.Top, r.Right, r.Bottom, int64_t(topLeft), int64_t(bottomRight), width,
                    WindowOf(d)});
    if (d == nullptr) {
        return;
    }
    const uint32_t top = ToPixel(topLeft);
    const uint32_t bottom = ToPixel(bottomRight);
    // Each pass draws a one-pixel ring and shrinks the rectangle by one on every side, stopping
    // after width passes or once it is empty. The bottom-right colour owns both end corners: for
    // {0, 0, 4, 3}, pixels (3, 0) and (0, 2) get it, while the left column covers only rows 0..1
    // and the top row only columns 0..2.
    for (int i = 0; i < width && r.Right - r.Left > 0 && r.Bottom - r.Top > 0; ++i) {
        const int32_t right = r.Right - 1;
        const int32_t down = r.Bottom - 1;
        Fill(*d, {r.Left, r.Top, r.Left + 1, down}, top); // left column, not the last pixel
        Fill(*d, {r.Left, r.Top, right, r.Top + 1}, top); // top row, not the last pixel
        Fill(*d, {right, r.Top, right + 1, down + 1}, bottom);
        Fill(*d, {r.Left, down, right + 1, down + 1}, bottom);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

// Only logged; no pixels change.
void DrawFocusRect(wapi::HDC dc, TRect r) {
    Log("FocusRect", {r.Left, r.Top, r.Right, r.Bottom, WindowOf(AsDc(dc))});
}

// Not logged. A null DC reads 0, and a point off the surface reads 0xFFFFFFFF. Otherwise the pixel
// is turned back into 0x00BBGGRR order.
TColor GetPixel(wapi::HDC dc, TPoint at) {
    const Dc* d = AsDc(dc);
    if (d == nullptr) {
        return 0;
    }
    const int32_t x = at.X - d->Origin.X;
    const int32_t y = at.Y - d->Origin.Y;
    if (x < 0 || y < 0 || x >= d->Target->Width || y >= d->Target->Height) {
        return 0xFFFFFFFF;
    }
    const uint32_t p = d->Target->At(x, y);
    return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
}

// Not logged. The fill goes first, and then four pen bands are drawn over it, each clipped to the
// rectangle. A pen width of zero or less counts as 1. For {0, 0, 10, 4} with width 3, the top and
// bottom bands overlap and cover every row.
void DrawRectangle(wapi::HDC dc, TRect r, TColor pen, int penWidth, std::optional<TColor> fill) {
    Dc* d = AsDc(dc);
    if (d == nullptr) {
        return;
    }
    if (fill) {
        Fill(*d, r, ToPixel(*fill));
    }
    const int32_t w = std::max(penWidth, 1);
    const uint32_t p = ToPixel(pen);
    Fill(*d, {r.Left, r.Top, r.Right, std::min(r.Top + w, r.Bottom)}, p);
    Fill(*d, {r.Left, std::max(r.Bottom - w, r.Top), r.Right, r.Bottom}, p);
    Fill(*d, {r.Left, r.Top, std::min(r.Left + w, r.Right), r.Bottom}, p);
    Fill(*d, {std::max(r.Right - w, r.Left), r.Top, r.Right, r.Bottom}, p);
}

void DrawText(wapi::HDC dc, const std::u16string& text, TRect rect, const FontDesc& font,
              uint32_t flags) {
    Dc* d = AsDc(dc);
    // Only logged: the font colour is logged resolved, and the text and font name go in as the two
    // texts.
    Log("DrawText",
        {rect.Left, rect.Top, rect.Right, rect.Bottom, font.Height, font.Bold, font.Underline,
         int64_t(ResolveColor(font.Color)), int64_t(flags),
         int64_t(reinterpret_cast<uintptr_t>(d != nullptr ? d->Window : nullptr))},
        {text, font.Name});
}

TPoint MeasureText(wapi::HDC, const std::u16string& text, const FontDesc& font) {
    // A fixed advance keeps layouts predictable in tests.
    const int32_t h = font.Height < 0 ? -font.Height : std::max(font.Height, 1);
    return {int32_t(text.size()) * ((h * 6 + 5) / 10), h + h / 4};
}

void DrawIconResource(wapi::HDC dc, const char* name, TPoint at) {
    Dc* d = AsDc(dc);
    // The name is widened byte by byte to UTF-16 and only logged.
    Log("DrawIcon",
        {at.X, at.Y, int64_t(reinterpret_cast<uintptr_t>(d != nullptr ? d->Window : nullptr))},
        {std::u16string(name, name + std::char_traits<char>::length(name))});
}

TColor ResolveColor(TColor color) {
    return common::ClassicColor(color);
}

} // namespace vx::backend

namespace wapi {

using namespace vx::headless;
using namespace vx::headless::detail;

namespace {

// Logical to surface coordinates, wrapping like the 32-bit arithmetic of the real thing instead
// of overflowing.
int32_t Minus(int32_t a, int32_t b) {
    // Subtracts as unsigned and converts back, so the result wraps modulo 2^32: INT32_MIN minus 1
    // becomes INT32_MAX.
    return int32_t(uint32_t(a) - uint32_t(b));
}

} // namespace

HDC GetDC(HWND window) {
    Log("GetDC", {Id(window)});
    // A null window and the desktop id both give the desktop DC, and an unknown handle gives null.
    // A window's client DC has origin {0, 0}, so client coordinates are surface pixels; it lives
    // as long as the window does, and ReleaseDC leaves it untouched.
    if (reinterpret_cast<uintptr_t>(window) == DesktopId || window == nullptr) {
        return reinterpret_cast<HDC>(&M().DesktopDc);
    }
    Win* w = Find(window);
    return w != nullptr ? reinterpret_cast<HDC>(w->ClientDc.get()) : nullptr;
}

HDC GetWindowDC(HWND window) {
    Log("GetWindowDC", {Id(window)});
    // Returns the same client DC as GetDC, so the non-client frame cannot be drawn. The log shows
    // both GetWindowDC and GetDC.
    return GetDC(window);
}

int ReleaseDC(HWND window, HDC dc) {
    Log("ReleaseDC", {Id(window), Id(dc)});
    return 1;
}

// Returns the previous mode, or 0 for a null DC.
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
    // A null DC on either side, or any operation but SRCCOPY, fails after logging. Both corners
    // are moved into surface coordinates with wrapping subtraction.
    if (d == nullptr || s == nullptr || rop != SRCCOPY) {
        return FALSE;
    }
    const vx::pixels::StretchGeometry g{
        Minus(destX, d->Origin.X),   Minus(destY, d->Origin.Y),   destWidth,   destHeight,
        Minus(sourceX, s->Origin.X), Minus(sourceY, s->Origin.Y), sourceWidth, sourceHeight};
    // The engine reads the source while it writes the destination: a copy within one surface
    // reads from a copy of it.
    const Image aliased = s->Target == d->Target ? *s->Target : Image();
    const Image& from = s->Target == d->Target ? aliased : *s->Target;
    // HALFTONE averages, and every other mode copies the nearest pixel.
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
    // Takes the lock that guards copies into surfaces; it is recursive, so the Log call inside can
    // take it again.
    const Guard lock(S().Mutex);
    Log("BitBlt", {Id(dest), destX, destY, width, height, Id(source), sourceX, sourceY, rop});
    Dc* d = AsDc(dest);
    Dc* s = AsDc(source);
    // Besides the DC and operation checks, a zero or negative size fails. Equal source and
    // destination sizes make the nearest-pixel stretch a plain copy.
    if (d == nullptr || s == nullptr || rop != SRCCOPY || width <= 0 || height <= 0) {
        return FALSE;
    }
    const Image aliased = s->Target == d->Target ? *s->Target : Image();
    const Image& from = s->Target == d->Target ? aliased : *s->Target;
    vx::pixels::StretchNearest(from.View(), d->Target->View(),
                               {Minus(destX, d->Origin.X), Minus(destY, d->Origin.Y), width, height,
                                Minus(sourceX, s->Origin.X), Minus(sourceY, s->Origin.Y), width,
                                height});
    return TRUE;
}

} // namespace wapi
