// SPDX-License-Identifier: MIT
#include "platform/pixels/RepeatedCopy.h"

#include <algorithm>
#include <cstring>

namespace vx::pixels {

// Overwrites the remembered key and size on every call, so even a call that returns the whole
// picture sets up the next one. A negative source size counts as 0.
Redraw RepeatedCopy::Changed(const CopyKey& key, ConstImageView source, ConstImageView previous) {
    const int32_t width = std::max(source.Width, 0);
    const int32_t height = std::max(source.Height, 0);
    // The previous buffer must have the source's size too. If it does not, the rows cannot be
    // compared and the whole picture is asked for.
    const bool known = FValid && key == FKey && width == FWidth && height == FHeight &&
                       previous.Width == source.Width && previous.Height == source.Height;
    FValid = true;
    FKey = key;
    FWidth = width;
    FHeight = height;
    if (!known) {
        return {};
    }
    const size_t rowBytes = size_t(width) * sizeof(uint32_t);
    // Starts inverted ({height, 0}), so the span stays empty until a row differs. Rows 5 and 40
    // differing give {5, 41}.
    RowSpan changed{height, 0};
    for (int32_t y = 0; y < height && rowBytes != 0; ++y) {
        if (std::memcmp(previous.Pixels + ptrdiff_t(y) * previous.Stride,
                        source.Pixels + ptrdiff_t(y) * source.Stride, rowBytes) != 0) {
            changed.First = std::min(changed.First, y);
            changed.End = y + 1;
        }
    }
    // With no differing row, the result is Nothing().
    return {false, changed.Empty() ? RowSpan{} : changed};
}

void RepeatedCopy::Forget() {
    FValid = false;
}

RowSpan AffectedRows(const StretchGeometry& g, RowSpan changed, int32_t destHeight) {
    const RowSpan all{0, destHeight};
    if (changed.Empty()) {
        return {};
    }
    if (g.SourceHeight <= 0 || g.DestHeight <= 0) {
        return all; // mirrored or empty: not worth narrowing
    }
    // Destination row y covers source rows from SourceY + (y - DestY) * sh / dh up to
    // SourceY + (y + 1 - DestY) * sh / dh; one more row on each side absorbs the rounding.
    const int64_t sh = g.SourceHeight;
    const int64_t dh = g.DestHeight;
    // Changed rows above SourceY clamp to 0.
    const int64_t from = std::max<int64_t>(int64_t(changed.First) - g.SourceY, 0);
    const int64_t to = std::max<int64_t>(int64_t(changed.End) - g.SourceY, 0);
    // For sh=100, dh=200 and zero offsets, changed {10, 20} gives first 19 and end 41.
    const int64_t first = int64_t(g.DestY) + from * dh / sh - 1;
    const int64_t end = int64_t(g.DestY) + (to * dh + sh - 1) / sh + 1;
    return {int32_t(std::clamp<int64_t>(first, 0, destHeight)),
            int32_t(std::clamp<int64_t>(end, 0, destHeight))};
}

} // namespace vx::pixels
