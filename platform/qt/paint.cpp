// SPDX-License-Identifier: MIT
// Painting primitives on our device contexts' images. A window's image is shown on its next
// paint, so drawing outside a paint event shows as it does on the desktop.
#include "platform/common/Substitutes.h"
#include "platform/qt/capture.h"
#include "platform/qt/qt.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vx::qt {

// Converts the low-byte-red layout of TColor to Qt's 0xAARRGGBB with full alpha, after the classic
// colour is resolved: 0x000000FF (red) becomes 0xFFFF0000, and 0x00123456 becomes 0xFF563412.
uint32_t PixelOf(TColor color) {
    const TColor c = backend::ResolveColor(color);
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

QColor QColorOf(TColor color) {
    return QColor::fromRgb(PixelOf(color));
}

namespace {

// Gives null for a null handle, a context without an image, or the desktop's context, so every
// drawing call on those does nothing.
Dc* AsDc(wapi::HDC dc) {
    auto* d = reinterpret_cast<Dc*>(dc);
    return d != nullptr && d->Target != nullptr && !d->Desktop ? d : nullptr;
}

// A logical rectangle as image pixels, cut to what the context may change.
QRect ImageRect(const Dc& d, TRect r) {
    // An empty or inverted rectangle yields an empty QRect, which Fill and Touched then skip.
    if (r.Right <= r.Left || r.Bottom <= r.Top) {
        return {};
    }
    const QRect q(r.Left - d.Origin.X, r.Top - d.Origin.Y, r.Width(), r.Height());
    return q.intersected(DrawableRect(d));
}

void Fill(Dc& d, TRect r, uint32_t pixel) {
    const QRect q = ImageRect(d, r);
    if (q.isEmpty()) {
        return;
    }
    // QRect's right and bottom are inclusive, hence the <= and the +1: left 2 with width 3 fills
    // row+2 up to row+5, three pixels. Each scan line is read as 32-bit pixels.
    for (int y = q.top(); y <= q.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(d.Target->scanLine(y));
        std::fill(row + q.left(), row + q.right() + 1, pixel);
    }
    Touched(d, q);
}

// A painter on the context's image in logical coordinates, clipped to what it may change.
void Prepare(QPainter& p, const Dc& d) {
    // The clip is set before the translation, so it stays in image pixels while drawing
    // coordinates become logical.
    p.setClipRect(DrawableRect(d));
    p.translate(-d.Origin.X, -d.Origin.Y);
}

// Centre wins over right when both are asked for.
int Alignment(uint32_t flags) {
    int a = 0;
    a |= (flags & backend::TextCenter) != 0  ? Qt::AlignHCenter
         : (flags & backend::TextRight) != 0 ? Qt::AlignRight
                                             : Qt::AlignLeft;
    // As on the desktop, vertical placement holds only for a single line.
    if ((flags & backend::TextSingleLine) != 0) {
        a |= (flags & backend::TextVCenter) != 0  ? Qt::AlignVCenter
             : (flags & backend::TextBottom) != 0 ? Qt::AlignBottom
                                                  : Qt::AlignTop;
        a |= Qt::TextSingleLine;
    } else {
        // Several lines always start at the top, whatever vertical flag is passed.
        a |= Qt::AlignTop;
        if ((flags & backend::TextWordBreak) != 0) {
            a |= Qt::TextWordWrap;
        }
    }
    // An ampersand marks the next character as the accelerator, unless told otherwise.
    if ((flags & backend::TextNoPrefix) == 0) {
        a |= Qt::TextShowMnemonic;
    }
    return a;
}

QString Q(const std::u16string& s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

} // namespace

} // namespace vx::qt

namespace vx::backend {

using namespace vx::qt;

void FillRect(wapi::HDC dc, TRect rect, TColor color) {
    if (Dc* d = AsDc(dc)) {
        Fill(*d, rect, PixelOf(color));
    }
}

void DrawRectangle(wapi::HDC dc, TRect r, TColor pen, int penWidth, std::optional<TColor> fill) {
    Dc* d = AsDc(dc);
    if (d == nullptr) {
        return;
    }
    // The fill goes first so the outline is drawn over its edge.
    if (fill) {
        Fill(*d, r, PixelOf(*fill));
    }
    // Each band is cut at the opposite edge, so a pen wider than half the rectangle never spills
    // out: for 0,0,10,10 and width 2, rows 0-1 and 8-9 and columns 0-1 and 8-9.
    const int32_t w = std::max(penWidth, 1);
    const uint32_t p = PixelOf(pen);
    Fill(*d, {r.Left, r.Top, r.Right, std::min(r.Top + w, r.Bottom)}, p);
    Fill(*d, {r.Left, std::max(r.Bottom - w, r.Top), r.Right, r.Bottom}, p);
    Fill(*d, {r.Left, r.Top, std::min(r.Left + w, r.Right), r.Bottom}, p);
    Fill(*d, {std::max(r.Right - w, r.Left), r.Top, r.Right, r.Bottom}, p);
}

void DrawFrame3D(wapi::HDC dc, TRect r, TColor topLeft, TColor bottomRight, int width) {
    Dc* d = AsDc(dc);
    if (d == nullptr) {
        return;
    }
    const uint32_t top = PixelOf(topLeft);
    const uint32_t bottom = PixelOf(bottomRight);
    // One ring per step, shrinking by a pixel on each side, until the width is drawn or the
    // rectangle is empty. For 0,0,4,4 the light colour takes column 0 and row 0 up to pixel 2, and
    // the dark one all of column 3 and row 3, corners included.
    for (int i = 0; i < width && r.Right > r.Left && r.Bottom > r.Top; ++i) {
        const int32_t right = r.Right - 1;
        const int32_t down = r.Bottom - 1;
        Fill(*d, {r.Left, r.Top, r.Left + 1, down}, top);
        Fill(*d, {r.Left, r.Top, right, r.Top + 1}, top);
        Fill(*d, {right, r.Top, right + 1, down + 1}, bottom);
        Fill(*d, {r.Left, down, right + 1, down + 1}, bottom);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

void DrawFocusRect(wapi::HDC dc, TRect r) {
    Dc* d = AsDc(dc);
    if (d == nullptr || r.Right <= r.Left || r.Bottom <= r.Top) {
        return;
    }
    // Every other pixel of the outline inverted, as the desktop draws it; twice undoes it.
    const QRect area = DrawableRect(*d);
    const auto flip = [&](int32_t x, int32_t y) {
        const QPoint p(x - d->Origin.X, y - d->Origin.Y);
        if (area.contains(p)) {
            auto* row = reinterpret_cast<uint32_t*>(d->Target->scanLine(p.y()));
            row[p.x()] ^= 0x00FFFFFF;
        }
    };
    // Every flipped pixel keeps (x-Left)+(y-Top) even, so the dots alternate all the way round;
    // the bottom row is shifted by the height's parity to keep that.
    for (int32_t x = r.Left; x < r.Right; x += 2) {
        flip(x, r.Top);
        // A one-pixel-high rectangle has its bottom row on its top row; flipping it again would
        // undo it.
        if (r.Bottom - 1 > r.Top) {
            flip(x + ((r.Bottom - 1 - r.Top) & 1), r.Bottom - 1);
        }
    }
    // Starting two below the top leaves the corner already flipped by the top row.
    for (int32_t y = r.Top + 2; y < r.Bottom - 1; y += 2) {
        flip(r.Left, y);
        if (r.Right - 1 > r.Left) {
            flip(r.Right - 1, y + ((r.Right - 1 - r.Left) & 1));
        }
    }
    // XOR leaves the alpha byte as it was.
    Touched(*d, ImageRect(*d, r));
}

TColor GetPixel(wapi::HDC dc, TPoint at) {
    const auto* screen = reinterpret_cast<const Dc*>(dc);
    if (screen != nullptr && screen->Desktop) {
        // One pixel of the screen; off the screen there is none.
        thread_local ScreenReader reader;
        const Shot shot = reader.Read(Bounds(ToRoot(at).x(), ToRoot(at).y(), 1, 1), 0);
        if (shot.View.Width != 1 || shot.View.Height != 1) {
            // 0xFFFFFFFF has its top byte set, which no colour converted here can have.
            return 0xFFFFFFFF;
        }
        const uint32_t v = shot.View.Pixels[0];
        return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
    }
    const Dc* d = AsDc(dc);
    if (d == nullptr) {
        return 0xFFFFFFFF;
    }
    const QPoint p(at.X - d->Origin.X, at.Y - d->Origin.Y);
    // Reading may use the whole image, unlike drawing, which is cut to the drawable part.
    if (!d->Target->rect().contains(p)) {
        return 0xFFFFFFFF;
    }
    const uint32_t v = reinterpret_cast<const uint32_t*>(d->Target->constScanLine(p.y()))[p.x()];
    return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

void DrawText(wapi::HDC dc, const std::u16string& text, TRect rect, const FontDesc& font,
              uint32_t flags) {
    Dc* d = AsDc(dc);
    if (d == nullptr || text.empty()) {
        return;
    }
    // Fonts need the application object before the painter uses one.
    EnsureApp();
    QPainter p(d->Target);
    Prepare(p, *d);
    p.setFont(FontFor(font));
    p.setPen(QColorOf(font.Color));
    const QRect r(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    QRect used;
    p.drawText(r, Alignment(flags), Q(text), &used);
    p.end();
    // The whole requested rectangle is reported, not only what the text covered.
    Touched(*d, ImageRect(*d, rect));
}

TPoint MeasureText(wapi::HDC, const std::u16string& text, const FontDesc& font) {
    EnsureApp();
    const QFontMetrics m(FontFor(font));
    // The height is the font's single-line height.
    return {m.horizontalAdvance(Q(text)), m.height()};
}

// The resource name is ignored.
void DrawIconResource(wapi::HDC dc, const char*, TPoint at) {
    Dc* d = AsDc(dc);
    const QIcon icon = AppIcon();
    if (d == nullptr || icon.isNull()) {
        return;
    }
    // Every icon resource of the programs is the application's icon, 32 pixels square.
    QPainter p(d->Target);
    Prepare(p, *d);
    p.drawPixmap(at.X, at.Y, icon.pixmap(32, 32));
    p.end();
    Touched(*d, ImageRect(*d, Bounds(at.X, at.Y, 32, 32)));
}

TColor ResolveColor(TColor color) {
    return common::ClassicColor(color);
}

} // namespace vx::backend

namespace wapi {

using namespace vx::qt;

namespace {

// Made once and never freed; it has no image, so drawing on it does nothing and only GetPixel
// reads through it.
Dc& DesktopDc() {
    static auto& dc = []() -> Dc& {
        auto* screen = new Dc;
        screen->Desktop = true;
        return *screen;
    }();
    return dc;
}

// A Wayland compositor lets no program read what others show: the magnifier would show black.
bool ScreenUnreadable() {
    if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
        return true;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    // A session with a Wayland display but no X display can only run natively on Wayland.
    return wayland != nullptr && *wayland != 0 && (x == nullptr || *x == 0);
}

void RefuseUnreadableScreen() {
    static bool checked = false;
    // Other threads skip the check without marking it done, so the main thread still makes it
    // later.
    if (checked || !OnMainThread()) {
        return;
    }
    checked = true;
    EnsureApp();
    if (!ScreenUnreadable()) {
        return;
    }
    const QString text = QStringLiteral(
        "Vexelo cannot read the screen in a Wayland session: Wayland does not let a program "
        "see what other programs show, so the magnifier would stay black.\n\n"
        "Run it through XWayland instead:\n    QT_QPA_PLATFORM=xcb orvalen\n"
        "or log in to an X11 session.");
    // Also where a terminal shows it, for a start from the command line.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    QMessageBox::critical(nullptr, QStringLiteral("Vexelo"), text);
    // The process ends here rather than running with a screen it cannot read.
    std::exit(1);
}

} // namespace

HDC GetDC(HWND window) {
    // A null window means the whole screen, as on the desktop.
    if (window == nullptr || reinterpret_cast<uintptr_t>(window) == DesktopId) {
        RefuseUnreadableScreen();
        return reinterpret_cast<HDC>(&DesktopDc());
    }
    Win* w = Find(window);
    // An unknown window gets no context.
    return w != nullptr ? reinterpret_cast<HDC>(&w->ClientDc) : nullptr;
}

HDC GetWindowDC(HWND window) {
    Win* w = Find(window);
    if (w == nullptr || w->Params.Parent == nullptr) {
        // An unknown window falls through as well, which gives null unless it is the desktop.
        return GetDC(window); // the frame of a top-level window is the window manager's
    }
    return reinterpret_cast<HDC>(&w->WindowDc);
}

// Every context belongs to its window or is static, so nothing is freed and the call always
// succeeds.
int ReleaseDC(HWND, HDC) {
    return 1;
}

} // namespace wapi
