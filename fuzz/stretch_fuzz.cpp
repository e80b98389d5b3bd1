// SPDX-License-Identifier: MIT
// Feeds random geometry, extreme values included, and small random images to the averaging
// stretch on every instruction set this CPU has. Every one must give the scalar pixels, write
// nothing outside the destination rectangle, and (under the sanitizers) read nothing outside
// the source buffer, which ends right after the last pixel of its last row.
//
// Input layout: bytes 0-39 are the eight geometry values, five bytes each: a selector (low two
// bits: 0 a small value from the next byte, 1 from the next two, 2 all four bytes, 3 one of the
// extremes) and four value bytes. Then the source width and height (0-40 each), the destination
// width and height (0-40 each), the extra stride of each (0-3). The rest are source pixels,
// repeated as needed.
#include "platform/pixels/Stretch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace vx::pixels;

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

int32_t Value(const uint8_t* p) {
    static const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX,  INT32_MAX - 1, 0, -1,
                                       1,         1 << 30,       -(1 << 30), 65536};
    uint32_t raw = 0;
    std::memcpy(&raw, p + 1, 4);
    switch (p[0] & 3) {
    case 0:
        return int8_t(raw & 0xFF);
    case 1:
        return int16_t(raw & 0xFFFF);
    case 2:
        return int32_t(raw);
    default:
        return extremes[raw % (sizeof(extremes) / sizeof(extremes[0]))];
    }
}

// The destination pixels the geometry covers, clipped to the image, as [x0, x1) x [y0, y1).
void Covered(int64_t pos, int64_t extent, int32_t limit, int64_t& lo, int64_t& hi) {
    if (extent < 0) {
        pos += extent;
        extent = -extent;
    }
    lo = std::max<int64_t>(pos, 0);
    hi = std::min<int64_t>(pos + extent, limit);
}

const uint32_t Untouched = 0xA5A5A5A5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 46) {
        return 0;
    }
    int32_t v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = Value(data + std::ptrdiff_t{5} * i);
    }
    const StretchGeometry g{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    const int32_t sw = data[40] % 41, sh = data[41] % 41;
    const int32_t dw = data[42] % 41, dh = data[43] % 41;
    const ptrdiff_t sourceStride = sw + data[44] % 4, destStride = dw + data[45] % 4;
    const uint8_t* pixels = data + 46;
    const size_t pixelBytes = size - 46;

    // Exactly as long as the last row needs.
    const size_t sourceSize = sh > 0 ? size_t(sh - 1) * size_t(sourceStride) + size_t(sw) : 0;
    std::vector<uint32_t> source(sourceSize);
    for (size_t i = 0; i < sourceSize; ++i) {
        uint32_t p = 0;
        for (size_t b = 0; b < 4 && pixelBytes > 0; ++b) {
            p |= uint32_t(pixels[(4 * i + b) % pixelBytes]) << (8 * b);
        }
        source[i] = p;
    }
    const ConstImageView from{source.empty() ? nullptr : source.data(), sw, sh, sourceStride};
    const size_t destSize = size_t(dh) * size_t(destStride);

    auto run = [&](Isa isa) {
        std::vector<uint32_t> dest(destSize, Untouched);
        AveragingStretch engine;
        engine.UseIsa(isa);
        engine.Run(from, {dest.empty() ? nullptr : dest.data(), dw, dh, destStride}, g);
        // Again with the kept tables: the same pixels.
        std::vector<uint32_t> again(destSize, Untouched);
        engine.Run(from, {again.empty() ? nullptr : again.data(), dw, dh, destStride}, g);
        Require(again == dest && engine.TableBuilds() <= 1);
        return dest;
    };
    const std::vector<uint32_t> want = run(Isa::Scalar);

    int64_t x0, x1, y0, y1;
    Covered(g.DestX, g.DestWidth, dw, x0, x1);
    Covered(g.DestY, g.DestHeight, dh, y0, y1);
    const bool empty =
        g.DestWidth == 0 || g.DestHeight == 0 || g.SourceWidth == 0 || g.SourceHeight == 0;
    for (int64_t y = 0; y < dh; ++y) {
        for (int64_t x = 0; x < destStride; ++x) {
            const uint32_t p = want[size_t(y) * size_t(destStride) + size_t(x)];
            const bool inside = !empty && x >= x0 && x < x1 && y >= y0 && y < y1;
            Require(inside ? p >> 24 == 0 : p == Untouched);
        }
    }
    for (const Isa isa : {Isa::Sse2, Isa::Avx2}) {
        if (IsaAvailable(isa)) {
            Require(run(isa) == want);
        }
    }

    std::vector<uint32_t> nearest(destSize, Untouched);
    StretchNearest(from, {nearest.empty() ? nullptr : nearest.data(), dw, dh, destStride}, g);
    return 0;
}
