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

// The vertical pass reads several rows side by side; asking for each a little ahead keeps the
// memory busy. Addresses past the row are only a hint (prefetches never fault).
inline void Prefetch(const uint32_t* p) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + 1024));
}

VX_AVX2 void Vertical(const uint32_t* const* rows, const uint32_t* weightPairs, int pairs,
                      int width, int16_t* out) {
    const __m256i round = _mm256_set1_epi32(1 << (MiddleShift - 1));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // Within each 128-bit lane: acc0 pixel 0 (4), acc1 pixel 1 (5), acc2 2 (6), acc3 3 (7).
        __m256i acc0 = round, acc1 = round, acc2 = round, acc3 = round;
        for (int p = 0; p < pairs; ++p) {
            const __m256i a = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(rows[std::ptrdiff_t{2} * p] + x));
            const __m256i b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p + 1] + x));
            const __m256i weights = _mm256_set1_epi32(int(weightPairs[p]));
            // Interleaving the rows' bytes first makes the widened pairs the multiply-add wants.
            const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
            acc0 =
                _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), weights));
            acc1 =
                _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), weights));
            acc2 =
                _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), weights));
            acc3 =
                _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), weights));
        }
        acc0 = _mm256_srai_epi32(acc0, MiddleShift);
        acc1 = _mm256_srai_epi32(acc1, MiddleShift);
        acc2 = _mm256_srai_epi32(acc2, MiddleShift);
        acc3 = _mm256_srai_epi32(acc3, MiddleShift);
        // Pixels in pairs, channel by channel. Lanes: p02 = (pair 0 | pair 2), p13 = (1 | 3).
        const __m256i p02 = _mm256_packs_epi32(_mm256_unpacklo_epi32(acc0, acc1),
                                               _mm256_unpackhi_epi32(acc0, acc1));
        const __m256i p13 = _mm256_packs_epi32(_mm256_unpacklo_epi32(acc2, acc3),
                                               _mm256_unpackhi_epi32(acc2, acc3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::ptrdiff_t{4} * x),
                            _mm256_permute2x128_si256(p02, p13, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::ptrdiff_t{4} * x + 16),
                            _mm256_permute2x128_si256(p02, p13, 0x31));
    }
    VerticalScalar(rows, weightPairs, pairs, x, width, out);
}

VX_AVX2_INLINE __m256i Load(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

VX_AVX2 void VerticalShort(const uint32_t* const* rows, const uint32_t* weights, int taps,
                           int width, int16_t* out) {
    const __m256i bias = _mm256_set1_epi16(ShortRowBias(taps));
    const __m256i high = _mm256_set1_epi16(int16_t(0xFF00));
    // Within each lane, B R B R ... (or G X ...) of four pixels into B B R R B B R R.
    const __m256i toPairs = _mm256_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15,
                                             0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // Each 16-bit lane holds one channel value << 8, taken by a shift or a mask instead of
        // a shuffle: br = B R of pixels 0-3 | 4-7, gx = G X of the same.
        __m256i br = bias, gx = bias;
        for (int k = 0; k < taps; ++k) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
            Prefetch(rows[k] + x);
            const __m256i w = _mm256_set1_epi32(int(weights[k]));
            br = _mm256_add_epi16(br, _mm256_mulhi_epu16(_mm256_slli_epi16(a, 8), w));
            gx = _mm256_add_epi16(gx, _mm256_mulhi_epu16(_mm256_and_si256(a, high), w));
        }
        br = _mm256_shuffle_epi8(br, toPairs);             // B0 B1 R0 R1 B2 B3 R2 R3 | pixels 4-7
        gx = _mm256_shuffle_epi8(gx, toPairs);             // G0 G1 X0 X1 G2 G3 X2 X3 | pixels 4-7
        const __m256i p02 = _mm256_unpacklo_epi32(br, gx); // pairs 0 | 2
        const __m256i p13 = _mm256_unpackhi_epi32(br, gx); // pairs 1 | 3
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::ptrdiff_t{4} * x),
                            _mm256_permute2x128_si256(p02, p13, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::ptrdiff_t{4} * x + 16),
                            _mm256_permute2x128_si256(p02, p13, 0x31));
    }
    VerticalShortScalar(rows, weights, taps, x, width, out);
}

// Two destination pixels of two taps each (a pair of the middle row), one per lane: B, G, R, X
// as int32. Their weights lie side by side.
VX_AVX2_INLINE __m256i TwoTaps(const int16_t* first, const int16_t* second,
                               const uint32_t* weights) {
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
    return _mm256_madd_epi16(v, Load(weights));
}

// One destination pixel of `taps` (at least 4) taps, two pairs at a time, its sum still split
// across the two lanes. Fixed = taps when the caller knows it, so the loop unrolls.
template <int Fixed>
VX_AVX2_INLINE __m256i WideTaps(const int16_t* in, const uint32_t* weights, int taps) {
    if (Fixed != 0) {
        taps = Fixed;
    }
    __m256i acc = _mm256_madd_epi16(Load(in), Load(weights));
    int k = 4;
    for (; k + 4 <= taps; k += 4) {
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(Load(in + std::ptrdiff_t{4} * k),
                                                      Load(weights + std::ptrdiff_t{2} * k)));
    }
    if (k < taps) {
        const __m128i last = _mm_madd_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + std::ptrdiff_t{4} * k)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + std::ptrdiff_t{2} * k)));
        acc = _mm256_add_epi32(acc, _mm256_zextsi128_si256(last));
    }
    return acc;
}

// The sums of two destination pixels, split across lanes, folded into one lane each.
VX_AVX2_INLINE __m256i Fold(__m256i first, __m256i second) {
    return _mm256_add_epi32(_mm256_permute2x128_si256(first, second, 0x20),
                            _mm256_permute2x128_si256(first, second, 0x31));
}

// Eight destination pixels from their sums (two per vector, one per lane), packed in order.
VX_AVX2_INLINE __m256i Pack8(__m256i s01, __m256i s23, __m256i s45, __m256i s67) {
    const __m256i round = _mm256_set1_epi32(1 << (FinalShift - 1));
    s01 = _mm256_srai_epi32(_mm256_add_epi32(s01, round), FinalShift);
    s23 = _mm256_srai_epi32(_mm256_add_epi32(s23, round), FinalShift);
    s45 = _mm256_srai_epi32(_mm256_add_epi32(s45, round), FinalShift);
    s67 = _mm256_srai_epi32(_mm256_add_epi32(s67, round), FinalShift);
    // Lanes after packing: (0, 2, 4, 6 | 1, 3, 5, 7); the permutation restores the order.
    const __m256i packed =
        _mm256_packus_epi16(_mm256_packs_epi32(s01, s23), _mm256_packs_epi32(s45, s67));
    return _mm256_and_si256(
        _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)),
        _mm256_set1_epi32(0xFFFFFF));
}

template <int Fixed>
VX_AVX2_INLINE int ManyTaps(const int16_t* in, const int32_t* start, const uint32_t* weights,
                            int taps, int count, uint32_t* out) {
    const std::size_t step = std::size_t(taps) * 2;
    int d = 0;
    for (; d + 8 <= count; d += 8) {
        __m256i s[4];
        for (int i = 0; i < 4; ++i) {
            const int e = d + 2 * i;
            const uint32_t* w = weights + std::size_t(e) * step;
            s[i] = Fold(WideTaps<Fixed>(in + std::ptrdiff_t{8} * start[e], w, taps),
                        WideTaps<Fixed>(in + std::ptrdiff_t{8} * start[e + 1], w + step, taps));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + d), Pack8(s[0], s[1], s[2], s[3]));
    }
    return d;
}

VX_AVX2 void Horizontal(const int16_t* in, const int32_t* start, const uint32_t* weights, int taps,
                        int count, uint32_t* out) {
    const std::size_t step = std::size_t(taps) * 2; // weight words per destination pixel
    int d = 0;
    if (taps == 2) {
        for (; d + 8 <= count; d += 8) {
            const uint32_t* w = weights + std::size_t(d) * 4;
            const __m256i s01 = TwoTaps(in + std::ptrdiff_t{8} * start[d],
                                        in + std::ptrdiff_t{8} * start[d + 1], w);
            const __m256i s23 = TwoTaps(in + std::ptrdiff_t{8} * start[d + 2],
                                        in + std::ptrdiff_t{8} * start[d + 3], w + 8);
            const __m256i s45 = TwoTaps(in + std::ptrdiff_t{8} * start[d + 4],
                                        in + std::ptrdiff_t{8} * start[d + 5], w + 16);
            const __m256i s67 = TwoTaps(in + std::ptrdiff_t{8} * start[d + 6],
                                        in + std::ptrdiff_t{8} * start[d + 7], w + 24);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + d), Pack8(s01, s23, s45, s67));
        }
    } else if (taps == 4) {
        d = ManyTaps<4>(in, start, weights, taps, count, out);
    } else {
        d = ManyTaps<0>(in, start, weights, taps, count, out);
    }
    HorizontalScalar(in, start + d, weights + std::size_t(d) * step, taps, count - d, out + d);
}

} // namespace

const Kernels* Avx2Kernels() {
    static const Kernels kernels{Vertical, VerticalShort, Horizontal};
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
