// SPDX-License-Identifier: MIT
// The magnifier window: what it copies, when, and how selection and the about dialog pause it.
#include "platform/headless/headless.h"
#include "tests/support/MagnifierFixture.h"

#include <gtest/gtest.h>

using namespace vxtest;
using vx::TPoint;
using vx::TRect;

namespace {

// The destination and source rectangles of one StretchBlt, each as an origin plus extents.
struct CopyArgs {
    int64_t DestX, DestY, DestWidth, DestHeight, SourceX, SourceY, SourceWidth, SourceHeight;
};

// StretchBlt's arguments are recorded in call order: 0 is the destination DC, 1 to 4 the
// destination rectangle, 5 the source DC, 6 to 9 the source rectangle and 10 the raster operation.
// With no call recorded, the test fails and zeros are returned, so nothing indexes an empty list.
CopyArgs LastCopy() {
    const auto calls = hl::ApiCalls("StretchBlt");
    EXPECT_FALSE(calls.empty());
    if (calls.empty()) {
        return {};
    }
    const auto& a = calls.back().Args;
    EXPECT_EQ(a[10], 0x00CC0020) << "SRCCOPY";
    return {a[1], a[2], a[3], a[4], a[6], a[7], a[8], a[9]};
}

class MagnifierTest : public MagnifierFixture {};

// Until a range has been chosen, the timer stays off and the message label stays shown, while the
// range holds its default of 0, 0, 100, 100.
TEST_F(MagnifierTest, NothingIsCopiedBeforeTheFirstSelection) {
    Start();
    RunFor(1000);
    EXPECT_EQ(Copies(), 0u);
    EXPECT_TRUE(MainForm->MessageLabel->Visible());
    EXPECT_FALSE(MainForm->DrawTimer->Running());
    EXPECT_EQ(MainForm->FRangeRect, (TRect{0, 0, 100, 100}));
}

// One monitor layout, the selection made on it, and what the overlay, range and copy must come out
// as.
struct RangeCase {
    const char* Name;
    std::vector<TRect> Monitors;
    TRect Overlay;                                 // screen rectangle the overlay must cover
    std::optional<std::pair<TPoint, TPoint>> Drag; // none: the selection is cancelled
    TRect Range;                                   // FRangeRect afterwards
    CopyArgs Copy;                                 // onto the 400 x 200 client area
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.Name;
}

class MagnifierRange : public MagnifierFixture, public ::testing::WithParamInterface<RangeCase> {};

// The overlay must cover the bounding box of all monitors, and the range stays in overlay client
// coordinates. Only the copy's source is moved to the screen.
TEST_P(MagnifierRange, OverlayCoversTheMonitorsAndTheCopyTakesTheInsetRange) {
    const RangeCase& c = GetParam();
    hl::SetMonitors(c.Monitors);
    Start();
    if (c.Drag) {
        SelectByDrag(c.Drag->first, {c.Drag->second});
    } else {
        CancelSelection();
    }
    const vx::TRect overlay = SelectRangeForm->BoundsRect();
    EXPECT_EQ(overlay, c.Overlay);
    // The client origin equals the overlay's top-left corner, so the overlay has no frame that
    // would shift the range.
    EXPECT_EQ(SelectRangeForm->ClientToScreen({0, 0}), (TPoint{c.Overlay.Left, c.Overlay.Top}));
    EXPECT_FALSE(SelectRangeForm->Visible());
    EXPECT_FALSE(MainForm->MessageLabel->Visible());
    EXPECT_EQ(MainForm->FRangeRect, c.Range);
    EXPECT_TRUE(MainForm->DrawTimer->Running()) << "enabled after every selection";

    // The draw timer fires every 100 ms, so exactly one copy has happened by now.
    RunFor(100);
    ASSERT_EQ(Copies(), 1u);
    const CopyArgs a = LastCopy();
    EXPECT_EQ((std::array{a.DestX, a.DestY, a.DestWidth, a.DestHeight}),
              (std::array<int64_t, 4>{0, 0, 400, 200}));
    EXPECT_EQ(
        (std::array{a.SourceX, a.SourceY, a.SourceWidth, a.SourceHeight}),
        (std::array{c.Copy.SourceX, c.Copy.SourceY, c.Copy.SourceWidth, c.Copy.SourceHeight}));
}

// The source is the range inset by 2 on each side, then moved by the overlay's origin. For
// MonitorLeftOfPrimary this gives x = -1280 + 10 + 2 = -1268, y = 0 + 20 + 2 = 22, width 100 - 4 =
// 96 and height 50 - 4 = 46. An upward drag is stored with its corners ordered, and the inset is
// not clamped: a 3 x 1 range gives extents of -1 and -3.
INSTANTIATE_TEST_SUITE_P(Cases, MagnifierRange,
                         ::testing::Values(RangeCase{"CancelledFirstSelectionShowsTheDefaultRange",
                                                     {{0, 0, 1920, 1080}},
                                                     {0, 0, 1920, 1080},
                                                     std::nullopt,
                                                     {0, 0, 100, 100},
                                                     {0, 0, 400, 200, 2, 2, 96, 96}},
                                           RangeCase{"MonitorLeftOfPrimary",
                                                     {{-1280, 0, 0, 1024}, {0, 0, 1920, 1080}},
                                                     {-1280, 0, 1920, 1080},
                                                     std::pair{TPoint{10, 20}, TPoint{110, 70}},
                                                     {10, 20, 110, 70},
                                                     {0, 0, 400, 200, -1268, 22, 96, 46}},
                                           RangeCase{"MonitorAbovePrimaryDraggedUpwards",
                                                     {{0, 0, 1920, 1080}, {200, -768, 1224, 0}},
                                                     {0, -768, 1920, 1080},
                                                     std::pair{TPoint{300, 900}, TPoint{100, 700}},
                                                     {100, 700, 300, 900},
                                                     {0, 0, 400, 200, 102, -66, 196, 196}},
                                           RangeCase{"CancelledWithMonitorsLeftAndAbove",
                                                     {{0, 0, 800, 600}, {-1024, -200, 0, 568}},
                                                     {-1024, -200, 800, 600},
                                                     std::nullopt,
                                                     {0, 0, 100, 100},
                                                     {0, 0, 400, 200, -1022, -198, 96, 96}},
                                           RangeCase{"TinyRangeGivesNegativeExtents",
                                                     {{0, 0, 1920, 1080}},
                                                     {0, 0, 1920, 1080},
                                                     std::pair{TPoint{50, 50}, TPoint{53, 51}},
                                                     {50, 50, 53, 51},
                                                     {0, 0, 400, 200, 52, 52, -1, -3}}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                             return info.param.Name;
                         });

// The copy lands in the window's pixels: an exact 4x enlargement of a known pattern, and
// a halving that must average.
TEST_F(MagnifierTest, CopyFillsTheClientAreaWithTheStretchedRange) {
    // Red changes with x, green with y and blue with both. Moving the source by one pixel in
    // either direction therefore changes the expected colour, by 37 in red or 11 in green.
    hl::Image desktop(1920, 1080);
    for (int y = 0; y < desktop.Height; ++y) {
        for (int x = 0; x < desktop.Width; ++x) {
            desktop.At(x, y) = uint32_t((x * 37) & 0xFF) << 16 | uint32_t((y * 11) & 0xFF) << 8 |
                               uint32_t((x ^ y) & 0xFF);
        }
    }
    hl::SetDesktop({0, 0}, desktop);
    Start();
    // The range is 104 x 54, and the 2-pixel inset leaves 100 x 50. Onto the 400 x 200 client area
    // that is exactly 4 times in both directions.
    SelectByDrag({300, 200}, {{404, 254}}); // source (302, 202) 100 x 50
    RunFor(100);
    const hl::Image& window = hl::Surface(MainForm->Handle());
    ASSERT_EQ(window.Width, 400);
    ASSERT_EQ(window.Height, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            // The integer division by 4 makes each source pixel a solid 4 x 4 block, with no
            // blending between neighbours.
            ASSERT_EQ(window.At(x, y), desktop.At(302 + x / 4, 202 + y / 4)) << x << "," << y;
        }
    }

    // The source here starts at (2, 2), an even point, so each 2 x 2 block halved into one pixel
    // holds two white and two black pixels.
    hl::Image board(1920, 1080);
    for (int y = 0; y < board.Height; ++y) {
        for (int x = 0; x < board.Width; ++x) {
            board.At(x, y) = (x + y) % 2 == 0 ? 0xFFFFFF : 0x000000;
        }
    }
    hl::SetDesktop({0, 0}, board);
    SelectByDrag({0, 0}, {{804, 404}}); // 800 x 400 onto 400 x 200
    RunFor(100);
    for (uint32_t p : hl::Surface(MainForm->Handle()).Pixels) {
        // (255 + 0 + 255 + 0) / 4 is 127.5 per channel, and the expected 0x80 means the average
        // rounds up.
        ASSERT_EQ(p, 0x808080u);
    }
}

// The frame does not change, so growing the window by 100 x 50 grows the client area from 400 x
// 200 to 500 x 250.
TEST_F(MagnifierTest, ResizingMakesTheNextCopyFillTheNewClientArea) {
    Start();
    CancelSelection();
    RunFor(100);
    MainForm->SetBounds(MainForm->Left(), MainForm->Top(), MainForm->Width() + 100,
                        MainForm->Height() + 50);
    hl::Pump();
    RunFor(100);
    const CopyArgs a = LastCopy();
    EXPECT_EQ(a.DestWidth, 500);
    EXPECT_EQ(a.DestHeight, 250);
}

// The copies land at 100, 200, ... ms after the selection. Over 99 + 1 + 99 + 1 + 800 = 1000 ms
// there are exactly 10, so the timer neither fires early nor drifts.
TEST_F(MagnifierTest, TimerIsReArmedOnlyAfterEachCopy) {
    Start();
    CancelSelection();
    const uint64_t started = hl::Now();
    RunFor(99);
    EXPECT_EQ(Copies(), 0u);
    RunFor(1);
    EXPECT_EQ(Copies(), 1u) << "first copy 100 ms after the selection";
    RunFor(99);
    EXPECT_EQ(Copies(), 1u);
    RunFor(1);
    EXPECT_EQ(Copies(), 2u);
    RunFor(800);
    EXPECT_EQ(Copies(), 10u);
    EXPECT_EQ(hl::Now() - started, 1000u);
}

// FormCloseQuery allows the close but blocks for 100 ms of simulated time first, then leaves the
// timer off for good.
TEST_F(MagnifierTest, CloseQueryStopsCopyingAfterA100msWait) {
    Start();
    CancelSelection();
    RunFor(150);
    const size_t before = Copies();
    const uint64_t t = hl::Now();
    bool canClose = true;
    MainForm->FormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(hl::Now() - t, 100u) << "the main thread waits 100 ms";
    EXPECT_FALSE(MainForm->DrawTimer->Running());
    RunFor(1000);
    EXPECT_EQ(Copies(), before);

    // A tick that still arrives finds copying forbidden and leaves the timer off.
    MainForm->DrawTimer->SetEnabled(true);
    RunFor(100);
    EXPECT_EQ(Copies(), before);
    EXPECT_FALSE(MainForm->DrawTimer->Enabled());
}

// The two clicks at the same point arrive as a double click. No range has been chosen, so nothing
// may be copied, and the window stays shown.
TEST_F(MagnifierTest, DoubleClickDoesNothing) {
    Start();
    const TPoint inside = MainForm->ClientToScreen({200, 100});
    hl::Click(inside);
    hl::Click(inside);
    hl::Pump();
    RunFor(500);
    EXPECT_EQ(Copies(), 0u);
    EXPECT_TRUE(MainForm->Visible());
}

// The key and its character are sent 500 ms in to close the about dialog. Magnifying says whether
// a range was chosen first, and so whether the timer was running.
struct AboutCase {
    const char* Name;
    bool Magnifying;
    uint16_t Key;
    char16_t Char;
};

void PrintTo(const AboutCase& c, std::ostream* os) {
    *os << c.Name;
}

class MagnifierAbout : public MagnifierFixture, public ::testing::WithParamInterface<AboutCase> {};

// The dialog hides and pauses the magnifier, whatever closes it, and gives back the timer's
// earlier state.
TEST_P(MagnifierAbout, HidesAndPausesThenResumes) {
    const AboutCase& c = GetParam();
    Start();
    if (c.Magnifying) {
        CancelSelection();
        RunFor(250);
    }
    const size_t before = Copies();
    bool hiddenDuring = false;
    bool timerDuring = true;
    bool dialogShown = false;
    // Both scheduled callbacks fire before VersionMenuClick returns. The first sees the state
    // while the dialog is up, and the second closes it with the chosen key. Hidden means both the
    // form's own flag and the headless window say so.
    hl::After(1, [&] {
        hiddenDuring = !MainForm->Visible() && !hl::Window(MainForm->Handle())->Visible;
        timerDuring = MainForm->DrawTimer->Running();
        dialogShown = hl::Window(VersionForm->Handle())->Visible;
    });
    hl::After(500, [&] { hl::PressKey(c.Key, c.Char); });
    MainForm->VersionMenuClick(nullptr);
    EXPECT_TRUE(hiddenDuring);
    EXPECT_FALSE(timerDuring);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(Copies(), before) << "no copy while the dialog is up";
    EXPECT_FALSE(VersionForm->Visible());
    EXPECT_TRUE(MainForm->Visible());
    // The timer is only resumed if it was running before the dialog opened.
    EXPECT_EQ(MainForm->DrawTimer->Running(), c.Magnifying);
    RunFor(100);
    EXPECT_EQ(Copies(), before + (c.Magnifying ? 1 : 0));
}

// Escape and Enter both close the dialog, and the idle case checks that no timer is started
// afterwards.
INSTANTIATE_TEST_SUITE_P(Cases, MagnifierAbout,
                         ::testing::Values(AboutCase{"IdleEscape", false, VK_ESCAPE, 27},
                                           AboutCase{"MagnifyingEscape", true, VK_ESCAPE, 27},
                                           AboutCase{"MagnifyingEnter", true, VK_RETURN, 13}),
                         [](const ::testing::TestParamInfo<AboutCase>& info) {
                             return info.param.Name;
                         });

} // namespace
