// SPDX-License-Identifier: MIT
// The cute button's state machine driven through real input: setters and repaints, Down and
// speed-button presses, bevels under focus, keys and the pointer, the drop-down and its delay,
// clicks that pile up during a slow handler, hover colours, and the dialog keys.
#include "gui/Menus.h"
#include "gui/StdCtrls.h"
#include "tests/support/CuteButtonFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace vx;
using namespace vx::button;
using namespace vxtest;
using vx::backend::MouseButton;

namespace {

// Drives a TCuteButton placed by CuteButtonFixture with synthetic input and a scripted clock from
// the hl helpers, then checks its bevels, its flags, the clicks it fires and the menus it shows.
// CuteButtonTest attaches recording handlers to the stock mouse and click events, so each test can
// compare the order of events it saw. Table-driven tests run their rows one after another on the
// same button, so each row starts from the state the earlier rows left. The parameterised suites
// build a fresh fixture for each case. Those cases are named by their Name field, both in test
// names and through PrintTo.
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_A = 0x41;

// Records the stock mouse and click events in the order they fire.
class CuteButtonTest : public CuteButtonFixture {
public:
    // The caption's ampersand makes 'g' the accelerator that the drop-down cases type. The final
    // Pump flushes whatever the setup queued, so that no test starts with stale events.
    void SetUp() override {
        CuteButtonFixture::SetUp();
        button->SetCaption(u"&Go");
        // The press tag records whether the mouse is already captured when OnMouseDown runs. The
        // speed-button test relies on this to tell a press made with the previous release pending
        // from an ordinary one.
        button->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            events.push_back(button->MouseCapture() ? "down/held" : "down/free");
        };
        button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
            events.push_back("up");
        };
        button->OnClick = [this](TObject*) {
            events.push_back("click");
            // Saves the outer bevel as it is inside the click, so the bevel cases can check that a
            // key click fires while the button still looks pressed.
            outerInClick = button->BevelOuter();
            ++clicks;
        };
        hl::Pump();
    }

    // A menu of one item, for the button to drop down.
    TPopupMenu* GiveMenu(int delay) {
        // Both objects are owned by the form, so the form releases them unless a test deletes the
        // menu first.
        auto* menu = new TPopupMenu(form);
        auto* item = new TMenuItem(form);
        item->SetCaption(u"Item");
        menu->Add(item);
        button->SetDropDownMenu(menu);
        button->SetDropDownDelay(delay);
        return menu;
    }

    // Hands back the events recorded so far and leaves the list empty, so each step compares only
    // what it caused.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    std::optional<TBevelCut> outerInClick;
    int clicks = 0;
};

TEST_F(CuteButtonTest, HoldsNoChildrenAndTakesNoDoubleClicks) {
    EXPECT_EQ(button->ControlStyle() & (csAcceptsControls | csDoubleClicks), 0u);
    EXPECT_EQ(button->BoundsRect(), (TRect{20, 20, 95, 45}));
    EXPECT_TRUE(button->TabStop());
}

// One step of the setter table. Repaints is the exact number of repaints expected, 1 or 0. Holds,
// when set, checks the stored value after the change.
struct SetterStep {
    const char* Name;
    std::function<void(TCuteButton&)> Change;
    bool Repaints;
    std::function<bool(TCuteButton&)> Holds; // may be empty
};

// One button goes through the steps in order; each step sees the state the earlier ones left.
TEST_F(CuteButtonTest, SettersStoreAndRepaintOnlyWhereTheyShould) {
    // A 16 by 16 bitmap gives the picture step a size it can check after the copy.
    TPicture picture;
    picture.Bitmap().SetSize(16, 16);
    auto* menu = new TPopupMenu(form);
    // Negative margins collapse to -1. So -5 on a button already at -1 is no change and does not
    // repaint, while -7 after 3 changes the value from 3 to -1 and repaints. Setting a value equal
    // to the current one is expected to skip the repaint, except for the two group spaces. The
    // disabled colour and its switch are stored while the button is enabled, but they only repaint
    // once it is disabled.
    const SetterStep steps[] = {
        {"MarginX -1 on a new button", [](auto& b) { b.SetMarginX(-1); }, false,
         [](auto& b) { return b.MarginX() == -1; }},
        {"MarginX -5 means none", [](auto& b) { b.SetMarginX(-5); }, false,
         [](auto& b) { return b.MarginX() == -1; }},
        {"MarginX 3", [](auto& b) { b.SetMarginX(3); }, true,
         [](auto& b) { return b.MarginX() == 3; }},
        {"MarginX 3 again", [](auto& b) { b.SetMarginX(3); }, false,
         [](auto& b) { return b.MarginX() == 3; }},
        {"MarginX -7 back to none", [](auto& b) { b.SetMarginX(-7); }, true,
         [](auto& b) { return b.MarginX() == -1; }},
        {"MarginY -5 means none", [](auto& b) { b.SetMarginY(-5); }, false,
         [](auto& b) { return b.MarginY() == -1; }},
        {"MarginY 0", [](auto& b) { b.SetMarginY(0); }, true,
         [](auto& b) { return b.MarginY() == 0; }},
        {"Layout unchanged", [](auto& b) { b.SetLayout(tlCenter); }, false, {}},
        {"Layout top", [](auto& b) { b.SetLayout(tlTop); }, true, {}},
        {"BevelShadowColor unchanged",
         [](auto& b) { b.SetBevelShadowColor(clBtnShadow); },
         false,
         {}},
        {"BevelShadowColor", [](auto& b) { b.SetBevelShadowColor(clRed); }, true, {}},
        {"BevelHighlightColor", [](auto& b) { b.SetBevelHighlightColor(clBlue); }, true, {}},
        {"ShowFocusRect", [](auto& b) { b.SetShowFocusRect(true); }, true, {}},
        {"ShowFocusRect again", [](auto& b) { b.SetShowFocusRect(true); }, false, {}},
        {"DropDownMenu", [menu](auto& b) { b.SetDropDownMenu(menu); }, true, {}},
        {"DropDownMenu again", [menu](auto& b) { b.SetDropDownMenu(menu); }, false, {}},
        {"DropDownDelay", [](auto& b) { b.SetDropDownDelay(500); }, false, {}},
        {"GrpLeftSpace unchanged", [](auto& b) { b.SetGrpLeftSpace(4); }, true, {}},
        {"GrpRightSpace unchanged", [](auto& b) { b.SetGrpRightSpace(4); }, true, {}},
        {"Flat", [](auto& b) { b.SetFlat(true); }, true,
         [](auto& b) { return b.BevelInner() == bvNone; }},
        {"Flat again", [](auto& b) { b.SetFlat(true); }, false, {}},
        {"Flat off", [](auto& b) { b.SetFlat(false); }, true,
         [](auto& b) { return b.BevelInner() == bvRaised; }},
        {"Picture of another object", [&picture](auto& b) { b.SetPicture(picture); }, true,
         [](auto& b) { return b.Picture().HasBitmap() && b.Picture().Bitmap().Width() == 16; }},
        {"Picture of its own", [](auto& b) { b.SetPicture(b.Picture()); }, false, {}},
        {"DisabledColor while enabled", [](auto& b) { b.SetDisabledColor(clRed); }, false,
         [](auto& b) { return b.DisabledColor() == clRed; }},
        {"UseDisabledColor while enabled", [](auto& b) { b.SetUseDisabledColor(true); }, false,
         [](auto& b) { return b.UseDisabledColor(); }},
        {"Enabled off", [](auto& b) { b.SetEnabled(false); }, true, {}},
        {"DisabledColor while disabled", [](auto& b) { b.SetDisabledColor(clBlue); }, true, {}},
        {"DisabledColor unchanged", [](auto& b) { b.SetDisabledColor(clBlue); }, false, {}},
        {"UseDisabledColor while disabled",
         [](auto& b) { b.SetUseDisabledColor(false); },
         true,
         {}},
        {"Enabled on", [](auto& b) { b.SetEnabled(true); }, true, {}},
    };
    // RepaintsAfter counts the repaints the change causes. The step expects exactly one or none.
    for (const SetterStep& step : steps) {
        SCOPED_TRACE(step.Name);
        EXPECT_EQ(RepaintsAfter([&] { step.Change(*button); }), step.Repaints ? 1 : 0);
        if (step.Holds) {
            EXPECT_TRUE(step.Holds(*button));
        }
    }
}

// Rows share one button. The last row sees the inner bevel that the row before it lowered, so
// clearing Down restores only the outer bevel.
TEST_F(CuteButtonTest, DownActsOnlyInSpeedButtonMode) {
    struct Row {
        bool Speed;
        bool Value;
        bool Down;
        TBevelCut Outer;
        TBevelCut Inner;
    };
    const Row rows[] = {
        {false, true, false, bvNone, bvRaised},
        {false, false, false, bvNone, bvRaised},
        {true, true, true, bvLowered, bvLowered},
        {true, false, false, bvRaised, bvLowered}, // the inner bevel stays lowered
    };
    // Outside speed-button mode, Down stays false whatever is assigned. In that mode the value
    // sticks, and it drives both bevels.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "speed " << r.Speed << " Down := " << r.Value);
        button->SetIsSpeedButton(r.Speed);
        button->SetDown(r.Value);
        EXPECT_EQ(button->Down(), r.Down);
        EXPECT_EQ(button->BevelOuter(), r.Outer);
        EXPECT_EQ(button->BevelInner(), r.Inner);
    }
}

// The second press finds the first release's steps still to run. They run first, firing "up" and
// letting go of the mouse, so OnMouseDown then sees no capture.
TEST_F(CuteButtonTest, SpeedButtonPressesToggleAndTheSecondReleasesBeforeItsPress) {
    struct Step {
        const char* Name;
        bool Press;
        bool Down;
        TBevelCut Outer;
        std::optional<TBevelCut> Inner;
        std::vector<std::string> Events;
    };
    const Step steps[] = {
        {"first press", true, true, bvLowered, bvLowered, {"down/held"}},
        {"first release", false, true, bvLowered, bvLowered, {"up", "click"}},
        // Put up by the press, whose release steps run (and let go of the mouse) at once.
        {"second press", true, false, bvRaised, std::nullopt, {"up", "down/free"}},
        {"second release", false, false, bvRaised, std::nullopt, {"up", "click"}},
    };
    // Focusing first and then discarding its events leaves only the presses' own events to
    // compare.
    button->SetIsSpeedButton(true);
    Focus(button);
    TakeEvents();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        if (s.Press) {
            Press();
        } else {
            Release();
        }
        EXPECT_EQ(button->Down(), s.Down);
        EXPECT_EQ(button->BevelOuter(), s.Outer);
        // The inner bevel is not checked after the second press.
        if (s.Inner) {
            EXPECT_EQ(button->BevelInner(), *s.Inner);
        }
        EXPECT_EQ(TakeEvents(), s.Events);
    }
}

// TabFocusUp is applied before Act runs. Clicks and OuterInClick are compared after it, and
// OuterInClick stays empty when no click fired.
struct BevelCase {
    const char* Name;
    bool TabFocusUp;
    std::function<void(CuteButtonTest&)> Act;
    TBevelCut Outer;
    int Clicks;
    std::optional<TBevelCut> OuterInClick;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const BevelCase& c, std::ostream* os) {
    *os << c.Name;
}

class CuteButtonBevel : public CuteButtonTest, public ::testing::WithParamInterface<BevelCase> {};

// Every case must end with SpaceDown cleared, whether its space press clicked, was cancelled or
// never happened.
TEST_P(CuteButtonBevel, OuterBevelShowsTheState) {
    const BevelCase& c = GetParam();
    button->SetTabFocusUp(c.TabFocusUp);
    c.Act(*this);
    EXPECT_EQ(button->BevelOuter(), c.Outer);
    EXPECT_EQ(clicks, c.Clicks);
    EXPECT_EQ(outerInClick, c.OuterInClick);
    EXPECT_FALSE(button->SpaceDown());
}

// Shared by the two cases that only differ in TabFocusUp: with it the bevel rises to bvRaised,
// without it the bevel stays bvNone.
const auto FocusButton = [](CuteButtonTest& t) { t.Focus(t.button); };
// Lowers the outer bevel by hand, then moves the pointer over the button and off it again.
const auto LowerAndHover = [](CuteButtonTest& t) {
    // The bevel is set directly, so the case tests only how leaving the button restores the bevel.
    // The first point lies inside the button and the second lies below it.
    t.button->SetBevelOuter(bvLowered);
    hl::MouseMove(t.At(10, 5));
    hl::MouseMove(t.At(10, 40));
    hl::Pump();
};

// Pairs with the same Act but a different TabFocusUp show which resting bevel the button returns
// to: bvRaised with TabFocusUp, bvNone without.
INSTANTIATE_TEST_SUITE_P(
    Cases, CuteButtonBevel,
    ::testing::Values(
        BevelCase{"FocusRaises", true, FocusButton, bvRaised, 0, std::nullopt},
        BevelCase{"FocusWithoutTabFocusUpStaysFlat", false, FocusButton, bvNone, 0, std::nullopt},
        BevelCase{"FocusLossClears", true,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      // Moving the focus to the other control must clear the bevel that focusing
                      // raised.
                      t.Focus(t.other);
                  },
                  bvNone, 0, std::nullopt},
        // The press takes the focus first, so gaining it cannot raise what the press lowered.
        BevelCase{"PressOnAnUnfocusedButtonLowers", true, [](CuteButtonTest& t) { t.Press(); },
                  bvLowered, 0, std::nullopt},
        BevelCase{"PressOnAFocusedButtonLowers", true,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      t.Press();
                  },
                  bvLowered, 0, std::nullopt},
        BevelCase{"SpaceReleaseClicksWhileLoweredThenRestores", true,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      // The checks made in the middle show the button lowered, with its space flag
                      // set, before the release that clicks.
                      t.KeyDown(VK_SPACE);
                      EXPECT_EQ(t.button->BevelOuter(), bvLowered);
                      EXPECT_TRUE(t.button->SpaceDown());
                      t.KeyUp(VK_SPACE);
                  },
                  bvRaised, 1, bvLowered},
        BevelCase{"SpaceRestoresToNoneWithoutTabFocusUp", false,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      t.Key(VK_SPACE);
                  },
                  bvNone, 1, bvLowered},
        BevelCase{"AnotherKeyCancelsTheSpacePress", true,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      t.KeyDown(VK_SPACE);
                      // A second key while space is held cancels the press at once: the bevel
                      // comes back up and the release of space then fires no click.
                      t.KeyDown(VK_A);
                      EXPECT_EQ(t.button->BevelOuter(), bvRaised);
                      EXPECT_FALSE(t.button->SpaceDown());
                      t.KeyUp(VK_A);
                      t.KeyUp(VK_SPACE);
                  },
                  bvRaised, 0, std::nullopt},
        BevelCase{"EnterClicksWhileLoweredThenRestores", true,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      t.Key(VK_RETURN);
                  },
                  bvRaised, 1, bvLowered},
        BevelCase{"DisabledIgnoresSpaceAndEnter", true,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      // The button is disabled after it takes the focus. The bevel it raised
                      // stays, and neither key clicks.
                      t.button->SetEnabled(false);
                      t.Key(VK_SPACE);
                      t.Key(VK_RETURN);
                  },
                  bvRaised, 0, std::nullopt},
        BevelCase{"PointerLeavingAnUnfocusedButtonClears", true, LowerAndHover, bvNone, 0,
                  std::nullopt},
        BevelCase{"PointerLeavingAFocusedButtonKeepsIt", true,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      LowerAndHover(t);
                  },
                  bvLowered, 0, std::nullopt},
        BevelCase{"PointerLeavingAFocusedButtonWithoutTabFocusUpClears", false,
                  [](CuteButtonTest& t) {
                      t.Focus(t.button);
                      LowerAndHover(t);
                  },
                  bvNone, 0, std::nullopt}),
    [](const ::testing::TestParamInfo<BevelCase>& info) { return info.param.Name; });

// Ways of pressing a button that has a drop-down menu, and what each ends with.
struct DropCase {
    // Delay is the value given to SetDropDownDelay. Menus is how many menus must have been shown
    // and Clicks how many OnClick calls, both counted after Act and a further second of run time.
    const char* Name;
    int Delay;
    std::function<void(CuteButtonTest&)> Act;
    size_t Menus;
    int Clicks;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.Name;
}

class CuteButtonDrop : public CuteButtonTest, public ::testing::WithParamInterface<DropCase> {};

// A fresh one-item menu is attached for each case.
TEST_P(CuteButtonDrop, OpensTheMenuOrClicks) {
    const DropCase& c = GetParam();
    GiveMenu(c.Delay);
    c.Act(*this);
    // The extra second lets any pending delay run out, so a drop that should have been cancelled
    // would show up here.
    RunFor(1000);
    ASSERT_EQ(hl::ShownMenus().size(), c.Menus);
    for (const hl::ShownMenu& m : hl::ShownMenus()) {
        // Each menu must open at the button's bottom-left corner in screen coordinates, and it
        // must list the single item.
        EXPECT_EQ(m.At, button->ClientToScreen({0, button->Height()})) << "below the button";
        EXPECT_EQ(m.Entries.size(), 1u);
    }
    EXPECT_EQ(clicks, c.Clicks);
    EXPECT_FALSE(button->DroppedDown());
    // No case may leave the button dropped, waiting to drop, or holding space.
    EXPECT_FALSE(button->DropDownPending());
    EXPECT_FALSE(button->SpaceDown());
}

// Releases the left button over the form, beside the button.
const auto ReleaseBeside = [](CuteButtonTest& t) {
    // The move reports the left button still held, so the release lands on the form beside the
    // button rather than on it, and no click may follow.
    hl::MouseMove(t.At(10, 60), backend::ShiftLeft);
    hl::MouseUp(t.At(10, 60));
    hl::Pump();
};
// Types 'g', the accelerator that the "&Go" caption sets up.
const auto Accelerator = [](CuteButtonTest&) {
    hl::Char(u'g');
    hl::Pump();
};
// Holds a key on the focused button for `ms`, as a keyboard does: after 250 ms the key-down
// repeats every 33 ms until the release.
const auto HoldKey = [](uint16_t key, uint64_t ms) {
    // With ms 1500 the repeats fall at 250, 283 and so on up to 1471 ms, 38 in all, and the key is
    // released at 1500. Each wait is measured from start, so time spent handling earlier keys is
    // not added to later ones.
    return [key, ms](CuteButtonTest& t) {
        t.Focus(t.button);
        const uint64_t start = hl::Now();
        t.KeyDown(key);
        // The loop starts at 250, so a hold of 250 ms or less sends no repeat.
        for (uint64_t at = 250; at < ms; at += 33) {
            t.RunFor(start + at - hl::Now());
            t.KeyDown(key); // still held: an auto-repeat
        }
        t.RunFor(start + ms - hl::Now());
        t.KeyUp(key);
    };
};

INSTANTIATE_TEST_SUITE_P(
    Cases, CuteButtonDrop,
    ::testing::Values(
        // The release was queued before the menu opened: its click is swallowed.
        DropCase{"LeftPressAtOnceWithTheReleaseQueued", 0,
                 [](CuteButtonTest& t) {
                     // With no delay, both events are queued before one Pump. The release is
                     // already waiting when the press opens the menu.
                     hl::MouseDown(t.At(10, 10));
                     hl::MouseUp(t.At(10, 10));
                     hl::Pump();
                 },
                 1, 0},
        DropCase{"LeftPressReleasedAfter100msClicks", 500,
                 [](CuteButtonTest& t) {
                     // Releasing 100 ms into a 500 ms delay must cancel the drop and click
                     // instead.
                     t.Press();
                     t.RunFor(100);
                     EXPECT_TRUE(t.button->DropDownPending());
                     t.Release();
                 },
                 0, 1},
        // A menu's own loop takes the release of the press that opened it; the scripted menu
        // has no loop, so the release is made where no window is.
        DropCase{"LeftPressHeld600msDrops", 500,
                 [](CuteButtonTest& t) {
                     // After 600 ms the 500 ms delay has passed and the menu is open, so the
                     // release that follows must not count as a click.
                     t.Press();
                     t.RunFor(600);
                     hl::MouseUp(CuteButtonFixture::Nowhere);
                     hl::Pump();
                 },
                 1, 0},
        DropCase{"LeftPressReleasedBesideCancels", 500,
                 [](CuteButtonTest& t) {
                     t.Press();
                     t.RunFor(100);
                     ReleaseBeside(t);
                 },
                 0, 0},
        DropCase{"RightReleaseCancelsThePendingDrop", 500,
                 [](CuteButtonTest& t) {
                     // The right press and release come while the left press is still pending. The
                     // right release alone must clear the pending drop.
                     t.Press();
                     t.RunFor(100);
                     t.Press(10, 10, MouseButton::Right);
                     t.Release(10, 10, MouseButton::Right);
                     EXPECT_FALSE(t.button->DropDownPending());
                     // Waiting past the delay shows that no menu opens late. The left release
                     // beside the button then adds no click.
                     t.RunFor(600);
                     ReleaseBeside(t);
                 },
                 0, 0},
        DropCase{"KeyReleaseCancelsThePendingDrop", 500,
                 [](CuteButtonTest& t) {
                     // A full key press cancels the pending drop, but the left release on the
                     // button still clicks once.
                     t.Press();
                     t.Key(VK_A);
                     t.RunFor(600);
                     t.Release();
                 },
                 0, 1},
        DropCase{"EnterAtOnceDrops", 0,
                 [](CuteButtonTest& t) {
                     // With a delay of 0, Enter drops the menu instead of clicking. The next case
                     // shows that with a delay it clicks.
                     t.Focus(t.button);
                     t.Key(VK_RETURN);
                 },
                 1, 0},
        DropCase{"EnterWithADelayClicks", 500,
                 [](CuteButtonTest& t) {
                     t.Focus(t.button);
                     t.Key(VK_RETURN);
                 },
                 0, 1},
        DropCase{"AcceleratorAtOnceDrops", 0, Accelerator, 1, 0},
        DropCase{"AcceleratorWithADelayClicks", 500, Accelerator, 0, 1},
        DropCase{"SpaceAtOnceDrops", 0,
                 [](CuteButtonTest& t) {
                     t.Focus(t.button);
                     t.Key(VK_SPACE);
                 },
                 1, 0},
        DropCase{"SpaceHeld600msDrops", 500,
                 [](CuteButtonTest& t) {
                     // Holding space past the 500 ms delay drops the menu, and the release then
                     // makes no click.
                     t.Focus(t.button);
                     t.KeyDown(VK_SPACE);
                     t.RunFor(600);
                     t.KeyUp(VK_SPACE);
                 },
                 1, 0},
        // A held key repeats; the repeat does not restart the delay.
        DropCase{"SpaceRepeatKeepsTheFirstDelay", 500,
                 [](CuteButtonTest& t) {
                     t.Focus(t.button);
                     t.KeyDown(VK_SPACE);
                     // 300 plus 250 is 550 ms since the first key-down but only 250 ms since the
                     // repeat. A menu at this point proves the repeat left the original timer
                     // running.
                     t.RunFor(300);
                     t.KeyDown(VK_SPACE);
                     t.RunFor(250);
                     EXPECT_EQ(hl::ShownMenus().size(), 1u) << "500 ms after the first press";
                     t.KeyUp(VK_SPACE);
                 },
                 1, 0},
        // Held past the menu: the repeats that follow neither open it again nor make the
        // release a click.
        DropCase{"SpaceHeldWithAutoRepeatDropsOnce", 500, HoldKey(VK_SPACE, 1500), 1, 0},
        DropCase{"SpaceHeldAtOnceWithAutoRepeatDropsOnce", 0, HoldKey(VK_SPACE, 1500), 1, 0},
        DropCase{"EnterHeldAtOnceWithAutoRepeatDropsOnce", 0, HoldKey(VK_RETURN, 1500), 1, 0},
        DropCase{"SpaceReleasedEarlyClicksOnce", 500,
                 [](CuteButtonTest& t) {
                     // Releasing space 100 ms into the delay clicks once and shows no menu.
                     t.Focus(t.button);
                     t.KeyDown(VK_SPACE);
                     t.RunFor(100);
                     t.KeyUp(VK_SPACE);
                 },
                 0, 1},
        DropCase{"AnotherKeyCancelsTheSpacePress", 500,
                 [](CuteButtonTest& t) {
                     // Unlike the mouse case, a key press during a space press cancels the click
                     // too. The case ends with no menu and no click.
                     t.Focus(t.button);
                     t.KeyDown(VK_SPACE);
                     t.Key(VK_A);
                     t.KeyUp(VK_SPACE);
                 },
                 0, 0}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.Name; });

// Deleting the menu must clear the button's pointer to it. After that, a press and release click
// normally, and no menu appears.
TEST_F(CuteButtonTest, ForgetsADestroyedMenu) {
    delete GiveMenu(0);
    EXPECT_EQ(button->DropDownMenu(), nullptr);
    Press();
    Release();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(hl::ShownMenus().empty());
}

// The press leaves a drop pending, then the button is deleted before the delay runs out.
TEST_F(CuteButtonTest, DestroyingTheButtonCancelsThePendingDrop) {
    GiveMenu(500);
    Press();
    ASSERT_TRUE(button->DropDownPending());
    delete button;
    button = nullptr;
    // The release goes to Nowhere because no button is left to receive it. The second of run time
    // passes the 500 ms delay, and no menu may appear.
    hl::MouseUp(Nowhere);
    RunFor(1000);
    EXPECT_TRUE(hl::ShownMenus().empty());
}

// Egnore is passed to SetEgnoreContClick. Runs is how many times the handler must have run after
// the first click and the five that arrive during it.
struct PileUpCase {
    const char* Name;
    bool Egnore;
    int Runs;
};

void PrintTo(const PileUpCase& c, std::ostream* os) {
    *os << c.Name;
}

class CuteButtonPileUp : public CuteButtonTest, public ::testing::WithParamInterface<PileUpCase> {};

TEST_P(CuteButtonPileUp, ClicksQueuedDuringASlowHandler) {
    const PileUpCase& c = GetParam();
    // Runs is 1 when the value is true and 6 when it is false.
    button->SetEgnoreContClick(c.Egnore);
    const TPoint p = At(10, 10);
    int runs = 0;
    // Replaces the fixture's click handler. runs is held by reference and the click point by
    // value, so the scheduled clicks hit the same spot.
    button->OnClick = [&runs, p](TObject*) {
        // Only the first run schedules the five extra clicks, so the later runs it causes return
        // at once.
        if (++runs == 1) {
            // Two seconds of work, during which the user clicks five more times.
            for (int i = 1; i <= 5; ++i) {
                // The clicks fall at 300, 600, 900, 1200 and 1500 ms, all inside the 2000 ms that
                // the handler then lets pass.
                hl::After(uint64_t(i) * 300, [p] { hl::Click(p); });
            }
            hl::Advance(2000);
        }
    };
    // One Pump handles the first click, the nested time and whatever clicks were queued during it.
    hl::Click(p);
    hl::Pump();
    EXPECT_EQ(runs, c.Runs);
    // Checks that the handler is still set after the burst.
    EXPECT_TRUE(button->OnClick != nullptr) << "the handler is attached again";
    // A click made after the burst must run the handler exactly once more.
    hl::Click(p);
    hl::Pump();
    EXPECT_EQ(runs, c.Runs + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CuteButtonPileUp,
                         ::testing::Values(PileUpCase{"Dropped", true, 1},
                                           PileUpCase{"Delivered", false, 6}),
                         [](const ::testing::TestParamInfo<PileUpCase>& info) {
                             return info.param.Name;
                         });

// Rows run on the same button. Each row sets the colour back to yellow and sets its own hover
// colour first.
TEST_F(CuteButtonTest, HoverReportsShiftAndPositionAndMayRecolour) {
    struct Row {
        bool UseMouseColor;
        TColor AfterEnter;
        TColor AfterLeave;
    };
    // With UseMouseColor, entering paints the hover colour and leaving sets clBtnFace rather than
    // the yellow set before. Without it, the colour stays yellow throughout.
    const Row rows[] = {{true, clRed, clBtnFace}, {false, clYellow, clYellow}};
    std::vector<std::string> seen;
    // Each entry records the event name, the shift state as an integer, and the point passed to
    // the handler.
    auto record = [&seen](const char* what) {
        return [&seen, what](TObject*, TShiftState shift, int x, int y) {
            seen.push_back(std::string(what) + " " + std::to_string(shift) + " " +
                           std::to_string(x) + "," + std::to_string(y));
        };
    };
    button->OnMouseEnter = record("enter");
    button->OnMouseLeave = record("leave");
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "UseMouseColor " << r.UseMouseColor);
        seen.clear();
        button->SetColor(clYellow); // the design-time colour
        button->SetMouseEnterColor(clRed);
        button->SetUseMouseColor(r.UseMouseColor);
        hl::KeyDown(0x10); // Shift, held while the pointer enters
        hl::MouseMove(At(10, 5));
        hl::Pump();
        EXPECT_EQ(button->Color(), r.AfterEnter);
        hl::KeyUp(0x10);
        hl::MouseMove(At(12, 40));
        hl::Pump();
        EXPECT_EQ(button->Color(), r.AfterLeave);
        // Enter is reported with Shift held at 10,5. Leave is reported with no shift at 12,40,
        // because Shift was released before the pointer left.
        const std::vector<std::string> expected{"enter " + std::to_string(ssShift) + " 10,5",
                                                "leave 0 12,40"};
        EXPECT_EQ(seen, expected);
    }
}

// Default and Cancel set the button's dialog roles, and Key and Shift are the key sent. Clicks is
// the expected OnClick count. No case may show a menu.
struct DialogKeyCase {
    const char* Name;
    bool Default;
    bool Cancel;
    bool Enabled;
    uint16_t Key;
    TShiftState Shift;
    int Clicks;
};

void PrintTo(const DialogKeyCase& c, std::ostream* os) {
    *os << c.Name;
}

class CuteButtonDialogKey : public CuteButtonTest,
                            public ::testing::WithParamInterface<DialogKeyCase> {};

// The focus stays on the panel, so only the dialog key can reach the button.
TEST_P(CuteButtonDialogKey, ClicksOnlyAnUnmodifiedKeyItAnswers) {
    // The menu has no delay, so a key that wrongly dropped it would show up in ShownMenus.
    const DialogKeyCase& c = GetParam();
    GiveMenu(0); // a dialog key clicks, never drops down
    button->SetDefault(c.Default);
    button->SetCancel(c.Cancel);
    button->SetEnabled(c.Enabled);
    // Key is not sent to the button itself, so it can only reach the button as a dialog key.
    Key(c.Key, c.Shift);
    EXPECT_EQ(clicks, c.Clicks);
    EXPECT_TRUE(hl::ShownMenus().empty());
}

// Escape clicks only a cancel button and Enter only a default one. Any of Shift, Ctrl or Alt stops
// the click, and so does a disabled button.
INSTANTIATE_TEST_SUITE_P(
    Cases, CuteButtonDialogKey,
    ::testing::Values(DialogKeyCase{"EscapeClicksCancel", false, true, true, VK_ESCAPE, 0, 1},
                      DialogKeyCase{"ShiftEscape", false, true, true, VK_ESCAPE, ssShift, 0},
                      DialogKeyCase{"CtrlEscape", false, true, true, VK_ESCAPE, ssCtrl, 0},
                      DialogKeyCase{"AltEscape", false, true, true, VK_ESCAPE, ssAlt, 0},
                      DialogKeyCase{"EnterLeavesCancelAlone", false, true, true, VK_RETURN, 0, 0},
                      DialogKeyCase{"EnterClicksDefault", true, false, true, VK_RETURN, 0, 1},
                      DialogKeyCase{"CtrlEnter", true, false, true, VK_RETURN, ssCtrl, 0},
                      DialogKeyCase{"ShiftEnter", true, false, true, VK_RETURN, ssShift, 0},
                      DialogKeyCase{"EscapeLeavesDefaultAlone", true, false, true, VK_ESCAPE, 0, 0},
                      DialogKeyCase{"DisabledCancel", false, true, false, VK_ESCAPE, 0, 0},
                      DialogKeyCase{"DisabledDefault", true, false, false, VK_RETURN, 0, 0}),
    [](const ::testing::TestParamInfo<DialogKeyCase>& info) { return info.param.Name; });

// The plain push button sits below the cute button and counts its own clicks. Each row shows which
// of the two takes Enter.
TEST_F(CuteButtonTest, APushButtonWithTheFocusTakesEnterFromTheDefaultButton) {
    auto* push = new TButton(form);
    push->SetParent(form);
    push->SetBounds(20, 100, 75, 25);
    int pushClicks = 0;
    push->OnClick = [&pushClicks](TObject*) { ++pushClicks; };
    struct Row {
        const char* Focused;
        bool Default;
        bool Active;
        int Clicks;
        int PushClicks;
    };
    // Active reports whether the default button would answer Enter. A focused push button takes
    // that from it, and Enter clicks the push button instead.
    const Row rows[] = {
        {"panel", true, true, 1, 0},
        {"push button", true, false, 0, 1},
        {"cute button", true, true, 1, 0},
        // Not default: Enter reaches the focused button as a key.
        {"cute button", false, false, 1, 0},
        {"panel", false, false, 0, 0},
    };
    // Each row moves the focus to the panel first, so focusing its target is always a real change
    // of focus.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.Focused << ", default " << r.Default);
        clicks = 0;
        pushClicks = 0;
        Focus(other);
        button->SetDefault(r.Default);
        const std::string focused = r.Focused;
        // Maps the row's label to the control that gets the focus: the panel, the push button, or
        // otherwise the cute button.
        Focus(focused == "panel"         ? static_cast<TWinControl*>(other)
              : focused == "push button" ? static_cast<TWinControl*>(push)
                                         : static_cast<TWinControl*>(button));
        EXPECT_EQ(button->Active(), r.Active);
        Key(VK_RETURN);
        EXPECT_EQ(clicks, r.Clicks);
        EXPECT_EQ(pushClicks, r.PushClicks);
    }
}

// Default is set before the button has a parent. The check shows that Active is true once the
// parent is set and the button's window exists.
TEST_F(CuteButtonTest, ADefaultButtonIsActiveOnceItsWindowExists) {
    auto* late = new TCuteButton(form);
    late->SetDefault(true);
    late->SetParent(form); // the form's window exists, so the button's is made now
    EXPECT_TRUE(late->Active());
}

} // namespace
