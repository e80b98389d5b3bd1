// SPDX-License-Identifier: MIT
// The magnifier and what the desktop does around it: close requests that arrive while a menu
// or a modal form is open.
#include "tests/support/MagnifierFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vxtest;
using vx::TPoint;

namespace {

class MagnifierDesktop : public MagnifierFixture {};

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
    Run(150);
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
