// SPDX-License-Identifier: MIT
// A window asks the system to watch for the pointer leaving it only while the control under
// the pointer listens for that: watching makes Wine poll the pointer for as long as it rests
// in the window, which would wake an idle program.
#include "gui/Application.h"
#include "gui/Buttons.h"
#include "gui/Form.h"
#include "gui/StdCtrls.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

namespace hl = vx::headless;
using namespace vx;

namespace {

class LeaveLog : public TSpeedButton {
public:
    using TSpeedButton::TSpeedButton;
    int Leaves = 0;

protected:
    void CMMouseLeave(TMessage& message) override {
        TSpeedButton::CMMouseLeave(message);
        ++Leaves;
    }
};

class MouseLeaveTest : public vxtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(100, 100, 400, 300);
        label = new TLabel(form);
        label->SetParent(form);
        label->SetCaption(u"label");
        label->SetBounds(10, 10, 80, 20);
        button = new LeaveLog(form);
        button->SetParent(form);
        button->SetBounds(10, 60, 80, 24);
        form->SetVisible(true);
        hl::Pump();
    }
    void Move(TControl* over, TPoint at = {5, 5}) {
        hl::MouseMove(over->ClientToScreen(at));
        hl::Pump();
    }

    TForm* form = nullptr;
    TLabel* label = nullptr;
    LeaveLog* button = nullptr;
};

TEST_F(MouseLeaveTest, OnlyAControlThatListensHasTheWindowWatched) {
    Move(form, {200, 200});
    EXPECT_EQ(hl::WatchedForLeave(), nullptr) << "the bare form";
    Move(label);
    EXPECT_EQ(hl::WatchedForLeave(), nullptr) << "a label";
    Move(button);
    EXPECT_EQ(hl::WatchedForLeave(), form->Handle()) << "a speed button";
    Move(form, {200, 200});
    EXPECT_EQ(hl::WatchedForLeave(), nullptr) << "back on the form";
    EXPECT_EQ(button->Leaves, 1);
}

TEST_F(MouseLeaveTest, AListeningControlHearsThePointerLeaveTheWindow) {
    Move(button);
    hl::MouseMove(form->ClientToScreen({-50, -50}));
    hl::Pump();
    EXPECT_EQ(button->Leaves, 1);
    EXPECT_EQ(hl::WatchedForLeave(), nullptr);
}

} // namespace
