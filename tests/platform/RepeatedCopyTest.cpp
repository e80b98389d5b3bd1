// SPDX-License-Identifier: MIT
// A repeated copy may be skipped only while the window still shows exactly its result.
#include "platform/pixels/RepeatedCopy.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using vx::pixels::ConstImageView;
using vx::pixels::CopyKey;
using vx::pixels::RepeatedCopy;

namespace {

struct Picture {
    int32_t Width = 0;
    int32_t Height = 0;
    ptrdiff_t Stride = 0;
    std::vector<uint32_t> Pixels;

    Picture(int32_t w, int32_t h, ptrdiff_t stride) : Width(w), Height(h), Stride(stride) {
        Pixels.resize(size_t(stride) * size_t(h));
        for (size_t i = 0; i < Pixels.size(); ++i) {
            Pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
        }
    }
    ConstImageView View() const { return {Pixels.data(), Width, Height, Stride}; }
};

CopyKey Key() {
    return {{0, 0, 400, 200, 0, 0, 200, 100}, 42, 42, 0, 0, 400, 200, 0x1234, 7};
}

TEST(RepeatedCopy, FirstCopyIsNeverSkippedAndAnUnchangedRepeatIs) {
    RepeatedCopy repeat;
    const Picture source(200, 100, 208);
    EXPECT_FALSE(repeat.Same(Key(), source.View()));
    EXPECT_TRUE(repeat.Same(Key(), source.View()));
    EXPECT_TRUE(repeat.Same(Key(), source.View()));
}

// Each change must bring one fresh copy, and the repeat after it is skipped again.
TEST(RepeatedCopy, EveryChangeMakesTheNextCopy) {
    struct Case {
        const char* Name;
        std::function<void(CopyKey&, Picture&)> Change;
    };
    const Case cases[] = {
        {"one source pixel",
         [](CopyKey&, Picture& p) { p.Pixels[size_t(57 * p.Stride + 199)] ^= 1; }},
        {"the last source pixel",
         [](CopyKey&, Picture& p) { p.Pixels[size_t(99 * p.Stride + 199)] ^= 0x010000; }},
        {"the window was painted (uncovered)", [](CopyKey& k, Picture&) { ++k.DestinationEpoch; }},
        {"another window", [](CopyKey& k, Picture&) { k.Destination = 0x5678; }},
        {"a resized window", [](CopyKey& k, Picture&) { k.Geometry.DestWidth = 401; }},
        {"another range, same pixels", [](CopyKey& k, Picture&) { k.SourceLeft += 1; }},
        {"another geometry", [](CopyKey& k, Picture&) { k.Geometry.SourceX = -1; }},
        {"a partly hidden window", [](CopyKey& k, Picture&) { k.DestHeight = 150; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RepeatedCopy repeat;
        CopyKey key = Key();
        Picture source(200, 100, 208);
        ASSERT_FALSE(repeat.Same(key, source.View()));
        ASSERT_TRUE(repeat.Same(key, source.View()));
        c.Change(key, source);
        EXPECT_FALSE(repeat.Same(key, source.View()));
        EXPECT_TRUE(repeat.Same(key, source.View()));
    }
}

TEST(RepeatedCopy, PaddingBeyondTheRowsIsNotPartOfThePicture) {
    RepeatedCopy repeat;
    Picture source(200, 100, 208);
    ASSERT_FALSE(repeat.Same(Key(), source.View()));
    source.Pixels[size_t(3 * source.Stride + 204)] ^= 0xFF;
    EXPECT_TRUE(repeat.Same(Key(), source.View()));
}

TEST(RepeatedCopy, ASourceOfAnotherSizeIsAChange) {
    RepeatedCopy repeat;
    const Picture wide(200, 100, 200);
    const Picture tall(100, 200, 100); // the same bytes, other rows
    ASSERT_FALSE(repeat.Same(Key(), wide.View()));
    EXPECT_FALSE(repeat.Same(Key(), tall.View()));
}

TEST(RepeatedCopy, ForgetMakesTheNextCopy) {
    RepeatedCopy repeat;
    const Picture source(200, 100, 200);
    ASSERT_FALSE(repeat.Same(Key(), source.View()));
    repeat.Forget();
    EXPECT_FALSE(repeat.Same(Key(), source.View()));
    EXPECT_TRUE(repeat.Same(Key(), source.View()));
}

TEST(RepeatedCopy, AnEmptySourceReadsNothing) {
    RepeatedCopy repeat;
    const ConstImageView empty{nullptr, 0, 0, 0};
    EXPECT_FALSE(repeat.Same(Key(), empty));
    EXPECT_TRUE(repeat.Same(Key(), empty));
    const ConstImageView noColumns{nullptr, 0, 5, 0};
    EXPECT_FALSE(repeat.Same(Key(), noColumns));
}

} // namespace
