// SPDX-License-Identifier: MIT
// A repeated copy may be skipped, or narrowed to the rows that changed, only while the window
// still shows exactly the last copy's result.
#include "platform/pixels/RepeatedCopy.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using vx::pixels::AffectedRows;
using vx::pixels::AveragingStretch;
using vx::pixels::ConstImageView;
using vx::pixels::CopyKey;
using vx::pixels::RepeatedCopy;
using vx::pixels::RowSpan;
using vx::pixels::StretchGeometry;

namespace {

// Pixels sit row by row, Stride apart; a stride above Width leaves padding after each row, which
// the tests use to check that padding is ignored.
struct Picture {
    int32_t Width = 0;
    int32_t Height = 0;
    ptrdiff_t Stride = 0;
    std::vector<uint32_t> Pixels;

    Picture(int32_t w, int32_t h, ptrdiff_t stride, uint32_t seed = 1)
        : Width(w), Height(h), Stride(stride) {
        // Stride times height elements, so the padding is allocated and filled too.
        Pixels.resize(size_t(stride) * size_t(h));
        for (size_t i = 0; i < Pixels.size(); ++i) {
            // Each value depends on its index and the seed, masked to 24 bits, so neighbouring
            // pixels differ and two pictures with the same seed and size are identical.
            Pixels[i] = uint32_t((i + seed) * 2654435761u) & 0xFFFFFF;
        }
    }
    ConstImageView View() const { return {Pixels.data(), Width, Height, Stride}; }
    vx::pixels::ImageView Edit() { return {Pixels.data(), Width, Height, Stride}; }
};

// The geometry enlarges a 200x100 source to 400x200, twice each way; each case below alters one
// field of this key and expects a whole redraw.
CopyKey Key() {
    return {{0, 0, 400, 200, 0, 0, 200, 100}, 42, 42, 0, 0, 400, 200, 0x1234, 7};
}

using vx::pixels::Redraw;

// What Changed returns, comparable: the whole picture, nothing, or some rows.
struct Drawn {
    bool Whole;
    RowSpan Rows;
    // A whole redraw drops its rows, so two whole results compare equal whatever rows Changed left
    // in them.
    Drawn(Redraw r) : Whole(r.Whole), Rows(r.Whole ? RowSpan{} : r.Rows) {}
    Drawn(bool whole, RowSpan rows) : Whole(whole), Rows(rows) {}
    friend bool operator==(const Drawn&, const Drawn&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Drawn& d) {
        return d.Whole ? out << "whole" : out << "rows " << d.Rows.First << ".." << d.Rows.End;
    }
};
const Drawn All{true, {}};
const Drawn None{false, {}};
Drawn Rows(int32_t first, int32_t end) {
    return {false, {first, end}};
}

// The caller's side: keeps the last source, as the magnifier's second capture buffer does.
class Caller {
public:
    // Changed must see the previous copy in FKept before FPixels is cleared and refilled, since
    // FKept points into FPixels; the new source is then kept packed, with its stride equal to its
    // width.
    Drawn Copy(const CopyKey& key, ConstImageView source) {
        const Redraw redraw = FRepeat.Changed(key, source, FKept);
        FPixels.clear();
        // The width test keeps a zero-width source, whose pixels may be null, from being read at
        // all.
        for (int32_t y = 0; y < source.Height && source.Width > 0; ++y) {
            const uint32_t* row = source.Pixels + ptrdiff_t(y) * source.Stride;
            FPixels.insert(FPixels.end(), row, row + source.Width);
        }
        FKept = {FPixels.data(), source.Width, source.Height, source.Width};
        return redraw;
    }
    void Forget() { FRepeat.Forget(); }

private:
    // FKept starts as an empty view, so the first Changed has no earlier picture to compare
    // against.
    RepeatedCopy FRepeat;
    std::vector<uint32_t> FPixels;
    ConstImageView FKept{};
};

TEST(RepeatedCopy, FirstCopyTakesEveryRowAndAnUnchangedRepeatNone) {
    Caller repeat;
    const Picture source(200, 100, 208);
    EXPECT_EQ(repeat.Copy(Key(), source.View()), All);
    EXPECT_EQ(repeat.Copy(Key(), source.View()), None);
    EXPECT_EQ(repeat.Copy(Key(), source.View()), None);
}

// Each change must bring a fresh copy of what it touched, and the repeat after it none.
TEST(RepeatedCopy, EveryChangeMakesTheNextCopy) {
    struct Case {
        const char* Name;
        std::function<void(CopyKey&, Picture&)> Change;
        Drawn Expected;
    };
    const Case cases[] = {
        {"one source pixel",
         [](CopyKey&, Picture& p) { p.Pixels[size_t(57 * p.Stride + 199)] ^= 1; }, Rows(57, 58)},
        {"the last source pixel",
         [](CopyKey&, Picture& p) { p.Pixels[size_t(99 * p.Stride + 199)] ^= 0x010000; },
         Rows(99, 100)},
        {"two rows apart",
         [](CopyKey&, Picture& p) {
             // Rows 3 and 40 come back as one span, 3..41, that also covers the unchanged rows
             // between them.
             p.Pixels[size_t(3 * p.Stride)] ^= 1;
             p.Pixels[size_t(40 * p.Stride + 7)] ^= 1;
         },
         Rows(3, 41)},
        {"the window was painted (uncovered)", [](CopyKey& k, Picture&) { ++k.DestinationEpoch; },
         All},
        {"another window", [](CopyKey& k, Picture&) { k.Destination = 0x5678; }, All},
        {"a resized window", [](CopyKey& k, Picture&) { k.Geometry.DestWidth = 401; }, All},
        {"another range, same pixels", [](CopyKey& k, Picture&) { k.SourceLeft += 1; }, All},
        {"another geometry", [](CopyKey& k, Picture&) { k.Geometry.SourceX = -1; }, All},
        {"a partly hidden window", [](CopyKey& k, Picture&) { k.DestHeight = 150; }, All},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Caller repeat;
        CopyKey key = Key();
        Picture source(200, 100, 208);
        ASSERT_EQ(repeat.Copy(key, source.View()), All);
        ASSERT_EQ(repeat.Copy(key, source.View()), None);
        c.Change(key, source);
        EXPECT_EQ(repeat.Copy(key, source.View()), c.Expected);
        EXPECT_EQ(repeat.Copy(key, source.View()), None);
    }
}

TEST(RepeatedCopy, PaddingBeyondTheRowsIsNotPartOfThePicture) {
    Caller repeat;
    Picture source(200, 100, 208);
    ASSERT_EQ(repeat.Copy(Key(), source.View()), All);
    // Column 204 lies in the padding of row 3 (width 200, stride 208), so changing it must not
    // count.
    source.Pixels[size_t(3 * source.Stride + 204)] ^= 0xFF;
    EXPECT_EQ(repeat.Copy(Key(), source.View()), None);
}

TEST(RepeatedCopy, ASourceOfAnotherSizeIsAChange) {
    Caller repeat;
    const Picture wide(200, 100, 200);
    // With seed and element count equal, both pictures hold the same values in the same order;
    // only the row shape differs.
    const Picture tall(100, 200, 100); // the same bytes, other rows
    ASSERT_EQ(repeat.Copy(Key(), wide.View()), All);
    EXPECT_EQ(repeat.Copy(Key(), tall.View()), All);
}

TEST(RepeatedCopy, ForgetMakesTheNextCopyWhole) {
    Caller repeat;
    const Picture source(200, 100, 200);
    ASSERT_EQ(repeat.Copy(Key(), source.View()), All);
    // After Forget, the next copy is whole even though the key and pixels match the last copy.
    repeat.Forget();
    EXPECT_EQ(repeat.Copy(Key(), source.View()), All);
    EXPECT_EQ(repeat.Copy(Key(), source.View()), None);
}

// A source wholly off the screen captures nothing; the window must still once show the black
// it reads as.
TEST(RepeatedCopy, AnEmptySourceIsDrawnOnceAndReadsNothing) {
    Caller repeat;
    const ConstImageView empty{nullptr, 0, 0, 0};
    EXPECT_EQ(repeat.Copy(Key(), empty), All);
    EXPECT_EQ(repeat.Copy(Key(), empty), None);
    // Five rows with no columns still count as a new, empty picture after the 0x0 one.
    const ConstImageView noColumns{nullptr, 0, 5, 0};
    EXPECT_EQ(repeat.Copy(Key(), noColumns), All);
    EXPECT_EQ(repeat.Copy(Key(), noColumns), None);
}

// Restretching only the affected rows over the last picture must give exactly the picture a
// whole stretch of the changed source gives: enlarging, shrinking, offset and clipped.
TEST(AffectedRows, RestretchingThemEqualsAWholeStretch) {
    // A fixed seed makes every round reproducible from the trace below.
    std::mt19937 rng(12345);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        const int32_t sw = pick(1, 40), sh = pick(1, 40), dw = pick(1, 60), dh = pick(1, 60);
        // Heights may be zero or negative, so mirrored and empty geometries are tested, with
        // offsets that push the picture partly outside both images.
        const StretchGeometry g{pick(-10, 10), pick(-10, 10), pick(1, 70), pick(-4, 70),
                                pick(-10, 10), pick(-10, 10), pick(1, 50), pick(-4, 50)};
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ": source " << sw << "x" << sh << ", dest " << dw
                     << "x" << dh << ", geometry " << g.DestX << " " << g.DestY << " "
                     << g.DestWidth << " " << g.DestHeight << " " << g.SourceX << " " << g.SourceY
                     << " " << g.SourceWidth << " " << g.SourceHeight);
        Picture before(sw, sh, sw, 1);
        Picture after = before;
        const int32_t r0 = pick(0, sh - 1);
        // r1 is above r0, so at least one source row changes, one pixel in each row of the span.
        const int32_t r1 = pick(r0 + 1, sh);
        for (int32_t y = r0; y < r1; ++y) {
            after.Pixels[size_t(y) * size_t(sw) + size_t(pick(0, sw - 1))] ^= 0x00FF00FF;
        }
        // Both start from the same seed-0 pixels, so rows outside the restretched band must also
        // come out equal.
        Picture shown(dw, dh, dw, 0), whole(dw, dh, dw, 0);
        AveragingStretch engine;
        engine.Run(before.View(), shown.Edit(), g);
        const RowSpan rows = AffectedRows(g, {r0, r1}, dh);
        StretchGeometry band = g;
        // Moving DestY up by rows.First makes a stretch into the sub-view that starts at row
        // rows.First land where the whole stretch puts those rows.
        band.DestY -= rows.First;
        engine.Run(
            after.View(),
            {shown.Pixels.data() + std::ptrdiff_t{rows.First} * dw, dw, rows.End - rows.First, dw},
            band);
        engine.Run(after.View(), whole.Edit(), g);
        ASSERT_EQ(shown.Pixels, whole.Pixels);
    }
}

TEST(AffectedRows, NothingChangedTouchesNothingAndMirroringTouchesAll) {
    const StretchGeometry g{0, 0, 400, 200, 0, 0, 200, 100};
    EXPECT_TRUE(AffectedRows(g, {}, 200).Empty());
    // A negative destination height mirrors the picture, and one changed row then affects all 200
    // rows.
    EXPECT_EQ(AffectedRows({0, 0, 400, -200, 0, 0, 200, 100}, {10, 11}, 200), (RowSpan{0, 200}));
    const RowSpan one = AffectedRows(g, {10, 11}, 200);
    // Source row 10 enlarged twice covers window rows 20..22, so the span must contain them;
    // averaging may add neighbours, hence the loose upper bound of six rows.
    EXPECT_LE(one.First, 20);
    EXPECT_GE(one.End, 22);
    EXPECT_LE(one.End - one.First, 6) << "a 2x enlargement of one row touches about two";
}

} // namespace
