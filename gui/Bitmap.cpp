// SPDX-License-Identifier: MIT
#include "gui/Bitmap.h"
#include "platform/backend.h"

namespace vx {

// Frees the native image when the bitmap goes; the canvas handle taken from that image is not
// cleared here.
TBitmap::~TBitmap() {
    backend::DestroyBitmap(FImage);
}

// Resizing to the same size returns before anything is freed, so the pixels stay; any other size
// destroys the old image, drops its contents and points the canvas at the new image's device
// context.
void TBitmap::SetSize(int width, int height) {
    if (width == FWidth && height == FHeight) {
        return;
    }
    backend::DestroyBitmap(FImage);
    FWidth = width;
    FHeight = height;
    FImage = backend::CreateBitmap(width, height); // none for a size of zero or less
    FCanvas.SetHandle(backend::BitmapDc(FImage));
}

void TBitmap::Assign(const TBitmap& other) {
    if (&other == this) {
        return;
    }
    // The size always follows the source; pixels are copied only when both sides hold an image, so
    // copying a zero-sized bitmap leaves this one imageless.
    SetSize(other.FWidth, other.FHeight);
    if (FImage != nullptr && other.FImage != nullptr) {
        backend::DrawBitmap(backend::BitmapDc(FImage), other.FImage, {0, 0}, FWidth, FHeight,
                            std::nullopt);
    }
}

TBitmap& TPicture::Bitmap() {
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
    }
    return *FBitmap;
}

void TPicture::Assign(const TPicture& other) {
    if (&other == this) {
        return;
    }
    // A picture without a bitmap empties this one instead of copying; OnChange fires either way,
    // as it does on Clear.
    if (other.FBitmap) {
        Bitmap().Assign(*other.FBitmap);
    } else {
        FBitmap.reset();
    }
    if (OnChange) {
        OnChange();
    }
}

void TPicture::Clear() {
    FBitmap.reset();
    if (OnChange) {
        OnChange();
    }
}

} // namespace vx
