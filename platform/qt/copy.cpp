// SPDX-License-Identifier: MIT
// Block copies and stretches between device contexts. From the desktop's context only the
// needed part of the screen is read (capture.cpp), the shared engine stretches it straight into
// the window's image, and the window's next paint puts it on screen: one draw. A copy that
// would give the window the picture it shows already is left out.
#include "platform/qt/capture.h"
#include "platform/qt/qt.h"

#include "platform/pixels/RepeatedCopy.h"
#include "platform/pixels/Stretch.h"

#include <algorithm>
#include <climits>

namespace wapi {

using namespace vx::qt;
namespace pixels = vx::pixels;

namespace {

Dc* AsDc(HDC dc) {
    return reinterpret_cast<Dc*>(dc);
}

// A position and a signed extent as the pixels they cover.
struct Span {
    int64_t Begin;
    int64_t End;
};
Span Cover(int64_t pos, int64_t extent) {
    return extent < 0 ? Span{pos + extent, pos} : Span{pos, pos + extent};
}

bool Fits(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// What one thread keeps between copies.
struct Copier {
    ScreenReader Reader;
    Shot Last[2];
    int Slot = 0;
    pixels::AveragingStretch Engine;
    pixels::RepeatedCopy Repeat;
};

Copier& ThisThread() {
    thread_local Copier copier;
    return copier;
}

pixels::ImageView ViewOf(QImage& image, QRect part) {
    const auto stride = ptrdiff_t(image.bytesPerLine() / 4);
    auto* first =
        reinterpret_cast<uint32_t*>(image.bits()) + ptrdiff_t(part.top()) * stride + part.left();
    return {first, part.width(), part.height(), stride};
}

pixels::ConstImageView ConstViewOf(const QImage& image) {
    return {reinterpret_cast<const uint32_t*>(image.constBits()), image.width(), image.height(),
            ptrdiff_t(image.bytesPerLine() / 4)};
}

BOOL Copy(HDC dest, int destX, int destY, int destWidth, int destHeight, HDC source, int sourceX,
          int sourceY, int sourceWidth, int sourceHeight, bool halftone) {
    Dc* d = AsDc(dest);
    Dc* s = AsDc(source);
    if (d == nullptr || s == nullptr || d->Desktop || d->Target == nullptr) {
        return FALSE;
    }
    if (destWidth == 0 || destHeight == 0 || sourceWidth == 0 || sourceHeight == 0) {
        return TRUE; // nothing to copy
    }
    const QRect area = DrawableRect(*d);
    if (area.isEmpty()) {
        return TRUE;
    }
    Copier& c = ThisThread();
    pixels::ConstImageView from;
    int64_t sourceLeft = 0;
    int64_t sourceTop = 0;
    QImage aliased;
    if (s->Desktop) {
        const Span sx = Cover(sourceX, sourceWidth);
        const Span sy = Cover(sourceY, sourceHeight);
        if (!Fits(sx.End) || !Fits(sy.End) || !Fits(sx.Begin) || !Fits(sy.Begin)) {
            return FALSE;
        }
        // Screen coordinates start at the primary monitor; the root window's at its corner.
        const QPoint o = PrimaryOrigin();
        const Span rx{sx.Begin + o.x(), sx.End + o.x()};
        const Span ry{sy.Begin + o.y(), sy.End + o.y()};
        if (!Fits(rx.End) || !Fits(ry.End) || !Fits(rx.Begin) || !Fits(ry.Begin)) {
            return FALSE;
        }
        c.Slot ^= 1;
        c.Last[c.Slot] = c.Reader.Read(
            {int32_t(rx.Begin), int32_t(ry.Begin), int32_t(rx.End), int32_t(ry.End)}, c.Slot);
        from = c.Last[c.Slot].View;
        sourceLeft = int64_t(c.Last[c.Slot].Area.Left) - o.x();
        sourceTop = int64_t(c.Last[c.Slot].Area.Top) - o.y();
    } else if (s->Target != nullptr) {
        // The engine reads while it writes: a copy within one image reads from a copy of it.
        if (s->Target == d->Target) {
            aliased = s->Target->copy();
        }
        from = ConstViewOf(s->Target == d->Target ? aliased : *s->Target);
        sourceLeft = s->Origin.X;
        sourceTop = s->Origin.Y;
    } else {
        return FALSE;
    }
    const int64_t geometry[] = {int64_t(destX) - d->Origin.X - area.left(),
                                int64_t(destY) - d->Origin.Y - area.top(),
                                int64_t(sourceX) - sourceLeft, int64_t(sourceY) - sourceTop};
    if (!std::all_of(std::begin(geometry), std::end(geometry), Fits)) {
        return FALSE;
    }
    const pixels::StretchGeometry g{
        int32_t(geometry[0]), int32_t(geometry[1]), destWidth,   destHeight,
        int32_t(geometry[2]), int32_t(geometry[3]), sourceWidth, sourceHeight};
    const pixels::ImageView to = ViewOf(*d->Target, area);
    // The destination rows in the image that this copy covers.
    const Span dy = Cover(geometry[1], destHeight);
    const Span dx = Cover(geometry[0], destWidth);
    const QRect covered = QRect(int(std::clamp<int64_t>(dx.Begin, 0, area.width())) + area.left(),
                                int(std::clamp<int64_t>(dy.Begin, 0, area.height())) + area.top(),
                                int(std::clamp<int64_t>(dx.End, 0, area.width()) -
                                    std::clamp<int64_t>(dx.Begin, 0, area.width())),
                                int(std::clamp<int64_t>(dy.End, 0, area.height()) -
                                    std::clamp<int64_t>(dy.Begin, 0, area.height())));
    if (!halftone) {
        if (s->Desktop) {
            c.Repeat.Forget(); // the last read is no longer the last halftone copy's source
        }
        pixels::StretchNearest(from, to, g);
        Touched(*d, covered);
        return TRUE;
    }
    // A screen copy into a window: only what changed on the screen since the last one.
    pixels::RowSpan rows{0, to.Height};
    bool repeated = false;
    const Win* window = s->Desktop ? FindId(d->Window) : nullptr;
    if (window != nullptr && OnMainThread()) {
        const pixels::CopyKey key{g,
                                  c.Last[c.Slot].Area.Left,
                                  c.Last[c.Slot].Area.Top,
                                  area.left(),
                                  area.top(),
                                  area.width(),
                                  area.height(),
                                  d->Window,
                                  window->Epoch};
        const pixels::Redraw redraw = c.Repeat.Changed(key, from, c.Last[c.Slot ^ 1].View);
        if (redraw.Nothing()) {
            return TRUE; // the window shows this picture already
        }
        if (!redraw.Whole) {
            rows = pixels::AffectedRows(g, redraw.Rows, to.Height);
            if (rows.Empty() || !Fits(int64_t(g.DestY) - rows.First)) {
                rows = {0, to.Height};
            }
        }
        repeated = true;
    } else {
        c.Repeat.Forget();
    }
    pixels::StretchGeometry band = g;
    band.DestY -= rows.First;
    c.Engine.Run(
        from,
        {to.Pixels + ptrdiff_t(rows.First) * to.Stride, to.Width, rows.End - rows.First, to.Stride},
        band);
    const QRect changed = covered.intersected(
        QRect(area.left(), area.top() + rows.First, area.width(), rows.End - rows.First));
    Touched(*d, changed, repeated);
    return TRUE;
}

} // namespace

int SetStretchBltMode(HDC dc, int mode) {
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
    if (rop != SRCCOPY || AsDc(dest) == nullptr) {
        return FALSE;
    }
    return Copy(dest, destX, destY, destWidth, destHeight, source, sourceX, sourceY, sourceWidth,
                sourceHeight, AsDc(dest)->StretchMode == HALFTONE);
}

BOOL BitBlt(HDC dest, int destX, int destY, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    if (rop != SRCCOPY || width <= 0 || height <= 0) {
        return FALSE;
    }
    return Copy(dest, destX, destY, width, height, source, sourceX, sourceY, width, height, false);
}

} // namespace wapi
