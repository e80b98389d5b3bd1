// SPDX-License-Identifier: MIT
// Speed buttons clicked with the mouse: a button of a group (GroupIndex above 0) stays down and
// releases the others of its group on the same parent; without AllowAllUp the group keeps one
// button down; a button outside any group never stays down.
#include "gui/Buttons.h"
#include "gui/ExtCtrls.h"
#include "gui/Form.h"
#include "tests/support/HeadlessTest.h"

#include <functional>
#include <string>
#include <vector>

namespace hl = vx::headless;
using namespace vx;

namespace {

// On the form: a1, a2, a3 in group 1; b1 in group 2; n with no group; and inside a panel, q1 in
// group 1 (a group of its own, being on another parent).
class SpeedButtonGroups : public vxtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(100, 100, 400, 300);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(200, 100, 150, 100);
        Make("a1", form, 1);
        Make("a2", form, 1);
        Make("a3", form, 1);
        Make("b1", form, 2);
        Make("n", form, 0);
        Make("q1", panel, 1);
        form->SetVisible(true);
        RunFor(0);
    }

    TSpeedButton* Make(const std::string& name, TWinControl* parent, int group) {
        auto* b = new TSpeedButton(form);
        b->SetName(name);
        b->SetParent(parent);
        int count = 0; // buttons already on that parent
        for (const TSpeedButton* other : buttons) {
            count += other->Parent() == parent ? 1 : 0;
        }
        b->SetBounds(10 + 30 * count, 10, 23, 22);
        b->SetGroupIndex(group);
        b->OnClick = [this, name](TObject*) { clicks.push_back(name); };
        buttons.push_back(b);
        return b;
    }

    TSpeedButton* Get(const std::string& name) const {
        for (TSpeedButton* b : buttons) {
            if (b->Name() == name) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << name;
        return nullptr;
    }

    static void Click(TControl* c, TPoint at = {5, 5}) {
        hl::Click(c->ClientToScreen(at));
        RunFor(0);
    }

    // The names of the buttons that are down, in creation order, as "a1 b1".
    [[nodiscard]] std::string DownOnes() const {
        std::string out;
        for (const TSpeedButton* b : buttons) {
            if (b->Down()) {
                out += (out.empty() ? "" : " ") + b->Name();
            }
        }
        return out;
    }

    TForm* form = nullptr;
    TPanel* panel = nullptr;
    std::vector<TSpeedButton*> buttons;
    std::vector<std::string> clicks;
};

struct GroupCase {
    const char* Name;
    bool AllowAllUp;                 // set on a1, shared by its whole group
    std::vector<std::string> Clicks; // buttons clicked in turn
    std::vector<std::string> Down;   // which are down after each click
};

void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.Name;
}

class SpeedButtonClicks : public SpeedButtonGroups,
                          public ::testing::WithParamInterface<GroupCase> {};

TEST_P(SpeedButtonClicks, ClicksKeepOneButtonOfAGroupDown) {
    const GroupCase& c = GetParam();
    Get("a1")->SetAllowAllUp(c.AllowAllUp);
    std::vector<std::string> down;
    for (const std::string& name : c.Clicks) {
        Click(Get(name));
        down.push_back(DownOnes());
    }
    EXPECT_EQ(down, c.Down);
    EXPECT_EQ(clicks, c.Clicks) << "every click inside a button clicks it";
}

INSTANTIATE_TEST_SUITE_P(
    Groups, SpeedButtonClicks,
    ::testing::Values(
        GroupCase{"one_down_at_a_time", false, {"a1", "a2", "a3"}, {"a1", "a2", "a3"}},
        GroupCase{"down_stays_down", false, {"a2", "a2", "a2"}, {"a2", "a2", "a2"}},
        GroupCase{"all_up_allowed", true, {"a2", "a2", "a2"}, {"a2", "", "a2"}},
        GroupCase{"allow_all_up_is_shared", true, {"a3", "a3"}, {"a3", ""}},
        GroupCase{
            "groups_are_apart", false, {"a1", "b1", "a2", "b1"}, {"a1", "a1 b1", "a2 b1", "a2 b1"}},
        GroupCase{"same_index_on_another_parent_is_another_group",
                  false,
                  {"a1", "q1", "a2"},
                  {"a1", "a1 q1", "a2 q1"}},
        GroupCase{"no_group_never_stays_down", true, {"n", "n", "a1", "n"}, {"", "", "a1", "a1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A press that is released outside the button neither clicks nor changes Down; pressed, the
// button looks sunk only while the pointer is over it.
TEST_F(SpeedButtonGroups, AReleaseOutsideTheButtonChangesNothing) {
    TSpeedButton* a1 = Get("a1");
    hl::MouseDown(a1->ClientToScreen({5, 5}));
    RunFor(0);
    EXPECT_EQ(a1->State(), bsDown);
    hl::MouseMove(a1->ClientToScreen({60, 60}), ssLeft);
    RunFor(0);
    EXPECT_EQ(a1->State(), bsUp) << "the pointer left while pressed";
    hl::MouseMove(a1->ClientToScreen({6, 6}), ssLeft);
    RunFor(0);
    EXPECT_EQ(a1->State(), bsDown) << "and came back";
    hl::MouseMove(a1->ClientToScreen({60, 60}), ssLeft);
    hl::MouseUp(a1->ClientToScreen({60, 60}));
    RunFor(0);
    EXPECT_EQ(DownOnes(), "");
    EXPECT_EQ(a1->State(), bsUp);
    EXPECT_TRUE(clicks.empty());
}

// A disabled button takes no clicks; the right button never pushes one.
TEST_F(SpeedButtonGroups, DisabledButtonsAndRightClicksLeaveTheGroupAlone) {
    Click(Get("a1"));
    Get("a2")->SetEnabled(false);
    Click(Get("a2"));
    EXPECT_EQ(DownOnes(), "a1");
    hl::RightClick(Get("a3")->ClientToScreen({5, 5}));
    RunFor(0);
    EXPECT_EQ(DownOnes(), "a1");
    EXPECT_EQ(clicks, std::vector<std::string>{"a1"});
}

// Down set by the program follows the same rule as a click; a button leaving its group, or
// joining another while down, leaves no two buttons of a group down.
using Getter = std::function<TSpeedButton*(const std::string&)>;

struct SetCase {
    const char* Name;
    std::function<void(const Getter&)> Change;
    std::string Down; // after a1 was clicked down and the change
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.Name;
}

class SpeedButtonDown : public SpeedButtonGroups, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SpeedButtonDown, SettingDownKeepsTheGroupRule) {
    Click(Get("a1"));
    GetParam().Change([this](const std::string& name) { return Get(name); });
    EXPECT_EQ(DownOnes(), GetParam().Down);
}

INSTANTIATE_TEST_SUITE_P(
    Program, SpeedButtonDown,
    ::testing::Values(SetCase{"down_releases_the_rest",
                              [](const Getter& get) { get("a3")->SetDown(true); }, "a3"},
                      SetCase{"up_refused_without_all_up",
                              [](const Getter& get) { get("a1")->SetDown(false); }, "a1"},
                      SetCase{"up_with_all_up",
                              [](const Getter& get) {
                                  get("a2")->SetAllowAllUp(true);
                                  get("a1")->SetDown(false);
                              },
                              ""},
                      SetCase{"no_group_cannot_be_down",
                              [](const Getter& get) { get("n")->SetDown(true); }, "a1"},
                      SetCase{"leaving_the_group_goes_up",
                              [](const Getter& get) { get("a1")->SetGroupIndex(0); }, ""},
                      SetCase{"joining_a_group_while_down",
                              [](const Getter& get) {
                                  get("b1")->SetDown(true);
                                  get("b1")->SetGroupIndex(1);
                              },
                              "b1"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
