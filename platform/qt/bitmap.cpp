// SPDX-License-Identifier: MIT
// Off-screen bitmaps: an image of 32-bit pixels with a device context on it. Plain memory, so a
// worker thread may draw on its own bitmaps.
#include "platform/qt/qt.h"

namespace vx::backend {

using namespace vx::qt;

// Owns the image and the context that draws on it; the context's Target points into this same heap
// object, so the object must not be copied or moved.
struct BitmapTag {
    QImage Pixels;
    Dc Context;
};

BitmapId CreateBitmap(int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto* b = new BitmapTag{QImage(width, height, QImage::Format_RGB32), {}};
    // A null image means the pixels could not be allocated.
    if (b->Pixels.isNull()) {
        delete b;
        return nullptr;
    }
    // Starts opaque black.
    b->Pixels.fill(0xFF000000u);
    b->Context.Target = &b->Pixels;
    return b;
}

void DestroyBitmap(BitmapId bitmap) {
    delete bitmap;
}

wapi::HDC BitmapDc(BitmapId bitmap) {
    return bitmap != nullptr ? reinterpret_cast<wapi::HDC>(&bitmap->Context) : nullptr;
}

void DrawBitmap(wapi::HDC dc, BitmapId bitmap, TPoint at, int width, int height,
                std::optional<TColor> transparent) {
    auto* d = reinterpret_cast<Dc*>(dc);
    if (d == nullptr || d->Target == nullptr || d->Desktop || bitmap == nullptr) {
        return;
    }
    const QImage& src = bitmap->Pixels;
    const bool keyed = transparent.has_value();
    const uint32_t key = PixelOf(transparent.value_or(0)) & 0x00FFFFFF;
    const QRect area = DrawableRect(*d);
    // The destination rectangle in target coordinates: the point minus the context's Origin, its
    // size capped at the bitmap's, then cut to the drawable area.
    const QRect wanted = QRect(at.X - d->Origin.X, at.Y - d->Origin.Y, std::min(width, src.width()),
                               std::min(height, src.height()))
                             .intersected(area);
    if (wanted.isEmpty()) {
        return;
    }
    for (int y = wanted.top(); y <= wanted.bottom(); ++y) {
        const auto* from =
            reinterpret_cast<const uint32_t*>(src.constScanLine(y - (at.Y - d->Origin.Y)));
        auto* to = reinterpret_cast<uint32_t*>(d->Target->scanLine(y));
        for (int x = wanted.left(); x <= wanted.right(); ++x) {
            // Every written pixel is forced opaque; with a key, source pixels whose RGB equals it
            // are skipped, whatever their alpha.
            const uint32_t p = from[x - (at.X - d->Origin.X)] | 0xFF000000u;
            if (!keyed || (p & 0x00FFFFFF) != key) {
                to[x] = p;
            }
        }
    }
    // Only the area actually written is reported.
    Touched(*d, wanted);
}

} // namespace vx::backend
