// SPDX-License-Identifier: MIT
#include "platform/pixels/RepeatedCopy.h"

#include <algorithm>
#include <cstring>

namespace vx::pixels {

bool RepeatedCopy::Same(const CopyKey& key, ConstImageView source) {
    const int32_t width = std::max(source.Width, 0);
    const int32_t height = std::max(source.Height, 0);
    bool same = FValid && key == FKey && width == FWidth && height == FHeight;
    FValid = true;
    FKey = key;
    FWidth = width;
    FHeight = height;
    FPixels.resize(size_t(width) * size_t(height));
    // Compare row by row; from the first row that differs on, only copy.
    const size_t rowBytes = size_t(width) * sizeof(uint32_t);
    for (int32_t y = 0; y < height && rowBytes != 0; ++y) {
        const uint32_t* in = source.Pixels + ptrdiff_t(y) * source.Stride;
        uint32_t* kept = FPixels.data() + size_t(y) * size_t(width);
        if (same && std::memcmp(kept, in, rowBytes) == 0) {
            continue;
        }
        same = false;
        std::memcpy(kept, in, rowBytes);
    }
    return same;
}

void RepeatedCopy::Forget() {
    FValid = false;
}

} // namespace vx::pixels
