// SPDX-License-Identifier: MIT
// StretchBlt in HALFTONE mode done by us: the source is read with plain block copies and
// stretched by the shared averaging engine. Wine's own halftone stretch costs ten times as
// much and does not average when shrinking.
#include "platform/win32/win.h"

#include "platform/pixels/RepeatedCopy.h"
#include "platform/pixels/Stretch.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>

namespace vx::win32 {
namespace {

// A 32-bit top-down DIB section selected into a memory device context, kept between copies.
class Surface {
public:
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() { Release(); }

    // False when the system has no memory for it.
    bool Ensure(int32_t width, int32_t height) {
        if (FDc != nullptr && width == FWidth && height == FHeight) {
            return true;
        }
        Release();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = std::max(width, 1);
        info.bmiHeader.biHeight = -std::max(height, 1); // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        FDc = FBitmap != nullptr ? CreateCompatibleDC(nullptr) : nullptr;
        if (FDc == nullptr) {
            Release();
            return false;
        }
        FOld = SelectObject(FDc, FBitmap);
        FBits = static_cast<uint32_t*>(bits);
        FWidth = width;
        FHeight = height;
        return true;
    }

    ::HDC Dc() const { return FDc; }
    pixels::ImageView View() const { return {FBits, FWidth, FHeight, FWidth}; }
    pixels::ConstImageView ConstView() const { return {FBits, FWidth, FHeight, FWidth}; }

private:
    void Release() {
        if (FDc != nullptr) {
            SelectObject(FDc, FOld);
            DeleteDC(FDc);
        }
        if (FBitmap != nullptr) {
            DeleteObject(FBitmap);
        }
        FDc = nullptr;
        FBitmap = nullptr;
        FBits = nullptr;
        FWidth = FHeight = 0;
    }

    ::HDC FDc = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOld = nullptr;
    uint32_t* FBits = nullptr;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};

// Bumped when the monitors change. Asking the system for the virtual screen costs Wine a few
// server round trips per metric, which at ten copies a second is most of what a copy costs.
std::atomic<uint64_t> Displays{1};

struct State {
    Surface Captures[2]; // in turn: this copy's source and the last one's
    int Current = 0;
    Surface Dest;
    pixels::AveragingStretch Engine;
    pixels::RepeatedCopy Repeat;
    RECT Screen{};
    uint64_t ScreenOf = 0; // the value of Displays that Screen was read for
};

// Wine reads the screen with XGetImage into a buffer as large as the request; above glibc's
// mmap threshold every copy maps fresh pages and faults them in. Strips below it reuse memory.
constexpr int64_t StripBytes = 120 * 1024;

struct Span {
    int64_t Begin;
    int64_t End; // exclusive
    bool Empty() const { return End <= Begin; }
};

// A position and a signed extent as the pixels they cover.
Span Cover(int64_t pos, int64_t extent) {
    return extent < 0 ? Span{pos + extent, pos} : Span{pos, pos + extent};
}

Span Intersect(Span a, Span b) {
    return {std::max(a.Begin, b.Begin), std::min(a.End, b.End)};
}

bool Fits(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

bool MmText(::HDC dc) {
    return GetMapMode(dc) == MM_TEXT && GetGraphicsMode(dc) == GM_COMPATIBLE;
}

bool ZeroOrigin(::HDC dc) {
    POINT window{};
    POINT viewport{};
    GetWindowOrgEx(dc, &window);
    GetViewportOrgEx(dc, &viewport);
    return window.x == 0 && window.y == 0 && viewport.x == 0 && viewport.y == 0;
}

// Where a source can be read: the virtual screen for a screen device context, the selected
// bitmap for a memory one; nothing for anything else (a printer, a window, a metafile).
std::optional<RECT> SourceBounds(State& state, ::HDC dc) {
    if (!MmText(dc) || !ZeroOrigin(dc)) {
        return std::nullopt;
    }
    switch (GetObjectType(dc)) {
    case OBJ_DC: {
        const ::HWND window = WindowFromDC(dc);
        if (window != nullptr && window != ::GetDesktopWindow()) {
            return std::nullopt;
        }
        if (const uint64_t displays = Displays; state.ScreenOf != displays) {
            const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
            const int y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
            state.Screen = {x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
            state.ScreenOf = displays;
        }
        return state.Screen;
    }
    case OBJ_MEMDC: {
        BITMAP bitmap{};
        if (GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap) == 0) {
            return std::nullopt;
        }
        return RECT{0, 0, bitmap.bmWidth, bitmap.bmHeight};
    }
    default:
        return std::nullopt;
    }
}

// The window a destination draws into (null for a memory device context), or nothing when the
// destination is neither.
std::optional<::HWND> DestinationWindow(::HDC dc) {
    if (!MmText(dc)) {
        return std::nullopt;
    }
    switch (GetObjectType(dc)) {
    case OBJ_DC: {
        const ::HWND window = WindowFromDC(dc);
        if (window == nullptr || window == ::GetDesktopWindow()) {
            return std::nullopt;
        }
        return window;
    }
    case OBJ_MEMDC:
        return ::HWND{};
    default:
        return std::nullopt;
    }
}

void Capture(Surface& into, ::HDC source, int32_t left, int32_t top) {
    const pixels::ImageView v = into.View();
    const int32_t rows = int32_t(std::max<int64_t>(1, StripBytes / (int64_t(v.Width) * 4)));
    for (int32_t y = 0; y < v.Height; y += rows) {
        ::BitBlt(into.Dc(), 0, y, v.Width, std::min(rows, v.Height - y), source, left, top + y,
                 SRCCOPY);
    }
}

} // namespace

void DisplayChanged() {
    ++Displays;
}

std::optional<BOOL> StretchHalftone(::HDC dest, int destX, int destY, int destWidth, int destHeight,
                                    ::HDC source, int sourceX, int sourceY, int sourceWidth,
                                    int sourceHeight) {
    if (destWidth == 0 || destHeight == 0 || sourceWidth == 0 || sourceHeight == 0) {
        return TRUE; // nothing to copy, as GDI does
    }
    thread_local State state;
    const std::optional<RECT> bounds = SourceBounds(state, source);
    const std::optional<::HWND> window = DestinationWindow(dest);
    if (!bounds || !window) {
        return std::nullopt;
    }
    RECT clip{};
    const int visible = GetClipBox(dest, &clip);
    if (visible == ERROR) {
        return std::nullopt;
    }
    if (visible == NULLREGION) {
        return TRUE;
    }
    // Only the visible part of the destination is computed; only the part of the source on
    // the device is read, the rest reads as black.
    const Span dx = Intersect(Cover(destX, destWidth), {clip.left, clip.right});
    const Span dy = Intersect(Cover(destY, destHeight), {clip.top, clip.bottom});
    if (dx.Empty() || dy.Empty()) {
        return TRUE;
    }
    const Span sx = Intersect(Cover(sourceX, sourceWidth), {bounds->left, bounds->right});
    const Span sy = Intersect(Cover(sourceY, sourceHeight), {bounds->top, bounds->bottom});
    if (sx.Empty() || sy.Empty()) {
        // Nothing of the source is on the device (the screen shrank away from it): all of it
        // reads as black, as GDI reads it. There is no picture to capture or stretch, and the
        // next copy of a real picture must draw all of it.
        state.Repeat.Forget();
        return PatBlt(dest, int32_t(dx.Begin), int32_t(dy.Begin), int32_t(dx.End - dx.Begin),
                      int32_t(dy.End - dy.Begin), BLACKNESS);
    }
    const int64_t geometry[] = {destX - dx.Begin, destY - dy.Begin, sourceX - sx.Begin,
                                sourceY - sy.Begin};
    if (!std::all_of(std::begin(geometry), std::end(geometry), Fits)) {
        return std::nullopt;
    }

    const auto captureWidth = int32_t(sx.End - sx.Begin);
    const auto captureHeight = int32_t(sy.End - sy.Begin);
    const auto width = int32_t(dx.End - dx.Begin);
    const auto height = int32_t(dy.End - dy.Begin);
    state.Current ^= 1;
    Surface& captured = state.Captures[state.Current];
    if (!captured.Ensure(captureWidth, captureHeight) || !state.Dest.Ensure(width, height)) {
        state.Repeat.Forget();
        return std::nullopt;
    }
    Capture(captured, source, int32_t(sx.Begin), int32_t(sy.Begin));
    GdiFlush(); // the section's memory is read directly from here on

    const pixels::StretchGeometry g{
        int32_t(geometry[0]), int32_t(geometry[1]), destWidth,   destHeight,
        int32_t(geometry[2]), int32_t(geometry[3]), sourceWidth, sourceHeight};
    // Only a window tells us when its picture was lost; a memory bitmap may have been drawn on
    // by anyone since, so it always gets the whole picture.
    pixels::RowSpan rows{0, height};
    if (*window != nullptr) {
        const pixels::CopyKey key{g,
                                  int32_t(sx.Begin),
                                  int32_t(sy.Begin),
                                  int32_t(dx.Begin),
                                  int32_t(dy.Begin),
                                  width,
                                  height,
                                  reinterpret_cast<uintptr_t>(*window),
                                  PictureEpoch(*window)};
        const pixels::Redraw redraw = state.Repeat.Changed(
            key, captured.ConstView(), state.Captures[state.Current ^ 1].ConstView());
        if (redraw.Nothing()) {
            return TRUE; // the window shows this picture already
        }
        if (!redraw.Whole) {
            rows = pixels::AffectedRows(g, redraw.Rows, height);
            if (rows.Empty() || !Fits(int64_t(g.DestY) - rows.First)) {
                rows = {0, height};
            }
        }
    } else {
        state.Repeat.Forget();
    }
    // The rows outside `rows` still hold, and the window still shows, the last copy's pixels.
    const pixels::ImageView all = state.Dest.View();
    pixels::StretchGeometry band = g;
    band.DestY -= rows.First;
    state.Engine.Run(captured.ConstView(),
                     {all.Pixels + ptrdiff_t(rows.First) * all.Stride, all.Width,
                      rows.End - rows.First, all.Stride},
                     band);
    GdiFlush(); // the engine wrote the section's memory behind GDI's back
    if (!::BitBlt(dest, int32_t(dx.Begin), int32_t(dy.Begin) + rows.First, width,
                  rows.End - rows.First, state.Dest.Dc(), 0, rows.First, SRCCOPY)) {
        state.Repeat.Forget();
        return FALSE;
    }
    return TRUE;
}

} // namespace vx::win32
