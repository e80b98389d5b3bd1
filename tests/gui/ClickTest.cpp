// SPDX-License-Identifier: MIT
// Quick clicks as a person makes them: a click after typing, on a neighbouring control or on a
// push button is never taken for the second half of a double click; and the focused push
// button shows the focus rectangle.
#include "gui/Application.h"
#include "gui/Buttons.h"
#include "gui/CustomControl.h"
#include "gui/Form.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace hl = vx::headless;
using namespace vx;

namespace {

// A windowed control that takes the focus when clicked, as the bordered edit does.
class ClickCounter : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Clicks = 0;
    int DoubleClicks = 0;
    void Click() override {
        ++Clicks;
        TCustomControl::Click();
        SetFocus();
    }
    void DblClick() override { ++DoubleClicks; }
};

// A control drawn on its parent, so that two of them share the parent's window.
class GraphicCounter : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Clicks = 0;
    int DoubleClicks = 0;
    void Click() override { ++Clicks; }
    void DblClick() override { ++DoubleClicks; }

protected:
    void Paint(TCanvas&) override {}
};

class ClickTest : public vxtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(100, 100, 300, 200);
        form->SetVisible(true);
        hl::Pump();
    }
    template <class T> T* Add(int x, int y, int width, int height) {
        auto* c = new T(form);
        c->SetParent(form);
        c->SetBounds(x, y, width, height);
        hl::Pump();
        return c;
    }
    TPoint At(int x, int y) const { return form->ClientToScreen({x, y}); }
    static void Click(TPoint p) {
        hl::Click(p);
        hl::Pump();
    }

    TForm* form = nullptr;
    ClickCounter* other = nullptr;
};

TEST_F(ClickTest, ASecondQuickPressIsADoubleClickOnlyWithNothingInBetween) {
    struct Case {
        const char* Name;
        std::function<void()> Between;
        int Clicks;
        int DoubleClicks;
    } cases[] = {
        {"nothing", [] {}, 1, 1},
        {"a held shift repeating", [] { hl::KeyDown(0x10, backend::ShiftShift); }, 1, 1},
        {"a typed key", [] { hl::PressKey('A', u'a'); }, 2, 0},
        {"Tab", [] { hl::PressKey(0x09, u'\t'); }, 2, 0},
        {"the focus moved away", [this] { other->SetFocus(); }, 2, 0},
    };
    other = Add<ClickCounter>(200, 10, 50, 24);
    int top = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* counter = Add<ClickCounter>(10, top, 100, 24);
        const TPoint p = At(50, top + 10);
        top += 30;
        Click(p);
        c.Between();
        hl::Pump();
        Click(p); // no time has passed: the system makes this a double click
        hl::KeyUp(0x10);
        hl::Pump();
        EXPECT_EQ(counter->Clicks, c.Clicks);
        EXPECT_EQ(counter->DoubleClicks, c.DoubleClicks);
        hl::Advance(1000);
    }
}

TEST_F(ClickTest, AQuickClickOnTheNeighbourOfAGraphicControlIsAClick) {
    // Both lie on the form's window, so the system pairs the two presses.
    auto* left = Add<GraphicCounter>(10, 10, 40, 20);
    auto* right = Add<GraphicCounter>(50, 10, 40, 20);
    Click(At(49, 20));
    Click(At(50, 20));
    EXPECT_EQ(left->Clicks, 1);
    EXPECT_EQ(right->Clicks, 1);
    EXPECT_EQ(left->DoubleClicks + right->DoubleClicks, 0);
}

TEST_F(ClickTest, ADoubleClickOnAPushButtonClicksTwice) {
    auto* button = Add<TButton>(10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    Click(At(40, 20));
    Click(At(40, 20));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ClickTest, OnlyTheFocusedPushButtonShowsTheFocusRectangle) {
    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas().Brush.SetColor(clRed);
    glyph.Canvas().FillRect({0, 0, 16, 16});
    auto* plain = Add<TButton>(10, 10, 75, 25);
    auto* bare = Add<TBitBtn>(10, 40, 75, 25);
    auto* pictured = Add<TBitBtn>(10, 70, 120, 25);
    pictured->SetGlyph(glyph);
    TButton* buttons[] = {plain, bare, pictured};
    for (TButton* focused : buttons) {
        focused->SetFocus();
        hl::Pump();
        for (TButton* b : buttons) {
            b->Invalidate();
        }
        hl::ClearApiLog();
        hl::Pump();
        for (TButton* b : buttons) {
            SCOPED_TRACE(std::string(b == plain  ? "plain"
                                     : b == bare ? "bare"
                                                 : "pictured") +
                         (b == focused ? ", focused" : ", not focused"));
            const auto window = int64_t(reinterpret_cast<uintptr_t>(b->Handle()));
            std::vector<std::vector<int64_t>> rects;
            for (const hl::ApiCall& c : hl::ApiCalls("FocusRect")) {
                if (c.Args.back() == window) {
                    rects.push_back({c.Args.begin(), c.Args.end() - 1});
                }
            }
            // Drawn once (it inverts: twice would erase it), inside the frame.
            const TRect r = b->ClientRect();
            using Rects = std::vector<std::vector<int64_t>>;
            const Rects expected =
                b == focused ? Rects{{4, 4, r.Right - 4, r.Bottom - 4}} : Rects{};
            EXPECT_EQ(rects, expected);
        }
    }
}

} // namespace
