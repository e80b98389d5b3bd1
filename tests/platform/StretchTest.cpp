// SPDX-License-Identifier: MIT
// The averaging stretch must average exactly what lies under each destination pixel, with every
// instruction set giving the same pixels.
#include "platform/pixels/Stretch.h"
#include "platform/headless/headless.h"
#include "platform/wapi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <tuple>

using vx::headless::Image;
using vx::pixels::AveragingStretch;
using vx::pixels::Isa;
using vx::pixels::StretchGeometry;

namespace {

// The instruction sets that every parameterised suite runs against; the suites skip any set the
// CPU lacks, as reported by IsaAvailable.
const Isa AllIsas[] = {Isa::Scalar, Isa::Sse2, Isa::Avx2};

// Gives the readable label used in generated test names and skip messages; the "?" fallback is
// reached only for a value outside the three listed enumerators.
const char* Name(Isa isa) {
    switch (isa) {
    case Isa::Scalar:
        return "Scalar";
    case Isa::Sse2:
        return "Sse2";
    case Isa::Avx2:
        return "Avx2";
    }
    return "?";
}

// Seeded Mersenne Twister values masked to the low 24 bits, so the top byte is zero and the same
// seed gives the same image on every run.
Image Noise(int w, int h, unsigned seed) {
    Image img(w, h);
    std::mt19937 rng(seed);
    for (uint32_t& p : img.Pixels) {
        p = rng() & 0xFFFFFF;
    }
    return img;
}

// A fresh engine on each call, so no tables carry over between calls; the scalar default serves as
// the baseline that the other instruction sets are compared with.
void Average(const Image& src, Image& dst, const StretchGeometry& g, Isa isa = Isa::Scalar) {
    AveragingStretch engine;
    engine.UseIsa(isa);
    engine.Run(src.View(), dst.View(), g);
}

// Straight from the definition: for every visible destination pixel, integrate the source over
// the rectangle it maps to, in double precision, with pixels outside the source reading black.
Image Reference(const Image& src, Image dst, const StretchGeometry& a) {
    // Any zero extent returns the destination as passed in, so the ZeroSourceWidth and
    // ZeroDestHeight cases expect the before image untouched.
    if (a.DestWidth == 0 || a.DestHeight == 0 || a.SourceWidth == 0 || a.SourceHeight == 0) {
        return dst;
    }
    // Negative extents become a positive size plus a start moved back by it, all in int64_t so
    // INT32_MIN extents and INT32_MAX + INT32_MIN sums cannot overflow; e.g. DestX 30, DestWidth
    // -12 gives dx0 18 and dw 12, covering columns 18 to 29.
    const int64_t dw = std::abs(int64_t(a.DestWidth)), dh = std::abs(int64_t(a.DestHeight));
    const int64_t dx0 = a.DestWidth < 0 ? int64_t(a.DestX) + a.DestWidth : a.DestX;
    const int64_t dy0 = a.DestHeight < 0 ? int64_t(a.DestY) + a.DestHeight : a.DestY;
    const int64_t sw = std::abs(int64_t(a.SourceWidth)), sh = std::abs(int64_t(a.SourceHeight));
    const int64_t sx0 = a.SourceWidth < 0 ? int64_t(a.SourceX) + a.SourceWidth : a.SourceX;
    const int64_t sy0 = a.SourceHeight < 0 ? int64_t(a.SourceY) + a.SourceHeight : a.SourceY;
    // Mirroring happens only when exactly one of the two extents on an axis is negative; two
    // negatives cancel, which BothNegativeCancel checks.
    const bool mx = (a.DestWidth < 0) != (a.SourceWidth < 0);
    const bool my = (a.DestHeight < 0) != (a.SourceHeight < 0);
    // The bounds clip the destination rectangle to the image, so only visible pixels are written
    // and every other pixel keeps its prior value.
    for (int64_t y = std::max<int64_t>(dy0, 0); y < std::min<int64_t>(dy0 + dh, dst.Height); ++y) {
        for (int64_t x = std::max<int64_t>(dx0, 0); x < std::min<int64_t>(dx0 + dw, dst.Width);
             ++x) {
            const int64_t i = x - dx0, j = y - dy0;
            // i and j are offsets inside the destination rectangle; a mirrored axis reverses them,
            // e.g. dw 12 and i 0 give ii 11.
            const int64_t ii = mx ? dw - 1 - i : i, jj = my ? dh - 1 - j : j;
            // u0 to u1 is the span this pixel covers, in source pixels relative to the source
            // rectangle; shrinking 21 to 7 gives ii 2 the span 6 to 9, while enlarging 9 to 31
            // gives spans about 0.29 wide.
            const double u0 = double(ii) * double(sw) / double(dw);
            const double u1 = double(ii + 1) * double(sw) / double(dw);
            const double v0 = double(jj) * double(sh) / double(dh);
            const double v1 = double(jj + 1) * double(sh) / double(dh);
            double sum[3] = {0, 0, 0};
            // Only pixels inside the source add anything.
            const int64_t syLo = std::max<int64_t>(int64_t(std::floor(v0)), -sy0);
            const int64_t syHi = std::min<int64_t>(int64_t(std::ceil(v1)), src.Height - sy0);
            const int64_t sxLo = std::max<int64_t>(int64_t(std::floor(u0)), -sx0);
            const int64_t sxHi = std::min<int64_t>(int64_t(std::ceil(u1)), src.Width - sx0);
            for (int64_t sy = syLo; sy < syHi; ++sy) {
                for (int64_t sx = sxLo; sx < sxHi; ++sx) {
                    // Each weight is the overlap of pixel [sx, sx + 1) with [u0, u1); e.g. u0 0.5
                    // and u1 1.2 give sx 0 a weight of 0.5 and sx 1 a weight of 0.2.
                    const double wx =
                        std::min<double>(double(sx) + 1, u1) - std::max<double>(double(sx), u0);
                    const double wy =
                        std::min<double>(double(sy) + 1, v1) - std::max<double>(double(sy), v0);
                    // floor and ceil can include a neighbour that only touches the span at an
                    // edge; its zero overlap is dropped here.
                    if (wx <= 0 || wy <= 0) {
                        continue;
                    }
                    const uint32_t p = src.At(int(sx0 + sx), int(sy0 + sy));
                    for (int c = 0; c < 3; ++c) {
                        // c = 0, 1, 2 selects bits 16 to 23, 8 to 15 and 0 to 7; the top byte is
                        // never read.
                        sum[c] += wx * wy * double(p >> (16 - 8 * c) & 0xFF);
                    }
                }
            }
            // Dividing by the whole span area, not by the summed weights, makes the part outside
            // the source count as black: a span half outside over a value of 200 gives 100.
            const double area = (u1 - u0) * (v1 - v0);
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                // lround rounds halves away from zero, and the top byte of out stays zero, which
                // WorstChannelError then requires of the engine as well.
                out |= uint32_t(std::lround(sum[c] / area)) << (16 - 8 * c);
            }
            dst.At(int(x), int(y)) = out;
        }
    }
    return dst;
}

// Expects both images to be the same size; 256 is larger than any channel difference, so a
// top-byte mismatch fails any tolerance.
int WorstChannelError(const Image& a, const Image& b) {
    int worst = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        if ((a.Pixels[i] ^ b.Pixels[i]) >> 24 != 0) {
            return 256; // the unused byte must stay as the reference has it
        }
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = int(a.Pixels[i] >> shift & 0xFF) - int(b.Pixels[i] >> shift & 0xFF);
            worst = std::max(worst, std::abs(d));
        }
    }
    return worst;
}

// One geometry, given in the order DestX, DestY, DestWidth, DestHeight, SourceX, SourceY,
// SourceWidth, SourceHeight, with a name for the generated test.
struct Case {
    const char* Name;
    StretchGeometry Args;
};

// Runs every Case under every instruction set.
class StretchAveraging : public ::testing::TestWithParam<std::tuple<Case, Isa>> {};

TEST_P(StretchAveraging, MatchesTheDefinition) {
    const auto& [c, isa] = GetParam();
    if (!vx::pixels::IsaAvailable(isa)) {
        GTEST_SKIP() << "this CPU lacks " << Name(isa);
    }
    // The destination is larger than the source and filled with 0x123456, so any pixel outside the
    // stretched rectangle shows whether the engine touched it.
    const Image src = Noise(23, 17, 7);
    const Image before(31, 19, 0x123456);
    Image got = before;
    Average(src, got, c.Args, isa);
    // Reference takes its destination by value, so it starts from the same before image that got
    // started from.
    const Image want = Reference(src, before, c.Args);
    // Fixed-point weights may round one unit differently from the double reference.
    EXPECT_LE(WorstChannelError(got, want), 1);
}

// Short names that keep the extreme geometries below readable.
const int32_t Min = INT32_MIN, Max = INT32_MAX;

// In ShrinkByAThird, 21 x 15 source pixels become 7 x 5 at (1, 2), each destination pixel covering
// 3 x 3; the Huge and Minimum cases push the extents towards the int32 limits.
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchAveraging,
    ::testing::Combine(
        ::testing::Values(Case{"Identity", {0, 0, 23, 17, 0, 0, 23, 17}},
                          Case{"ShrinkByAThird", {1, 2, 7, 5, 0, 0, 21, 15}},
                          Case{"ShrinkUneven", {0, 0, 5, 3, 3, 2, 17, 13}},
                          Case{"ShrinkToOnePixel", {4, 4, 1, 1, 0, 0, 23, 17}},
                          Case{"ShrinkOneAxisEnlargeOther", {0, 0, 6, 19, 0, 0, 23, 7}},
                          Case{"Enlarge", {0, 0, 31, 19, 4, 4, 9, 6}},
                          Case{"EnlargeFromOnePixel", {2, 3, 25, 11, 5, 5, 1, 1}},
                          Case{"MirrorBySourceSign", {0, 0, 10, 10, 20, 0, -13, 11}},
                          Case{"MirrorByDestSign", {30, 0, -12, 9, 1, 1, 12, 9}},
                          Case{"MirrorVertically", {0, 18, 31, -19, 0, 0, 23, 17}},
                          Case{"MirrorBothEnlarging", {30, 18, -31, -19, 2, 3, 11, 9}},
                          Case{"BothNegativeCancel", {20, 15, -20, -15, 22, 16, -22, -16}},
                          Case{"SourcePartlyOutside", {0, 0, 31, 19, -5, -3, 40, 30}},
                          Case{"SourceEntirelyOutside", {2, 2, 20, 10, 100, -50, 30, 20}},
                          Case{"DestClipped", {-7, -4, 40, 25, 0, 0, 23, 17}},
                          Case{"DestEntirelyOutside", {40, 0, 10, 10, 0, 0, 23, 17}},
                          Case{"ZeroSourceWidth", {0, 0, 10, 10, 0, 0, 0, 5}},
                          Case{"ZeroDestHeight", {0, 0, 10, 0, 0, 0, 5, 5}},
                          Case{"HugeExtents", {0, 0, 31, 19, -2000000000, 0, 2100000000, 17}},
                          Case{"HugeDestOnlyPartVisible", {-1000000, 0, 2000000, 19, 0, 0, 23, 17}},
                          Case{"MinimumSourceExtents", {0, 0, 31, 19, Max, Max, Min, Min}},
                          Case{"MinimumDestExtents", {Max, Max, Min, Min, 0, 0, 23, 17}},
                          Case{"MaximumEverything", {Min, Min, Max, Max, Min, Min, Max, Max}}),
        ::testing::ValuesIn(AllIsas)),
    [](const auto& info) {
        // Joins the case name and the set name, e.g. Identity_Avx2.
        return std::string(std::get<0>(info.param).Name) + "_" + Name(std::get<1>(info.param));
    });

class StretchEveryIsa : public ::testing::TestWithParam<Isa> {
protected:
    // Skipping in SetUp keeps the test body from running on a CPU without the set.
    void SetUp() override {
        if (!vx::pixels::IsaAvailable(GetParam())) {
            GTEST_SKIP() << "this CPU lacks " << Name(GetParam());
        }
    }
};

// 40 x 20 becomes 20 x 10, so each destination pixel averages a 2 x 2 block; both stripe
// directions are checked on every pixel.
TEST_P(StretchEveryIsa, HalvingStripesGivesEvenGrey) {
    // One-pixel stripes, across and along: every destination pixel covers one black and one
    // white source pixel. 127.5 rounds up.
    for (const bool vertical : {true, false}) {
        Image stripes(40, 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                stripes.At(x, y) = (vertical ? x : y) % 2 == 0 ? 0xFFFFFF : 0x000000;
            }
        }
        Image half(20, 10);
        Average(stripes, half, {0, 0, 20, 10, 0, 0, 40, 20}, GetParam());
        for (uint32_t p : half.Pixels) {
            ASSERT_EQ(p, 0x808080u) << (vertical ? "vertical stripes" : "horizontal stripes");
        }
    }
}

// 701 to 5 gives about 140 taps per destination pixel and 303 to 3 about 101 rows; the third
// geometry takes 303 rows down to 2, about 151 rows each.
TEST_P(StretchEveryIsa, ShrinkingFarStaysWithinOne) {
    // More than 16 taps per row take the 32-bit vertical pass, and many taps per column.
    const Image src = Noise(701, 303, 5);
    for (const StretchGeometry& g :
         {StretchGeometry{0, 0, 5, 3, 0, 0, 701, 303}, StretchGeometry{1, 1, 9, 40, 3, 2, 690, 300},
          StretchGeometry{0, 0, 60, 2, 0, 0, 701, 303}}) {
        const Image before(12, 41, 0x123456);
        Image got = before;
        Average(src, got, g, GetParam());
        EXPECT_LE(WorstChannelError(got, Reference(src, before, g)), 1)
            << g.DestWidth << "x" << g.DestHeight;
    }
}

// With whole factors each destination pixel lies inside one source pixel, so the average is that
// pixel exactly, with no tolerance; e.g. fx 3 and x 7 read source column 2.
TEST_P(StretchEveryIsa, EnlargingByWholeFactorsReplicates) {
    const Image src = Noise(13, 7, 3);
    for (const auto& [fx, fy] : {std::pair{2, 2}, std::pair{3, 1}, std::pair{1, 4}, {5, 3}}) {
        Image got(13 * fx, 7 * fy);
        Average(src, got, {0, 0, 13 * fx, 7 * fy, 0, 0, 13, 7}, GetParam());
        for (int y = 0; y < got.Height; ++y) {
            for (int x = 0; x < got.Width; ++x) {
                ASSERT_EQ(got.At(x, y), src.At(x / fx, y / fy)) << fx << "x" << fy;
            }
        }
    }
}

// 400 random sizes and geometries, compared for exact equality with the scalar path rather than
// within one unit.
TEST_P(StretchEveryIsa, GivesTheSamePixelsAsScalar) {
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        Image src = Noise(pick(1, 70), pick(1, 40), unsigned(round));
        // The unused byte set in the source must not show.
        for (uint32_t& p : src.Pixels) {
            p |= uint32_t(pick(0, 255)) << 24;
        }
        const Image before = Noise(pick(1, 90), pick(1, 50), unsigned(round + 1000));
        auto extent = [&](int limit) {
            const int e = pick(1, limit);
            // About one extent in five is negative, so mirroring on either side of the geometry is
            // exercised.
            return pick(0, 4) == 0 ? -e : e;
        };
        const StretchGeometry g{pick(-20, 60), pick(-20, 40), extent(120), extent(60),
                                pick(-20, 60), pick(-20, 40), extent(120), extent(60)};
        // Both outputs start from the same before image, so pixels left unwritten must match as
        // well.
        Image want = before, got = before;
        Average(src, want, g, Isa::Scalar);
        Average(src, got, g, GetParam());
        ASSERT_EQ(got.Pixels, want.Pixels)
            << "geometry " << g.DestX << "," << g.DestY << " " << g.DestWidth << "x" << g.DestHeight
            << " from " << g.SourceX << "," << g.SourceY << " " << g.SourceWidth << "x"
            << g.SourceHeight << " source " << src.Width << "x" << src.Height;
    }
}

// Each source row is 13 wide with 9 real pixels; reading the 0xABCDEF padding would change the
// averages.
TEST_P(StretchEveryIsa, ReadsRowsThroughTheStride) {
    const Image packed = Noise(9, 5, 4);
    std::vector<uint32_t> wide(size_t{13} * 5, 0xABCDEF);
    for (int y = 0; y < 5; ++y) {
        std::copy_n(&packed.Pixels[size_t(y) * 9], 9, &wide[size_t(y) * 13]);
    }
    Image want(17, 11), got(17, 11);
    const StretchGeometry g{0, 0, 17, 11, 0, 0, 9, 5};
    Average(packed, want, g);
    std::vector<uint32_t> out(size_t{20} * 11, 0x55);
    AveragingStretch engine;
    engine.UseIsa(GetParam());
    // Views are given as pointer, width, height and stride; the destination stride of 20 leaves
    // columns 17 to 19, which must keep 0x55.
    engine.Run({wide.data(), 9, 5, 13}, {out.data(), 17, 11, 20}, g);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(out[size_t(y) * 20 + x], x < 17 ? want.At(x, y) : 0x55u) << x << "," << y;
        }
    }
}

// Rows are stored bottom-up; a pointer to the last stored row with stride -11 walks upward, so
// view row 0 is topDown row 0 and the result must equal the top-down stretch exactly.
TEST_P(StretchEveryIsa, ReadsBottomUpRowsThroughANegativeStride) {
    const Image topDown = Noise(11, 6, 8);
    std::vector<uint32_t> bottomUp(topDown.Pixels.size());
    for (int y = 0; y < 6; ++y) {
        std::copy_n(&topDown.Pixels[size_t(y) * 11], 11, &bottomUp[size_t(5 - y) * 11]);
    }
    const StretchGeometry g{0, 0, 7, 4, 0, 0, 11, 6};
    Image want(7, 4), got(7, 4, 0x99);
    Average(topDown, want, g);
    AveragingStretch engine;
    engine.UseIsa(GetParam());
    engine.Run({&bottomUp[size_t{5} * 11], 11, 6, -11}, got.View(), g);
    EXPECT_EQ(got.Pixels, want.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Isas, StretchEveryIsa, ::testing::ValuesIn(AllIsas),
                         [](const auto& info) { return std::string(Name(info.param)); });

// TableBuilds counts rebuilds: a repeated run reuses the tables, while a new source rectangle, a
// new source image width (20 to 30) or a new destination size each force a rebuild.
TEST(StretchTables, AreKeptWhileGeometryAndSizesStay) {
    const Image small = Noise(20, 10, 1), large = Noise(30, 10, 2);
    Image dest(40, 20), other(41, 20);
    AveragingStretch engine;
    const StretchGeometry g{0, 0, 40, 20, 0, 0, 20, 10};
    engine.Run(small.View(), dest.View(), g);
    engine.Run(small.View(), dest.View(), g);
    EXPECT_EQ(engine.TableBuilds(), 1u);
    engine.Run(small.View(), dest.View(), {0, 0, 40, 20, 1, 0, 19, 10});
    EXPECT_EQ(engine.TableBuilds(), 2u);
    engine.Run(large.View(), dest.View(), {0, 0, 40, 20, 1, 0, 19, 10});
    EXPECT_EQ(engine.TableBuilds(), 3u);
    engine.Run(large.View(), other.View(), {0, 0, 40, 20, 1, 0, 19, 10});
    EXPECT_EQ(engine.TableBuilds(), 4u);
    // Kept tables still give the right pixels for new pixels of the same size.
    const Image changed = Noise(30, 10, 9);
    Image want(41, 20), got(41, 20);
    Average(changed, want, {0, 0, 40, 20, 1, 0, 19, 10});
    engine.Run(changed.View(), got.View(), {0, 0, 40, 20, 1, 0, 19, 10});
    // New pixel contents with unchanged sizes and geometry reuse the tables and still match a
    // fresh engine.
    EXPECT_EQ(engine.TableBuilds(), 4u);
    EXPECT_EQ(got.Pixels, want.Pixels);
}

// The backend's copies within one surface read the source as it was before the copy began.
TEST(HeadlessCopies, WithinOneSurfaceReadTheSourceAsItWas) {
    namespace hl = vx::headless;
    // Reset at both ends, so desktop state cannot pass between tests.
    hl::Reset();
    Image row(8, 1);
    for (int x = 0; x < 8; ++x) {
        row.At(x, 0) = uint32_t(x + 1);
    }
    hl::SetDesktop({0, 0}, row);
    const wapi::HDC dc = wapi::GetDC(wapi::GetDesktopWindow());
    // Shifting right by one within one surface: reading as it writes would spread 1 across the
    // row, while 1, 1, 2 to 7 shows the original row was read.
    wapi::BitBlt(dc, 1, 0, 7, 1, dc, 0, 0, wapi::SRCCOPY);
    EXPECT_EQ(hl::Desktop().Pixels, (std::vector<uint32_t>{1, 1, 2, 3, 4, 5, 6, 7}));
    wapi::SetStretchBltMode(dc, wapi::HALFTONE);
    // Same-size halftone, so the averaging copies pixels unchanged: columns 0 to 5 (1, 1, 2, 3, 4,
    // 5) land at 2 to 7.
    wapi::StretchBlt(dc, 2, 0, 6, 1, dc, 0, 0, 6, 1, wapi::SRCCOPY);
    EXPECT_EQ(hl::Desktop().Pixels, (std::vector<uint32_t>{1, 1, 1, 1, 2, 3, 4, 5}));
    wapi::ReleaseDC(wapi::GetDesktopWindow(), dc);
    hl::Reset();
}

// Halve maps destination column 0 to source centre (0.5 * 2, 0.5 * 2) = (1, 1), giving 6, and
// column 1 to x 3, giving 8; OffImageIsBlack reads row 1 at x 2 and 3, then only black.
TEST(StretchNearest, TakesThePixelUnderEachCentre) {
    Image src(4, 2);
    for (int i = 0; i < 8; ++i) {
        src.Pixels[size_t(i)] = uint32_t(i + 1);
    }
    struct NearestCase {
        const char* Name;
        StretchGeometry Args;
        std::vector<uint32_t> Want; // 4 x 2 destination, starting at 0xEE
    };
    const NearestCase cases[] = {
        {"Copy", {0, 0, 4, 2, 0, 0, 4, 2}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Mirror", {0, 0, 4, 2, 4, 0, -4, 2}, {4, 3, 2, 1, 8, 7, 6, 5}},
        {"Halve", {0, 0, 2, 1, 0, 0, 4, 2}, {6, 8, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"OffImageIsBlack", {0, 0, 4, 2, 2, 1, 4, 2}, {7, 8, 0, 0, 0, 0, 0, 0}},
        {"Clipped", {-2, 1, 4, 2, 0, 0, 4, 2}, {0xEE, 0xEE, 0xEE, 0xEE, 3, 4, 0xEE, 0xEE}},
        {"Extreme", {-10, -10, Max, Max, Min, 0, Max, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const NearestCase& c : cases) {
        // The 0xEE fill marks pixels the stretch leaves alone, as in Halve and Clipped.
        Image dst(4, 2, 0xEE);
        vx::pixels::StretchNearest(src.View(), dst.View(), c.Args);
        EXPECT_EQ(dst.Pixels, c.Want) << c.Name;
    }
}

} // namespace
