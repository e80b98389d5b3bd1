// SPDX-License-Identifier: MIT
// References that forget a component when it is destroyed.
#include "gui/ComponentRef.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vx;

namespace {

TEST(ComponentRefTest, BecomesNullWhenItsComponentIsDestroyed) {
    auto a = std::make_unique<TComponent>(nullptr);
    TComponentRef<TComponent> ref;
    EXPECT_EQ(ref.Get(), nullptr);
    ref = a.get();
    EXPECT_EQ(ref.Get(), a.get());
    a.reset();
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST(ComponentRefTest, FollowsOnlyItsCurrentComponent) {
    auto a = std::make_unique<TComponent>(nullptr);
    auto b = std::make_unique<TComponent>(nullptr);
    TComponentRef<TComponent> ref;
    TComponentRef<TComponent> same;
    ref = a.get();
    same = a.get();
    ref = b.get();
    a.reset(); // no longer watched by `ref`
    EXPECT_EQ(ref.Get(), b.get());
    EXPECT_EQ(same.Get(), nullptr);
    ref = nullptr;
    b.reset();
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST(ComponentRefTest, AReferenceMayGoBeforeItsComponent) {
    auto a = std::make_unique<TComponent>(nullptr);
    {
        TComponentRef<TComponent> ref;
        ref = a.get();
    }
    a.reset(); // must not tell the reference that is gone (ASan would see it)
    SUCCEED();
}

TEST(ComponentRefTest, AnOwnedComponentIsForgottenWithItsOwner) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* child = new TComponent(owner.get());
    TComponentRef<TComponent> ref;
    ref = child;
    owner.reset();
    EXPECT_EQ(ref.Get(), nullptr);
}

} // namespace
