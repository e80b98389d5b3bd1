// SPDX-License-Identifier: MIT
// Off-screen bitmaps of the in-memory machine.
#include "platform/headless/machine.h"

#include <algorithm>

namespace vx::headless {

// Negative sizes are clamped to zero, so an image always holds exactly Width * Height pixels, each
// set to `fill`; the product is taken in size_t.
Image::Image(int32_t width, int32_t height, uint32_t fill)
    : Width(std::max(width, 0)), Height(std::max(height, 0)),
      Pixels(size_t(Width) * size_t(Height), fill) {}

} // namespace vx::headless

namespace vx::backend {

using namespace vx::headless;
using namespace vx::headless::detail;

// The Dc is made to point at this same tag's Pixels in CreateBitmap, so drawing through the
// bitmap's context writes into its own image.
struct BitmapTag {
    Image Pixels;
    Dc Context;
};

BitmapId CreateBitmap(int width, int height) {
    // A zero or negative size yields null rather than an empty bitmap.
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto* b = new BitmapTag{Image(width, height, 0), {}};
    b->Context.Target = &b->Pixels;
    Log("CreateBitmap", {width, height});
    return b;
}

void DestroyBitmap(BitmapId bitmap) {
    delete bitmap;
}

// The HDC handed out is the address of the tag's Context, which drawing code casts back to Dc*.
wapi::HDC BitmapDc(BitmapId bitmap) {
    return bitmap != nullptr ? reinterpret_cast<wapi::HDC>(&bitmap->Context) : nullptr;
}

void DrawBitmap(wapi::HDC dc, BitmapId bitmap, TPoint at, int width, int height,
                std::optional<TColor> transparent) {
    auto* d = reinterpret_cast<Dc*>(dc);
    Log("DrawBitmap", {at.X, at.Y, width, height, transparent ? int64_t(*transparent) : -1,
                       int64_t(reinterpret_cast<uintptr_t>(d != nullptr ? d->Window : nullptr))});
    if (d == nullptr || bitmap == nullptr) {
        return;
    }
    const Image& src = bitmap->Pixels;
    const bool keyed = transparent.has_value();
    const TColor c = transparent.value_or(0);
    // Swaps the lowest and third bytes of the colour to match the stored pixel layout, e.g.
    // 0x00112233 becomes 0x00332211.
    const uint32_t key = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    // Copies at most width x height pixels, clipped to the source size; a pixel is skipped when it
    // equals the key or falls outside the target.
    for (int y = 0; y < height && y < src.Height; ++y) {
        for (int x = 0; x < width && x < src.Width; ++x) {
            const uint32_t p = src.At(x, y);
            // The destination is relative to the context's Origin, e.g. at.X 10, Origin.X 4 and x
            // 0 give dx 6.
            const int32_t dx = at.X + x - d->Origin.X;
            const int32_t dy = at.Y + y - d->Origin.Y;
            if ((keyed && p == key) || dx < 0 || dy < 0 || dx >= d->Target->Width ||
                dy >= d->Target->Height) {
                continue;
            }
            d->Target->At(dx, dy) = p;
        }
    }
}

} // namespace vx::backend
