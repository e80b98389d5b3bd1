// SPDX-License-Identifier: MIT
// The magnifier and what the desktop does around it: close requests that arrive while a menu
// or a modal form is open, and monitors that go away.
#include "tests/support/MagnifierFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace vxtest;
using vx::TPoint;
using vx::TRect;

namespace {

class MagnifierDesktop : public MagnifierFixture {};

const TRect Primary{0, 0, 1280, 800};
const TRect Right{1280, 0, 3840, 1440};

// The window was on a monitor that went away (the screen shrank): it comes back, whole, onto
// the monitor that is left, also while the about dialog hides it. The range stays as the user
// chose it, and the copies go on.
TEST_F(MagnifierDesktop, WindowLeftOffEveryMonitorComesBackWithTheRangeKept) {
    hl::SetMonitors({Primary, Right});
    Start();
    SelectByDrag({10, 20}, {{110, 70}});
    const int w = MainForm->Width();
    const int h = MainForm->Height();
    const TRect back = vx::Bounds(Primary.Right - w, Primary.Bottom - h, w, h);
    for (const bool about : {false, true}) {
        SCOPED_TRACE(about ? "during the about dialog" : "magnifying");
        hl::SetMonitors({Primary, Right});
        MainForm->SetBounds(2096, 1277, w, h); // the user moved it onto the right monitor
        hl::Pump();
        RunFor(100);
        if (about) {
            hl::After(10, [] { hl::SetMonitors({Primary}); });
            hl::After(50, [] { hl::PressKey(VK_ESCAPE, 27); });
            MainForm->VersionMenuClick(nullptr);
        } else {
            hl::SetMonitors({Primary});
            hl::Pump();
        }
        EXPECT_EQ(MainForm->BoundsRect(), back);
        EXPECT_TRUE(MainForm->Visible());
        EXPECT_EQ(MainForm->FRangeRect, (TRect{10, 20, 110, 70}));
        const size_t before = Copies();
        RunFor(100);
        ASSERT_EQ(Copies(), before + 1);
        const auto a = hl::ApiCalls("StretchBlt").back().Args;
        EXPECT_EQ((std::array{a[6], a[7], a[8], a[9]}), (std::array<int64_t, 4>{12, 22, 96, 46}))
            << "the same source as before";
    }
}

struct CloseCase {
    const char* Name;
    // Schedules, from the start time on, what the user does before the close request arrives.
    std::function<void(uint64_t start)> Open;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.Name;
}

class MagnifierCloseDuring : public MagnifierFixture,
                             public ::testing::WithParamInterface<CloseCase> {};

TPoint InMainWindow() {
    return MainForm->ClientToScreen({200, 100});
}

// A close request (a session that ends, a script) while the user is in a menu or a modal form
// ends the program as a close of the idle window does: asked once, the 100 ms wait, no copy
// after it, and the loop ends without waiting for the user to leave what is open.
TEST_P(MagnifierCloseDuring, CloseRequestEndsTheProgram) {
    Start();
    CancelSelection();
    RunFor(150);
    ASSERT_TRUE(MainForm->DrawTimer->Running());

    std::vector<uint64_t> asked;
    const vx::TCloseQueryEvent query = MainForm->OnCloseQuery;
    MainForm->OnCloseQuery = [&](vx::TObject* sender, bool& canClose) {
        asked.push_back(hl::Now());
        query(sender, canClose);
    };
    const uint64_t start = hl::Now();
    const uint64_t closeAt = start + 60;
    size_t copiesAtClose = 0;
    GetParam().Open(start);
    hl::At(closeAt, [&] {
        copiesAtClose = Copies();
        hl::RequestClose(MainForm->Handle());
    });
    // What the user does next, and the second request that the lost close once needed.
    hl::At(start + 300, [] { hl::PressKey(VK_ESCAPE, 27); });
    hl::At(start + 5000, [] { hl::RequestClose(MainForm->Handle()); });

    vx::Application->Run();

    EXPECT_EQ(asked, (std::vector<uint64_t>{closeAt})) << "the first request closes";
    EXPECT_LT(hl::Now(), start + 300) << "the program ends before the user presses Escape";
    EXPECT_GE(hl::Now(), closeAt + 100) << "after the wait of the close";
    EXPECT_EQ(Copies(), copiesAtClose) << "no copy once the close began";
    EXPECT_FALSE(SelectRangeForm->Visible());
    EXPECT_FALSE(VersionForm->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MagnifierCloseDuring,
    ::testing::Values(CloseCase{"PopupMenu",
                                [](uint64_t start) {
                                    hl::KeepMenuOpen();
                                    hl::At(start + 10, [] { hl::RightClick(InMainWindow()); });
                                }},
                      CloseCase{"Overlay",
                                [](uint64_t start) {
                                    hl::ChooseMenuCaption(u"範囲指定");
                                    hl::At(start + 10, [] { hl::RightClick(InMainWindow()); });
                                }},
                      CloseCase{"DragOnTheOverlay",
                                [](uint64_t start) {
                                    hl::ChooseMenuCaption(u"範囲指定");
                                    hl::At(start + 10, [] { hl::RightClick(InMainWindow()); });
                                    hl::At(start + 20, [] {
                                        hl::MouseDown(SelectRangeForm->ClientToScreen({100, 100}));
                                    });
                                    hl::At(start + 30, [] {
                                        hl::MouseMove(SelectRangeForm->ClientToScreen({150, 130}),
                                                      vx::backend::ShiftLeft);
                                    });
                                }},
                      CloseCase{"AboutDialog",
                                [](uint64_t start) {
                                    hl::ChooseMenuCaption(u"バージョン情報");
                                    hl::At(start + 10, [] { hl::RightClick(InMainWindow()); });
                                }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.Name; });

} // namespace
