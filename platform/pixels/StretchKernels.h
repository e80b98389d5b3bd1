// SPDX-License-Identifier: MIT
// The inner loops of the averaging stretch, one set per instruction set. Every set computes the
// same integers, so every instruction set gives the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx::pixels::detail {

// The weights of one destination pixel along one axis sum to at most 1 << WeightBits (less where
// part of it lies outside the source, which then reads as black). 14 bits keep a weight in a
// signed 16-bit lane, as the multiply-add instructions want.
constexpr int WeightBits = 14;
constexpr int32_t FullWeight = 1 << WeightBits;
// Between the passes a channel is kept as value * 128: at most 32640, still a signed 16-bit lane.
constexpr int MiddleShift = 7;
constexpr int FinalShift = 2 * WeightBits - MiddleShift;

// Two weights of neighbouring taps in one 32-bit word, the first in the low half.
constexpr uint32_t WeightPair(int32_t first, int32_t second) {
    return uint32_t(first & 0xFFFF) | uint32_t(second) << 16;
}

// The middle row between the passes keeps neighbouring pixels in pairs, channel by channel:
// pixels 2m and 2m+1 are the 8 int16 at 8m: B(2m) B(2m+1) G G R R X X. So the horizontal pass
// finds two taps ready for one multiply-add wherever they start, without shuffling.
inline int MiddleIndex(int x, int channel) {
    return 8 * (x / 2) + 2 * channel + x % 2;
}

// Rows of at most this many taps take the 16-bit vertical pass: each tap rounded down on its
// own (pmulhuw), plus half a unit per two taps for the average loss. That stays within 8/128 of
// a channel value and below 32767, where the 32-bit pass is exact to the end.
constexpr int ShortRowTaps = 16;
inline int16_t ShortRowBias(int taps) {
    return int16_t(taps / 2);
}

struct Kernels {
    // Vertical pass over `width` pixels: for every pixel and channel (B, G, R, X),
    // (sum over the pairs p of wA * rows[2p][x] + wB * rows[2p+1][x] + 64) >> 7 into the middle
    // row, where weightPairs[p] holds wA and wB.
    void (*Vertical)(const uint32_t* const* rows, const uint32_t* weightPairs, int pairs, int width,
                     int16_t* out);
    // The same for at most ShortRowTaps rows, one weight each (doubled, in both halves of the
    // word): ShortRowBias(taps) + the sum over k of (rows[k][x] * weight) >> 7.
    void (*VerticalShort)(const uint32_t* const* rows, const uint32_t* weights, int taps, int width,
                          int16_t* out);
    // Horizontal pass into `count` destination pixels: pixel d is the sum over k < taps (even) of
    // weight k of d times middle pixel 2 * start[d] + k, shifted down by FinalShift and packed
    // 0x00RRGGBB. Each pair of weights is stored four times over (one 128-bit lane, ready for
    // the multiply-add); those of d start at weights[d * taps * 2].
    void (*Horizontal)(const int16_t* in, const int32_t* start, const uint32_t* weights, int taps,
                       int count, uint32_t* out);
};

const Kernels& ScalarKernels();
// Null where this build has no such kernels (not an x86 compiler).
const Kernels* Sse2Kernels();
const Kernels* Avx2Kernels();

// The scalar loops over part of a row, for the tails the wide kernels leave.
void VerticalScalar(const uint32_t* const* rows, const uint32_t* weightPairs, int pairs, int from,
                    int to, int16_t* out);
void VerticalShortScalar(const uint32_t* const* rows, const uint32_t* weights, int taps, int from,
                         int to, int16_t* out);
void HorizontalScalar(const int16_t* in, const int32_t* start, const uint32_t* weights, int taps,
                      int count, uint32_t* out);

} // namespace vx::pixels::detail
