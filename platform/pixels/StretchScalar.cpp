// SPDX-License-Identifier: MIT
// The reference loops: plain C++, what every wider kernel must match bit for bit.
#include "platform/pixels/StretchKernels.h"

namespace vx::pixels::detail {

// Each pixel x in [from, to) sums, per channel, weight A times row 2p plus weight B times row 2p+1
// over all pairs in int32, then adds 64 and shifts down by 7. Example: weights 8192 and 8192 over
// values 100 and 200 give 2457600, and (2457600 + 64) >> 7 = 19200 = 150 * 128.
void VerticalScalar(const uint32_t* const* rows, const uint32_t* weightPairs, int pairs, int from,
                    int to, int16_t* out) {
    for (int x = from; x < to; ++x) {
        int32_t acc[4] = {0, 0, 0, 0};
        for (int p = 0; p < pairs; ++p) {
            const int32_t wa = int16_t(weightPairs[p] & 0xFFFF);
            const int32_t wb = int16_t(weightPairs[p] >> 16);
            const uint32_t a = rows[std::ptrdiff_t{2} * p][x];
            const uint32_t b = rows[2 * p + 1][x];
            for (int c = 0; c < 4; ++c) {
                // Channel c is byte c of the pixel: B, G, R, then X.
                acc[c] += wa * int32_t(a >> (8 * c) & 0xFF) + wb * int32_t(b >> (8 * c) & 0xFF);
            }
        }
        for (int c = 0; c < 4; ++c) {
            out[MiddleIndex(x, c)] = int16_t((acc[c] + (1 << (MiddleShift - 1))) >> MiddleShift);
        }
    }
}

// Each tap is truncated on its own, and the accumulator starts at taps / 2 to offset those losses.
// Example: weight 8192, stored doubled as 16384, over value 200 gives (51200 * 16384) >> 16 =
// 12800 = 100 * 128.
void VerticalShortScalar(const uint32_t* const* rows, const uint32_t* weights, int taps, int from,
                         int to, int16_t* out) {
    for (int x = from; x < to; ++x) {
        int32_t acc[4] = {ShortRowBias(taps), ShortRowBias(taps), ShortRowBias(taps),
                          ShortRowBias(taps)};
        for (int k = 0; k < taps; ++k) {
            const uint32_t twice = weights[k] & 0xFFFF;
            const uint32_t p = rows[k][x];
            for (int c = 0; c < 4; ++c) {
                // What pmulhuw gives for (value << 8) * twice.
                acc[c] += int32_t(((p >> (8 * c) & 0xFF) << 8) * twice >> 16);
            }
        }
        for (int c = 0; c < 4; ++c) {
            // No final shift: the sum is already in value * 128 units.
            out[MiddleIndex(x, c)] = int16_t(acc[c]);
        }
    }
}

// start[d] counts pixel pairs, so 8 * start[d] int16 is pixel 2 * start[d]. Pair k / 2 of the
// weights sits at word 4 * (k / 2) because each pair is stored four times. Only B, G and R are
// summed, so the top byte stays 0.
void HorizontalScalar(const int16_t* in, const int32_t* start, const uint32_t* weights, int taps,
                      int count, uint32_t* out) {
    for (int d = 0; d < count; ++d) {
        const int16_t* p = in + std::ptrdiff_t{8} * start[d];
        const uint32_t* w = weights + std::size_t(d) * std::size_t(taps) * 2;
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
            // Half of 1 << FinalShift (21), so the shift rounds to nearest.
            int32_t acc = 1 << (FinalShift - 1);
            for (int k = 0; k < taps; ++k) {
                const uint32_t pair = w[std::ptrdiff_t{4} * (k / 2)];
                const int32_t weight = int16_t(k % 2 == 0 ? pair & 0xFFFF : pair >> 16);
                acc += weight * int32_t(p[MiddleIndex(k, c)]);
            }
            int32_t v = acc >> FinalShift;
            // Clamped to 0..255, as the SSE2 packs saturate.
            v = v < 0 ? 0 : v > 255 ? 255 : v;
            pixel |= uint32_t(v) << (8 * c);
        }
        out[d] = pixel;
    }
}

namespace {

void Vertical(const uint32_t* const* rows, const uint32_t* weightPairs, int pairs, int width,
              int16_t* out) {
    VerticalScalar(rows, weightPairs, pairs, 0, width, out);
}

void VerticalShort(const uint32_t* const* rows, const uint32_t* weights, int taps, int width,
                   int16_t* out) {
    VerticalShortScalar(rows, weights, taps, 0, width, out);
}

} // namespace

// Built once on first call.
const Kernels& ScalarKernels() {
    static const Kernels kernels{Vertical, VerticalShort, HorizontalScalar};
    return kernels;
}

} // namespace vx::pixels::detail
