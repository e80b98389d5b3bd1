// SPDX-License-Identifier: MIT
// Forms after the monitors change: one that no monitor shows any more comes back onto the
// nearest, whole; every other form stays where it is.
#include "gui/Application.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

namespace hl = vx::headless;
using namespace vx;

namespace {

// One monitor change: the monitors before it, where the form's window starts and whether it is
// shown, the monitors after it, and where the form must end up.
struct DisplayCase {
    const char* Name;
    std::vector<TRect> Before;
    TRect Window; // the form's window rectangle
    bool Visible;
    std::vector<TRect> After;
    TRect Expected;
};

// Lets the test's failure messages show a case by its name.
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.Name;
}

class DisplayChange : public vxtest::HeadlessTest,
                      public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayChange, FormOffEveryMonitorMovesOntoTheNearest) {
    const DisplayCase& c = GetParam();
    hl::SetMonitors(c.Before);
    auto* form = new TForm(Application);
    form->SetBounds(c.Window.Left, c.Window.Top, c.Window.Width(), c.Window.Height());
    form->SetVisible(c.Visible);
    // Asking for the handle creates the window even when the form is not shown, so a hidden form
    // is also moved.
    form->Handle(); // a hidden form has its window too
    hl::Pump();
    hl::SetMonitors(c.After);
    hl::Pump();
    // Both the form's own bounds and the headless window's bounds must match, so the move reaches
    // the window as well as the form.
    EXPECT_EQ(form->BoundsRect(), c.Expected);
    EXPECT_EQ(hl::Window(form->Handle())->Bounds, c.Expected);
    // Moving the form never changes whether it is shown.
    EXPECT_EQ(form->Visible(), c.Visible);
}

// The monitors are written as left, top, right, bottom. Left sits just left of Primary, with its
// right edge at 0. In StillPartlyShownStays, the form at 1200,700 still shows 80 by 100 pixels of
// Primary, so it stays where it is.
const TRect Primary{0, 0, 1280, 800};
const TRect Left{-1024, 0, 0, 768};
const TRect Wide{0, 0, 2560, 1440};

// A form off every monitor is pushed in until it is whole. ScreenShrankUnderIt: the form spans
// 2096..2512 by 1277..1516, so it ends at Primary's corner, 1280-416=864 and 800-239=561.
// JustBesideTheMonitor: starting at 1280, Primary's right edge, shows no pixel, so it also moves
// to 864. NearestOfTwoIsTheLeftOne: at -1500..-1084, the form is 60 pixels short of Left but 1084
// short of Primary, so it lands at -1024 and 768-239=529. A form larger than the monitor takes the
// monitor's whole rectangle.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayChange,
                         ::testing::Values(DisplayCase{"ScreenShrankUnderIt",
                                                       {Wide},
                                                       Bounds(2096, 1277, 416, 239),
                                                       true,
                                                       {Primary},
                                                       Bounds(864, 561, 416, 239)},
                                           DisplayCase{"StillPartlyShownStays",
                                                       {Wide},
                                                       Bounds(1200, 700, 416, 239),
                                                       true,
                                                       {Primary},
                                                       Bounds(1200, 700, 416, 239)},
                                           DisplayCase{"LeftMonitorRemoved",
                                                       {Left, Primary},
                                                       Bounds(-900, 100, 416, 239),
                                                       true,
                                                       {Primary},
                                                       Bounds(0, 100, 416, 239)},
                                           DisplayCase{"NearestOfTwoIsTheLeftOne",
                                                       {Wide},
                                                       Bounds(-1500, 900, 416, 239),
                                                       true,
                                                       {Left, Primary},
                                                       Bounds(-1024, 529, 416, 239)},
                                           DisplayCase{"JustBesideTheMonitor",
                                                       {Wide},
                                                       Bounds(1280, 100, 416, 239),
                                                       true,
                                                       {Primary},
                                                       Bounds(864, 100, 416, 239)},
                                           DisplayCase{"LargerThanTheMonitorIsClamped",
                                                       {Wide},
                                                       Bounds(1300, 0, 1600, 1000),
                                                       true,
                                                       {Primary},
                                                       Primary},
                                           DisplayCase{"HiddenFormToo",
                                                       {Wide},
                                                       Bounds(2096, 1277, 416, 239),
                                                       false,
                                                       {Primary},
                                                       Bounds(864, 561, 416, 239)}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                             // Each case name becomes the instance's test name, so names must stay
                             // distinct and use only letters, digits and underscores.
                             return info.param.Name;
                         });

} // namespace
