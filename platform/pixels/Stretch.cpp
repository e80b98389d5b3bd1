// SPDX-License-Identifier: MIT
// The averaging stretch: per-axis tables of source taps and fixed-point weights, a vertical pass
// into one row of 16-bit channels, then a horizontal pass into the destination row.
#include "platform/pixels/Stretch.h"

#include "platform/pixels/StretchKernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx::pixels {

using namespace detail;

namespace {

// One axis of a stretch, normalised to positive extents. 64 bits: a negative extent of
// INT32_MIN moves the start by 2^31.
struct Axis {
    int64_t DestStart;
    int64_t DestExtent; // > 0
    int64_t SourceStart;
    int64_t SourceExtent; // > 0
    bool Mirror;
};

Axis Normalise(int32_t destPos, int32_t destExtent, int32_t sourcePos, int32_t sourceExtent) {
    Axis a{destPos, destExtent, sourcePos, sourceExtent, (destExtent < 0) != (sourceExtent < 0)};
    if (a.DestExtent < 0) {
        a.DestStart += a.DestExtent;
        a.DestExtent = -a.DestExtent;
    }
    if (a.SourceExtent < 0) {
        a.SourceStart += a.SourceExtent;
        a.SourceExtent = -a.SourceExtent;
    }
    return a;
}

bool Empty(const StretchGeometry& g) {
    return g.DestWidth == 0 || g.DestHeight == 0 || g.SourceWidth == 0 || g.SourceHeight == 0;
}

// A view whose rows can be addressed; anything else counts as having no pixels.
template <typename View> bool Usable(const View& v) {
    return v.Pixels != nullptr && v.Width > 0 && v.Height > 0 &&
           (v.Stride >= v.Width || -v.Stride >= v.Width);
}

// The destination pixels of one axis that lie in the destination image, and for each of those
// that also has source pixels under it, which ones and how much of each.
struct AxisTaps {
    int32_t First = 0; // first destination pixel in the image
    int32_t Count = 0; // destination pixels in the image
    // Those with source pixels under them, relative to First; the rest read as black.
    int32_t ActiveBegin = 0;
    int32_t ActiveEnd = 0;
    // The source pixels any of them reads: [SourceLo, SourceHi).
    int32_t SourceLo = 0;
    int32_t SourceHi = 0;
    int32_t MaxTaps = 0;
    // Per active pixel: the first source pixel, the number of taps, where its weights start.
    std::vector<int32_t> Start;
    std::vector<int32_t> Taps;
    std::vector<uint32_t> Offset;
    std::vector<int16_t> Weights;
};

// Destination pixel i (of the whole extent, after mirroring) covers the source interval
// [i*S/D, (i+1)*S/D). Measured in units of 1/D of a source pixel, that is [i*S, (i+1)*S), and
// source pixel j is [j*D, (j+1)*D). The weight of j is the rounded share of the interval up to
// its right edge minus that up to its left edge, so the weights of a pixel sum to exactly
// FullWeight and the rounding errors do not add up along the taps. Taps outside the source
// image are left out: they read as black. All products stay below 2^63 (i, j, S, D <= 2^31).
AxisTaps BuildAxis(const Axis& a, int32_t destLimit, int32_t sourceLimit) {
    AxisTaps t;
    const int64_t first = std::max<int64_t>(a.DestStart, 0);
    const int64_t last = std::min<int64_t>(a.DestStart + a.DestExtent, destLimit);
    if (first >= last) {
        return t;
    }
    t.First = int32_t(first);
    t.Count = int32_t(last - first);
    const int64_t S = a.SourceExtent;
    const int64_t D = a.DestExtent;
    auto interval = [&](int64_t d, int64_t& i, int64_t& lo, int64_t& hi) {
        i = d - a.DestStart;
        if (a.Mirror) {
            i = D - 1 - i;
        }
        lo = std::max<int64_t>(i * S / D, -a.SourceStart);
        hi = std::min<int64_t>(((i + 1) * S + D - 1) / D, sourceLimit - a.SourceStart);
    };
    // The active pixels form one run: the intervals move monotonically along the axis.
    int64_t activeBegin = -1, activeEnd = -1;
    for (int64_t d = first; d < last; ++d) {
        int64_t i, lo, hi;
        interval(d, i, lo, hi);
        if (lo < hi) {
            if (activeBegin < 0) {
                activeBegin = d;
            }
            activeEnd = d + 1;
        }
    }
    if (activeBegin < 0) {
        return t;
    }
    t.ActiveBegin = int32_t(activeBegin - first);
    t.ActiveEnd = int32_t(activeEnd - first);
    const size_t active = size_t(activeEnd - activeBegin);
    t.Start.resize(active);
    t.Taps.resize(active);
    t.Offset.resize(active);
    int64_t sourceLo = INT64_MAX, sourceHi = INT64_MIN;
    auto share = [&](int64_t i, int64_t j) {
        const int64_t covered = std::clamp<int64_t>(j * D - i * S, 0, S);
        return (covered * (std::ptrdiff_t{2} * FullWeight) + S) / (2 * S);
    };
    for (int64_t d = activeBegin; d < activeEnd; ++d) {
        int64_t i, lo, hi;
        interval(d, i, lo, hi);
        const size_t k = size_t(d - activeBegin);
        t.Offset[k] = uint32_t(t.Weights.size());
        if (lo >= hi) { // not expected, but reads as black if it happens
            t.Start[k] = 0;
            t.Taps[k] = 0;
            continue;
        }
        t.Start[k] = int32_t(a.SourceStart + lo);
        t.Taps[k] = int32_t(hi - lo);
        t.MaxTaps = std::max(t.MaxTaps, t.Taps[k]);
        sourceLo = std::min(sourceLo, a.SourceStart + lo);
        sourceHi = std::max(sourceHi, a.SourceStart + hi);
        int64_t below = share(i, lo);
        for (int64_t j = lo; j < hi; ++j) {
            const int64_t upTo = share(i, j + 1);
            t.Weights.push_back(int16_t(upTo - below));
            below = upTo;
        }
    }
    if (sourceLo >= sourceHi) {
        t.ActiveBegin = t.ActiveEnd = 0;
        return t;
    }
    t.SourceLo = int32_t(sourceLo);
    t.SourceHi = int32_t(sourceHi);
    return t;
}

bool IsCopy(const AxisTaps& t, size_t k) {
    return t.Taps[k] == 1 && t.Weights[t.Offset[k]] == FullWeight;
}

} // namespace

struct AveragingStretch::Tables {
    StretchGeometry Geometry{};
    int32_t SourceWidth = -1, SourceHeight = -1, DestWidth = -1, DestHeight = -1;

    // Columns: every active destination column reads Taps middle pixels from pair ColumnStart
    // on, those it does not cover with weight 0. Each pair of weights is stored four times, as
    // the kernels load it.
    int32_t FirstX = 0, CountX = 0, ActiveX0 = 0, ActiveX1 = 0;
    int32_t SourceX0 = 0, MiddleWidth = 0, Taps = 0;
    std::vector<int32_t> ColumnStart;
    std::vector<uint32_t> ColumnWeights;
    // Set when every active column takes exactly one source pixel whole: then a row that also
    // takes one source row whole is a gather straight from the source.
    bool ColumnsCopy = false;
    std::vector<int32_t> ColumnSource; // absolute source column, for that case

    // Rows.
    struct Row {
        uint32_t FirstPair = 0;
        int32_t Pairs = 0;
        uint32_t FirstTap = 0;
        int32_t Taps = 0;
        int32_t CopyOf = -1;         // the one source row it takes whole, or -1
        bool SameAsPrevious = false; // same taps as the row above: copy that row
    };
    int32_t FirstY = 0, CountY = 0, ActiveY0 = 0, ActiveY1 = 0;
    std::vector<Row> Rows;
    std::vector<int32_t> PairRows; // two source rows per pair
    std::vector<uint32_t> PairWeights;
    int32_t MaxPairs = 0;
    // The same taps one by one, for rows of at most ShortRowTaps: the source row and twice the
    // weight, in both halves.
    std::vector<int32_t> TapRows;
    std::vector<uint32_t> TapWeights;

    // Work space kept with the tables.
    std::vector<int16_t> Middle;
    std::vector<const uint32_t*> RowPointers;

    void Build(const StretchGeometry& g, int32_t sw, int32_t sh, int32_t dw, int32_t dh);
};

void AveragingStretch::Tables::Build(const StretchGeometry& g, int32_t sw, int32_t sh, int32_t dw,
                                     int32_t dh) {
    *this = Tables{};
    Geometry = g;
    SourceWidth = sw;
    SourceHeight = sh;
    DestWidth = dw;
    DestHeight = dh;
    if (Empty(g)) {
        return;
    }
    const AxisTaps xs =
        BuildAxis(Normalise(g.DestX, g.DestWidth, g.SourceX, g.SourceWidth), dw, sw);
    const AxisTaps ys =
        BuildAxis(Normalise(g.DestY, g.DestHeight, g.SourceY, g.SourceHeight), dh, sh);
    FirstX = xs.First;
    CountX = xs.Count;
    FirstY = ys.First;
    CountY = ys.Count;
    if (CountX == 0 || CountY == 0) {
        return;
    }
    ActiveX0 = xs.ActiveBegin;
    ActiveX1 = xs.ActiveEnd;
    ActiveY0 = ys.ActiveBegin;
    ActiveY1 = ys.ActiveEnd;
    if (ActiveX0 == ActiveX1 || ActiveY0 == ActiveY1) {
        ActiveX0 = ActiveX1 = ActiveY0 = ActiveY1 = 0; // all black
        return;
    }

    const size_t columns = size_t(ActiveX1 - ActiveX0);
    SourceX0 = xs.SourceLo;
    MiddleWidth = xs.SourceHi - xs.SourceLo;
    // The middle row holds neighbouring pixels in pairs: a column's taps start at the pair that
    // holds its first source pixel, the one before it in that pair weighing 0.
    Taps = 2;
    for (size_t k = 0; k < columns; ++k) {
        if (xs.Taps[k] > 0) {
            Taps = std::max(Taps, ((xs.Start[k] - SourceX0) % 2 + xs.Taps[k] + 1) / 2 * 2);
        }
    }
    ColumnStart.resize(columns);
    ColumnWeights.assign(columns * size_t(Taps) * 2, 0);
    ColumnsCopy = true;
    ColumnSource.resize(columns);
    for (size_t k = 0; k < columns; ++k) {
        const int32_t first = xs.Taps[k] > 0 ? xs.Start[k] - SourceX0 : 0;
        ColumnStart[k] = first / 2;
        ColumnSource[k] = SourceX0 + first;
        ColumnsCopy = ColumnsCopy && IsCopy(xs, k);
        uint32_t* w = &ColumnWeights[k * size_t(Taps) * 2];
        for (int32_t j = 0; j < xs.Taps[k]; ++j) {
            const int32_t at = first % 2 + j;
            const uint32_t weight = uint32_t(uint16_t(xs.Weights[xs.Offset[k] + size_t(j)]));
            for (int copy = 0; copy < 4; ++copy) {
                w[4 * (at / 2) + copy] |= at % 2 == 0 ? weight : weight << 16;
            }
        }
    }

    const size_t rows = size_t(ActiveY1 - ActiveY0);
    Rows.resize(rows);
    for (size_t k = 0; k < rows; ++k) {
        Row& r = Rows[k];
        r.FirstPair = uint32_t(PairWeights.size());
        r.Pairs = (ys.Taps[k] + 1) / 2;
        MaxPairs = std::max(MaxPairs, r.Pairs);
        r.CopyOf = IsCopy(ys, k) ? ys.Start[k] : -1;
        r.FirstTap = uint32_t(TapRows.size());
        r.Taps = ys.Taps[k];
        if (r.Taps <= ShortRowTaps) {
            for (int32_t j = 0; j < r.Taps; ++j) {
                const uint32_t twice = uint32_t(2 * ys.Weights[ys.Offset[k] + size_t(j)]);
                TapRows.push_back(ys.Start[k] + j);
                TapWeights.push_back(twice | twice << 16);
            }
        }
        for (int32_t j = 0; j < ys.Taps[k]; j += 2) {
            const int32_t row = ys.Start[k] + j;
            const int32_t w0 = ys.Weights[ys.Offset[k] + size_t(j)];
            const bool second = j + 1 < ys.Taps[k];
            const int32_t w1 = second ? ys.Weights[ys.Offset[k] + size_t(j) + 1] : 0;
            PairRows.push_back(row);
            PairRows.push_back(second ? row + 1 : row);
            PairWeights.push_back(WeightPair(w0, w1));
        }
        if (k > 0) {
            const Row& above = Rows[k - 1];
            r.SameAsPrevious =
                above.Pairs == r.Pairs &&
                std::equal(PairWeights.begin() + above.FirstPair,
                           PairWeights.begin() + above.FirstPair + above.Pairs,
                           PairWeights.begin() + r.FirstPair) &&
                std::equal(PairRows.begin() + std::ptrdiff_t{2} * above.FirstPair,
                           PairRows.begin() + std::ptrdiff_t{2} * (above.FirstPair + above.Pairs),
                           PairRows.begin() + std::ptrdiff_t{2} * r.FirstPair);
        }
    }
    // The horizontal kernels read Taps middle pixels from a pair inside the row: the zeros past
    // its end (and the odd pixel out, if any) are never written and stay zero.
    Middle.assign((size_t(MiddleWidth) + 1 + size_t(Taps)) * 4, 0);
    RowPointers.resize(std::max<size_t>(size_t(MaxPairs) * 2, ShortRowTaps));
}

AveragingStretch::AveragingStretch() : FTables(std::make_unique<Tables>()), FIsa(BestIsa()) {}
AveragingStretch::~AveragingStretch() = default;

void AveragingStretch::UseIsa(Isa isa) {
    FIsa = IsaAvailable(isa) ? isa : BestIsa();
}

uint64_t AveragingStretch::TableBuilds() const {
    return FBuilds;
}

void AveragingStretch::Run(ConstImageView source, ImageView dest, const StretchGeometry& geometry) {
    if (Empty(geometry) || !Usable(dest)) {
        return;
    }
    if (!Usable(source)) { // no pixels: everything under the destination reads as black
        source = ConstImageView{};
    }
    Tables& t = *FTables;
    if (!(t.Geometry == geometry) || t.SourceWidth != source.Width ||
        t.SourceHeight != source.Height || t.DestWidth != dest.Width ||
        t.DestHeight != dest.Height) {
        t.Build(geometry, source.Width, source.Height, dest.Width, dest.Height);
        ++FBuilds;
    }
    if (t.CountX == 0 || t.CountY == 0) {
        return;
    }
    const Kernels* kernels = &ScalarKernels();
    if (FIsa == Isa::Avx2 && Avx2Kernels() != nullptr) {
        kernels = Avx2Kernels();
    } else if (FIsa == Isa::Sse2 && Sse2Kernels() != nullptr) {
        kernels = Sse2Kernels();
    }
    const size_t width = size_t(t.CountX);
    const size_t x0 = size_t(t.ActiveX0), x1 = size_t(t.ActiveX1);
    for (int32_t y = 0; y < t.CountY; ++y) {
        uint32_t* out = dest.Pixels + ptrdiff_t(t.FirstY + y) * dest.Stride + t.FirstX;
        if (y < t.ActiveY0 || y >= t.ActiveY1) {
            std::fill_n(out, width, 0u);
            continue;
        }
        const Tables::Row& row = t.Rows[size_t(y - t.ActiveY0)];
        if (row.SameAsPrevious) {
            std::memmove(out, out - dest.Stride, width * sizeof(uint32_t));
            continue;
        }
        std::fill_n(out, x0, 0u);
        std::fill_n(out + x1, width - x1, 0u);
        if (t.ColumnsCopy && row.CopyOf >= 0) {
            const uint32_t* in = source.Pixels + ptrdiff_t(row.CopyOf) * source.Stride;
            for (size_t k = 0; k < x1 - x0; ++k) {
                out[x0 + k] = in[t.ColumnSource[k]] & 0xFFFFFF;
            }
            continue;
        }
        auto rowAt = [&](int32_t r) {
            return source.Pixels + ptrdiff_t(r) * source.Stride + t.SourceX0;
        };
        if (row.Taps <= ShortRowTaps) {
            for (int32_t k = 0; k < row.Taps; ++k) {
                t.RowPointers[size_t(k)] = rowAt(t.TapRows[row.FirstTap + size_t(k)]);
            }
            kernels->VerticalShort(t.RowPointers.data(), &t.TapWeights[row.FirstTap], row.Taps,
                                   t.MiddleWidth, t.Middle.data());
        } else {
            for (size_t k = 0; k < 2 * size_t(row.Pairs); ++k) {
                t.RowPointers[k] = rowAt(t.PairRows[2 * size_t(row.FirstPair) + k]);
            }
            kernels->Vertical(t.RowPointers.data(), &t.PairWeights[row.FirstPair], row.Pairs,
                              t.MiddleWidth, t.Middle.data());
        }
        kernels->Horizontal(t.Middle.data(), t.ColumnStart.data(), t.ColumnWeights.data(), t.Taps,
                            int(x1 - x0), out + x0);
    }
}

void StretchNearest(ConstImageView source, ImageView dest, const StretchGeometry& g) {
    if (Empty(g) || !Usable(dest)) {
        return;
    }
    if (!Usable(source)) {
        source = ConstImageView{};
    }
    const Axis ax = Normalise(g.DestX, g.DestWidth, g.SourceX, g.SourceWidth);
    const Axis ay = Normalise(g.DestY, g.DestHeight, g.SourceY, g.SourceHeight);
    // The source pixel under the centre of destination pixel d, or -1 outside the source.
    // (2i + 1) * S < 2^32 * 2^31 = 2^63: no overflow.
    auto pick = [](const Axis& a, int64_t d, int32_t limit) -> int32_t {
        int64_t i = d - a.DestStart;
        if (a.Mirror) {
            i = a.DestExtent - 1 - i;
        }
        const int64_t s = a.SourceStart + (2 * i + 1) * a.SourceExtent / (2 * a.DestExtent);
        return s >= 0 && s < limit ? int32_t(s) : -1;
    };
    const int64_t x0 = std::max<int64_t>(ax.DestStart, 0);
    const int64_t x1 = std::min<int64_t>(ax.DestStart + ax.DestExtent, dest.Width);
    const int64_t y0 = std::max<int64_t>(ay.DestStart, 0);
    const int64_t y1 = std::min<int64_t>(ay.DestStart + ay.DestExtent, dest.Height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    std::vector<int32_t> columns(size_t(x1 - x0));
    for (int64_t x = x0; x < x1; ++x) {
        columns[size_t(x - x0)] = pick(ax, x, source.Width);
    }
    for (int64_t y = y0; y < y1; ++y) {
        const int32_t sy = pick(ay, y, source.Height);
        uint32_t* out = dest.Pixels + ptrdiff_t(y) * dest.Stride + x0;
        if (sy < 0) {
            std::fill_n(out, columns.size(), 0u);
            continue;
        }
        const uint32_t* in = source.Pixels + ptrdiff_t(sy) * source.Stride;
        for (size_t k = 0; k < columns.size(); ++k) {
            out[k] = columns[k] >= 0 ? in[columns[k]] : 0;
        }
    }
}

// Instruction sets.

#if defined(__x86_64__) || defined(__i386__)
namespace {
bool CpuHas(Isa isa) {
    __builtin_cpu_init();
    switch (isa) {
    case Isa::Scalar:
        return true;
    case Isa::Sse2:
        return __builtin_cpu_supports("sse2");
    case Isa::Avx2:
        return __builtin_cpu_supports("avx2");
    }
    return false;
}
} // namespace
#else
namespace {
bool CpuHas(Isa isa) {
    return isa == Isa::Scalar;
}
} // namespace
#endif

bool IsaAvailable(Isa isa) {
    switch (isa) {
    case Isa::Scalar:
        return true;
    case Isa::Sse2:
        return Sse2Kernels() != nullptr && CpuHas(Isa::Sse2);
    case Isa::Avx2:
        return Avx2Kernels() != nullptr && CpuHas(Isa::Avx2);
    }
    return false;
}

Isa BestIsa() {
    static const Isa best = IsaAvailable(Isa::Avx2)   ? Isa::Avx2
                            : IsaAvailable(Isa::Sse2) ? Isa::Sse2
                                                      : Isa::Scalar;
    return best;
}

} // namespace vx::pixels
