// SPDX-License-Identifier: MIT
// SSE2 kernels. Compiled for SSE2 per function, so a 32-bit build whose baseline lacks it still
// runs: these are only called after the CPU said it has SSE2.
#include "platform/pixels/StretchKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>

#define VX_SSE2 __attribute__((target("sse2")))
#define VX_SSE2_INLINE __attribute__((target("sse2"), always_inline)) inline

namespace vx::pixels::detail {
namespace {

// The vertical pass reads several rows side by side; asking for each a little ahead keeps the
// memory busy. Addresses past the row are only a hint (prefetches never fault).
inline void Prefetch(const uint32_t* p) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + 1024));
}

// Four pixels of rows a and b: wA * a + wB * b per channel (int32), pixel i into acc i. The bytes
// of the two rows are interleaved first, so widening them gives the multiply-add's pairs at once.
VX_SSE2_INLINE void VerticalPair(__m128i a, __m128i b, __m128i weights, __m128i& acc0,
                                 __m128i& acc1, __m128i& acc2, __m128i& acc3) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
    acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), weights));
    acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), weights));
    acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), weights));
    acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), weights));
}

VX_SSE2 void Vertical(const uint32_t* const* rows, const uint32_t* weightPairs, int pairs,
                      int width, int16_t* out) {
    const __m128i round = _mm_set1_epi32(1 << (MiddleShift - 1));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i acc0 = round, acc1 = round, acc2 = round, acc3 = round;
        for (int p = 0; p < pairs; ++p) {
            const __m128i a =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[std::ptrdiff_t{2} * p] + x));
            const __m128i b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p + 1] + x));
            VerticalPair(a, b, _mm_set1_epi32(int(weightPairs[p])), acc0, acc1, acc2, acc3);
        }
        acc0 = _mm_srai_epi32(acc0, MiddleShift);
        acc1 = _mm_srai_epi32(acc1, MiddleShift);
        acc2 = _mm_srai_epi32(acc2, MiddleShift);
        acc3 = _mm_srai_epi32(acc3, MiddleShift);
        // Pixels in pairs, channel by channel.
        const __m128i pair0 =
            _mm_packs_epi32(_mm_unpacklo_epi32(acc0, acc1), _mm_unpackhi_epi32(acc0, acc1));
        const __m128i pair1 =
            _mm_packs_epi32(_mm_unpacklo_epi32(acc2, acc3), _mm_unpackhi_epi32(acc2, acc3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::ptrdiff_t{4} * x), pair0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::ptrdiff_t{4} * x + 8), pair1);
    }
    VerticalScalar(rows, weightPairs, pairs, x, width, out);
}

VX_SSE2 void VerticalShort(const uint32_t* const* rows, const uint32_t* weights, int taps,
                           int width, int16_t* out) {
    const __m128i bias = _mm_set1_epi16(ShortRowBias(taps));
    const __m128i high = _mm_set1_epi16(int16_t(0xFF00));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        // Each 16-bit lane holds one channel value << 8, taken by a shift or a mask instead of
        // a shuffle: br = B R of pixels 0-3, gx = G X of the same.
        __m128i br = bias, gx = bias;
        for (int k = 0; k < taps; ++k) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
            Prefetch(rows[k] + x);
            const __m128i w = _mm_set1_epi32(int(weights[k]));
            br = _mm_add_epi16(br, _mm_mulhi_epu16(_mm_slli_epi16(a, 8), w));
            gx = _mm_add_epi16(gx, _mm_mulhi_epu16(_mm_and_si128(a, high), w));
        }
        // B0 R0 B1 R1 B2 R2 B3 R3 into B0 B1 R0 R1 B2 B3 R2 R3, and the same for G X.
        br = _mm_shufflehi_epi16(_mm_shufflelo_epi16(br, 0xD8), 0xD8);
        gx = _mm_shufflehi_epi16(_mm_shufflelo_epi16(gx, 0xD8), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::ptrdiff_t{4} * x),
                         _mm_unpacklo_epi32(br, gx));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::ptrdiff_t{4} * x + 8),
                         _mm_unpackhi_epi32(br, gx));
    }
    VerticalShortScalar(rows, weights, taps, x, width, out);
}

VX_SSE2_INLINE __m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Two taps of one destination pixel, a pair of the middle row: B, G, R, X as int32.
VX_SSE2_INLINE __m128i TwoTaps(const int16_t* in, const uint32_t* weights) {
    return _mm_madd_epi16(Load(in), Load(weights));
}

VX_SSE2_INLINE __m128i Pack4(__m128i s0, __m128i s1, __m128i s2, __m128i s3) {
    const __m128i round = _mm_set1_epi32(1 << (FinalShift - 1));
    s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), FinalShift);
    s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), FinalShift);
    s2 = _mm_srai_epi32(_mm_add_epi32(s2, round), FinalShift);
    s3 = _mm_srai_epi32(_mm_add_epi32(s3, round), FinalShift);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
    return _mm_and_si128(packed, _mm_set1_epi32(0xFFFFFF));
}

// Fixed = taps when the caller knows it, so the loop unrolls.
template <int Fixed>
VX_SSE2_INLINE __m128i Taps(const int16_t* in, const uint32_t* weights, int taps) {
    if (Fixed != 0) {
        taps = Fixed;
    }
    __m128i acc = TwoTaps(in, weights);
    for (int k = 2; k < taps; k += 2) {
        acc = _mm_add_epi32(acc,
                            TwoTaps(in + std::ptrdiff_t{4} * k, weights + std::ptrdiff_t{2} * k));
    }
    return acc;
}

template <int Fixed>
VX_SSE2_INLINE int ManyTaps(const int16_t* in, const int32_t* start, const uint32_t* weights,
                            int taps, int count, uint32_t* out) {
    const std::size_t step = std::size_t(taps) * 2;
    int d = 0;
    for (; d + 4 <= count; d += 4) {
        const uint32_t* w = weights + std::size_t(d) * step;
        const __m128i s0 = Taps<Fixed>(in + std::ptrdiff_t{8} * start[d], w, taps);
        const __m128i s1 = Taps<Fixed>(in + std::ptrdiff_t{8} * start[d + 1], w + step, taps);
        const __m128i s2 =
            Taps<Fixed>(in + std::ptrdiff_t{8} * start[d + 2], w + std::ptrdiff_t{2} * step, taps);
        const __m128i s3 =
            Taps<Fixed>(in + std::ptrdiff_t{8} * start[d + 3], w + std::ptrdiff_t{3} * step, taps);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + d), Pack4(s0, s1, s2, s3));
    }
    return d;
}

VX_SSE2 void Horizontal(const int16_t* in, const int32_t* start, const uint32_t* weights, int taps,
                        int count, uint32_t* out) {
    const std::size_t step = std::size_t(taps) * 2; // weight words per destination pixel
    int d = 0;
    if (taps == 2) {
        d = ManyTaps<2>(in, start, weights, taps, count, out);
    } else if (taps == 4) {
        d = ManyTaps<4>(in, start, weights, taps, count, out);
    } else {
        d = ManyTaps<0>(in, start, weights, taps, count, out);
    }
    HorizontalScalar(in, start + d, weights + std::size_t(d) * step, taps, count - d, out + d);
}

} // namespace

const Kernels* Sse2Kernels() {
    static const Kernels kernels{Vertical, VerticalShort, Horizontal};
    return &kernels;
}

} // namespace vx::pixels::detail

#else

namespace vx::pixels::detail {
const Kernels* Sse2Kernels() {
    return nullptr;
}
} // namespace vx::pixels::detail

#endif
