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

// Two pixels' worth of B, G, R, X (int32) from rows a and b: wA * a + wB * b per channel.
VX_SSE2_INLINE void VerticalPair(__m128i a, __m128i b, __m128i weights, __m128i& acc0,
                                 __m128i& acc1, __m128i& acc2, __m128i& acc3) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alo = _mm_unpacklo_epi8(a, zero), ahi = _mm_unpackhi_epi8(a, zero);
    const __m128i blo = _mm_unpacklo_epi8(b, zero), bhi = _mm_unpackhi_epi8(b, zero);
    acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi16(alo, blo), weights));
    acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi16(alo, blo), weights));
    acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi16(ahi, bhi), weights));
    acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi16(ahi, bhi), weights));
}

VX_SSE2 void Vertical(const uint32_t* const* rows, const uint32_t* weightPairs, int pairs,
                      int width, int16_t* out) {
    const __m128i round = _mm_set1_epi32(1 << (MiddleShift - 1));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i acc0 = round, acc1 = round, acc2 = round, acc3 = round;
        for (int p = 0; p < pairs; ++p) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p] + x));
            const __m128i b =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p + 1] + x));
            VerticalPair(a, b, _mm_set1_epi32(int(weightPairs[p])), acc0, acc1, acc2, acc3);
        }
        const __m128i lo =
            _mm_packs_epi32(_mm_srai_epi32(acc0, MiddleShift), _mm_srai_epi32(acc1, MiddleShift));
        const __m128i hi =
            _mm_packs_epi32(_mm_srai_epi32(acc2, MiddleShift), _mm_srai_epi32(acc3, MiddleShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x + 8), hi);
    }
    VerticalScalar(rows, weightPairs, pairs, x, width, out);
}

// The sums of one destination pixel, B, G, R, X as int32, over `taps` middle pixels.
VX_SSE2_INLINE __m128i Taps(const int16_t* in, const uint32_t* weightPairs, int taps) {
    __m128i acc = _mm_setzero_si128();
    for (int k = 0; k < taps; k += 2) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * k));
        const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, _mm_set1_epi32(int(weightPairs[k / 2]))));
    }
    return acc;
}

VX_SSE2_INLINE __m128i TwoTaps(const int16_t* in, uint32_t weightPair) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    return _mm_madd_epi16(pairs, _mm_set1_epi32(int(weightPair)));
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

VX_SSE2 void Horizontal(const int16_t* in, const int32_t* start, const uint32_t* weightPairs,
                        int taps, int count, uint32_t* out) {
    int d = 0;
    if (taps == 2) {
        for (; d + 4 <= count; d += 4) {
            const __m128i s0 = TwoTaps(in + 4 * start[d], weightPairs[d]);
            const __m128i s1 = TwoTaps(in + 4 * start[d + 1], weightPairs[d + 1]);
            const __m128i s2 = TwoTaps(in + 4 * start[d + 2], weightPairs[d + 2]);
            const __m128i s3 = TwoTaps(in + 4 * start[d + 3], weightPairs[d + 3]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + d), Pack4(s0, s1, s2, s3));
        }
    } else {
        const std::size_t step = std::size_t(taps / 2);
        for (; d + 4 <= count; d += 4) {
            const uint32_t* w = weightPairs + std::size_t(d) * step;
            const __m128i s0 = Taps(in + 4 * start[d], w, taps);
            const __m128i s1 = Taps(in + 4 * start[d + 1], w + step, taps);
            const __m128i s2 = Taps(in + 4 * start[d + 2], w + 2 * step, taps);
            const __m128i s3 = Taps(in + 4 * start[d + 3], w + 3 * step, taps);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + d), Pack4(s0, s1, s2, s3));
        }
    }
    HorizontalScalar(in, start + d, weightPairs + std::size_t(d) * std::size_t(taps / 2), taps, count - d,
                     out + d);
}

} // namespace

const Kernels* Sse2Kernels() {
    static const Kernels kernels{Vertical, Horizontal};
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
