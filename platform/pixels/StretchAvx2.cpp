// SPDX-License-Identifier: MIT
// AVX2 kernels: the SSE2 ones twice as wide. Compiled for AVX2 per function and only called
// after the CPU said it has AVX2.
#include "platform/pixels/StretchKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define VX_AVX2 __attribute__((target("avx2")))
#define VX_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace vx::pixels::detail {
namespace {

VX_AVX2 void Vertical(const uint32_t* const* rows, const uint32_t* weightPairs, int pairs,
                      int width, int16_t* out) {
    const __m256i round = _mm256_set1_epi32(1 << (MiddleShift - 1));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // Within each 128-bit lane: acc0 pixel 0 (4), acc1 pixel 1 (5), acc2 2 (6), acc3 3 (7).
        __m256i acc0 = round, acc1 = round, acc2 = round, acc3 = round;
        for (int p = 0; p < pairs; ++p) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p] + x));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p + 1] + x));
            const __m256i weights = _mm256_set1_epi32(int(weightPairs[p]));
            const __m256i alo = _mm256_unpacklo_epi8(a, zero), ahi = _mm256_unpackhi_epi8(a, zero);
            const __m256i blo = _mm256_unpacklo_epi8(b, zero), bhi = _mm256_unpackhi_epi8(b, zero);
            acc0 =
                _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi16(alo, blo), weights));
            acc1 =
                _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi16(alo, blo), weights));
            acc2 =
                _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi16(ahi, bhi), weights));
            acc3 =
                _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi16(ahi, bhi), weights));
        }
        // Lanes: p01 = (0, 1 | 4, 5), p23 = (2, 3 | 6, 7).
        const __m256i p01 = _mm256_packs_epi32(_mm256_srai_epi32(acc0, MiddleShift),
                                               _mm256_srai_epi32(acc1, MiddleShift));
        const __m256i p23 = _mm256_packs_epi32(_mm256_srai_epi32(acc2, MiddleShift),
                                               _mm256_srai_epi32(acc3, MiddleShift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
                            _mm256_permute2x128_si256(p01, p23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 16),
                            _mm256_permute2x128_si256(p01, p23, 0x31));
    }
    VerticalScalar(rows, weightPairs, pairs, x, width, out);
}

// Two destination pixels of two taps each, one per lane: B, G, R, X as int32.
VX_AVX2_INLINE __m256i TwoTaps(const int16_t* first, const int16_t* second, __m256i weights) {
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
    const __m256i pairs = _mm256_unpacklo_epi16(v, _mm256_srli_si256(v, 8));
    return _mm256_madd_epi16(pairs, weights);
}

// One destination pixel of `taps` taps: four at a time across both lanes, then the lanes added.
VX_AVX2_INLINE __m128i Taps(const int16_t* in, const uint32_t* weightPairs, int taps) {
    __m256i acc = _mm256_setzero_si256();
    const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    int k = 0;
    for (; k + 4 <= taps; k += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * k));
        const __m256i pairs = _mm256_unpacklo_epi16(v, _mm256_srli_si256(v, 8));
        const __m256i w =
            _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(_mm_loadl_epi64(
                                            reinterpret_cast<const __m128i*>(weightPairs + k / 2))),
                                        spread);
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(pairs, w));
    }
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    if (k < taps) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * k));
        const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(pairs, _mm_set1_epi32(int(weightPairs[k / 2]))));
    }
    return sum;
}

VX_AVX2_INLINE __m128i Pack4(__m128i s0, __m128i s1, __m128i s2, __m128i s3) {
    const __m128i round = _mm_set1_epi32(1 << (FinalShift - 1));
    s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), FinalShift);
    s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), FinalShift);
    s2 = _mm_srai_epi32(_mm_add_epi32(s2, round), FinalShift);
    s3 = _mm_srai_epi32(_mm_add_epi32(s3, round), FinalShift);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
    return _mm_and_si128(packed, _mm_set1_epi32(0xFFFFFF));
}

VX_AVX2 void Horizontal(const int16_t* in, const int32_t* start, const uint32_t* weightPairs,
                        int taps, int count, uint32_t* out) {
    int d = 0;
    if (taps == 2) {
        const __m256i round = _mm256_set1_epi32(1 << (FinalShift - 1));
        const __m256i mask = _mm256_set1_epi32(0xFFFFFF);
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        for (; d + 8 <= count; d += 8) {
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weightPairs + d));
            const __m256i w01 =
                _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
            const __m256i w23 =
                _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
            const __m256i w45 =
                _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5));
            const __m256i w67 =
                _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7));
            __m256i s01 = TwoTaps(in + 4 * start[d], in + 4 * start[d + 1], w01);
            __m256i s23 = TwoTaps(in + 4 * start[d + 2], in + 4 * start[d + 3], w23);
            __m256i s45 = TwoTaps(in + 4 * start[d + 4], in + 4 * start[d + 5], w45);
            __m256i s67 = TwoTaps(in + 4 * start[d + 6], in + 4 * start[d + 7], w67);
            s01 = _mm256_srai_epi32(_mm256_add_epi32(s01, round), FinalShift);
            s23 = _mm256_srai_epi32(_mm256_add_epi32(s23, round), FinalShift);
            s45 = _mm256_srai_epi32(_mm256_add_epi32(s45, round), FinalShift);
            s67 = _mm256_srai_epi32(_mm256_add_epi32(s67, round), FinalShift);
            // Lanes after packing: (0, 2, 4, 6 | 1, 3, 5, 7); the permutation restores the order.
            const __m256i packed =
                _mm256_packus_epi16(_mm256_packs_epi32(s01, s23), _mm256_packs_epi32(s45, s67));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + d),
                                _mm256_and_si256(_mm256_permutevar8x32_epi32(packed, order), mask));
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

const Kernels* Avx2Kernels() {
    static const Kernels kernels{Vertical, Horizontal};
    return &kernels;
}

} // namespace vx::pixels::detail

#else

namespace vx::pixels::detail {
const Kernels* Avx2Kernels() {
    return nullptr;
}
} // namespace vx::pixels::detail

#endif
