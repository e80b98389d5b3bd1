// SPDX-License-Identifier: MIT
// Keyboard input as the system delivers it, injected where real keys arrive: Tab and Shift+Tab
// walk the focusable controls in tab order; keys and characters reach the focused control (the
// form first when it previews them); Enter and Escape press the default and the cancel button;
// a typed accelerator presses its button unless the focused control takes text.
#include "gui/CustomEdit.h"
#include "gui/ExtCtrls.h"
#include "gui/Form.h"
#include "gui/StdCtrls.h"
#include "tests/support/HeadlessTest.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hl = vx::headless;
using namespace vx;

namespace {

constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12; // Alt
constexpr uint16_t VK_X = 0x58;

class KeyboardTest : public vxtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = new TForm(Application);
        form->SetName("form");
        form->SetBounds(100, 100, 500, 400);
    }

    void Show() {
        form->SetVisible(true);
        RunFor(0);
    }

    // A focusable control that writes every key, character and key release it gets to `log`.
    TPanel* Field(const std::string& name, TWinControl* parent = nullptr, int tabOrder = -1) {
        auto* c = new TPanel(form);
        c->SetName(name);
        c->SetParent(parent != nullptr ? parent : form);
        c->SetBounds(10, 10 + 30 * int(controls.size()), 80, 24);
        c->SetTabStop(true);
        if (tabOrder >= 0) {
            c->SetTabOrder(tabOrder);
        }
        c->OnKeyDown = [this, name](TObject*, uint16_t& key, TShiftState) {
            log.push_back(name + " down " + std::to_string(key));
        };
        c->OnKeyPress = [this, name](TObject*, char16_t& ch) {
            log.push_back(name + " char " + std::to_string(int(ch)));
        };
        c->OnKeyUp = [this, name](TObject*, uint16_t& key, TShiftState) {
            log.push_back(name + " up " + std::to_string(key));
        };
        controls[name] = c;
        return c;
    }

    TButton* Button(const std::string& name, const std::u16string& caption = u"") {
        auto* b = new TButton(form);
        b->SetName(name);
        b->SetParent(form);
        b->SetCaption(caption);
        b->SetBounds(200, 10 + 30 * int(controls.size()), 75, 25);
        b->OnClick = [this, name](TObject*) { log.push_back(name + " click"); };
        controls[name] = b;
        return b;
    }

    // Presses `key` with the modifiers held, typing `ch` as the system does between the key's
    // press and release, then lets the loop handle it all.
    static void Press(uint16_t key, char16_t ch = 0, TShiftState modifiers = 0) {
        const std::pair<TShiftState, uint16_t> held[] = {
            {ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}};
        for (auto [bit, vk] : held) {
            if ((modifiers & bit) != 0) {
                hl::KeyDown(vk);
            }
        }
        hl::KeyDown(key);
        if (ch != 0) {
            hl::Char(ch);
        }
        hl::KeyUp(key);
        for (auto [bit, vk] : held) {
            if ((modifiers & bit) != 0) {
                hl::KeyUp(vk);
            }
        }
        RunFor(0);
    }

    // The name of the one control that has the focus, or "" when none of ours has it.
    [[nodiscard]] std::string FocusedName() const {
        std::string focused;
        for (const auto& [name, c] : controls) {
            if (c->Focused()) {
                EXPECT_EQ(focused, "") << "two controls have the focus";
                focused = name;
            }
        }
        return focused;
    }

    void Focus(const std::string& name) {
        controls.at(name)->SetFocus();
        RunFor(0);
        ASSERT_EQ(FocusedName(), name);
        log.clear();
    }

    // The log lines of clicks alone.
    [[nodiscard]] std::vector<std::string> Clicks() const {
        std::vector<std::string> out;
        for (const std::string& line : log) {
            if (line.ends_with(" click")) {
                out.push_back(line);
            }
        }
        return out;
    }

    TForm* form = nullptr;
    std::map<std::string, TWinControl*> controls;
    std::vector<std::string> log;
};

// Tab order. Fields a, b, c, d, e on the form and p1, p2 inside a panel that is not a tab stop
// itself; the case changes the layout, then Tab from the first focus visits `forward` and
// wraps round, and Shift+Tab walks the same way back.
struct TabCase {
    const char* Name;
    std::function<void(std::map<std::string, TWinControl*>&)> Change;
    std::vector<std::string> Forward; // from the control focused when the form is shown
};

void PrintTo(const TabCase& c, std::ostream* os) {
    *os << c.Name;
}

class KeyboardTabOrder : public KeyboardTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(KeyboardTabOrder, TabAndShiftTabWalkTheFocusableControlsInTabOrder) {
    const TabCase& c = GetParam();
    // Created out of tab order, so that creation order alone cannot pass.
    Field("c", nullptr, 3);
    Field("a", nullptr, 0);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(300, 200, 150, 150);
    panel->SetTabOrder(1);
    controls["panel"] = panel;
    Field("p2", panel, 1);
    Field("p1", panel, 0);
    Field("b", nullptr, 2);
    Field("d", nullptr, 4);
    Field("e", nullptr, 5);
    if (c.Change) {
        c.Change(controls);
    }
    Show();
    ASSERT_EQ(FocusedName(), c.Forward.front()) << "showing the form focuses the first one";
    std::vector<std::string> forward{FocusedName()};
    for (size_t i = 0; i < c.Forward.size(); ++i) {
        Press(VK_TAB, u'\t');
        forward.push_back(FocusedName());
    }
    std::vector<std::string> want = c.Forward;
    want.push_back(c.Forward.front()); // round again
    EXPECT_EQ(forward, want);
    std::vector<std::string> backward{FocusedName()};
    for (size_t i = 0; i < c.Forward.size(); ++i) {
        Press(VK_TAB, u'\t', ssShift);
        backward.push_back(FocusedName());
    }
    EXPECT_EQ(backward, std::vector<std::string>(want.rbegin(), want.rend()));
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(" char 9"), std::string::npos)
            << "a Tab that moved the focus typed nothing: " << line;
        EXPECT_EQ(line.find(" down 9"), std::string::npos)
            << "a Tab that moved the focus is not a key of the control: " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyboardTabOrder,
    ::testing::Values(
        TabCase{"all_focusable", nullptr, {"a", "p1", "p2", "b", "c", "d", "e"}},
        TabCase{"not_a_tab_stop",
                [](auto& c) { dynamic_cast<TWinControl*>(c["c"])->SetTabStop(false); },
                {"a", "p1", "p2", "b", "d", "e"}},
        TabCase{"disabled",
                [](auto& c) { c["d"]->SetEnabled(false); },
                {"a", "p1", "p2", "b", "c", "e"}},
        TabCase{
            "hidden", [](auto& c) { c["e"]->SetVisible(false); }, {"a", "p1", "p2", "b", "c", "d"}},
        TabCase{"panel_disabled",
                [](auto& c) { c["panel"]->SetEnabled(false); },
                {"a", "b", "c", "d", "e"}},
        TabCase{"panel_hidden",
                [](auto& c) { c["panel"]->SetVisible(false); },
                {"a", "b", "c", "d", "e"}},
        TabCase{"panel_a_tab_stop_too",
                [](auto& c) { c["panel"]->SetTabStop(true); },
                {"a", "panel", "p1", "p2", "b", "c", "d", "e"}},
        TabCase{"equal_orders_keep_creation_order",
                [](auto& c) {
                    c["d"]->SetTabOrder(2); // created after b, which has 2 too
                },
                {"a", "p1", "p2", "b", "d", "c", "e"}},
        TabCase{"first_disabled_then_next_is_first",
                [](auto& c) { c["a"]->SetEnabled(false); },
                {"b", "c", "d", "e", "p1", "p2"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Tab with Ctrl or Alt is not a dialog key: the focus stays and the control gets the key.
TEST_F(KeyboardTest, TabWithCtrlOrAltStaysWithTheFocusedControl) {
    Field("a", nullptr, 0);
    Field("b", nullptr, 1);
    Show();
    for (TShiftState modifier : {ssCtrl, ssAlt}) {
        Focus("a");
        Press(VK_TAB, 0, modifier);
        EXPECT_EQ(FocusedName(), "a") << modifier;
        EXPECT_NE(std::find(log.begin(), log.end(), "a down 9"), log.end()) << modifier;
    }
}

// Keys and characters reach the focused control only; a form that previews keys sees them
// first and may use them up.
struct RoutingCase {
    const char* Name;
    bool Preview;
    bool FormEatsKey;
    bool FormEatsChar;
    std::vector<std::string> Log;
};

void PrintTo(const RoutingCase& c, std::ostream* os) {
    *os << c.Name;
}

class KeyboardRouting : public KeyboardTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(KeyboardRouting, KeysAndCharactersReachTheFocusedControl) {
    const RoutingCase& c = GetParam();
    Field("a", nullptr, 0);
    Field("b", nullptr, 1);
    form->SetKeyPreview(c.Preview);
    form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        log.push_back("form down " + std::to_string(key));
        if (c.FormEatsKey) {
            key = 0;
        }
    };
    form->OnKeyPress = [&](TObject*, char16_t& ch) {
        log.push_back("form char " + std::to_string(int(ch)));
        if (c.FormEatsChar) {
            ch = 0;
        }
    };
    Show();
    Focus("b");
    Press(VK_X, u'x');
    EXPECT_EQ(log, c.Log);
}

INSTANTIATE_TEST_SUITE_P(
    Preview, KeyboardRouting,
    ::testing::Values(
        RoutingCase{"no_preview", false, true, true, {"b down 88", "b char 120", "b up 88"}},
        RoutingCase{"preview",
                    true,
                    false,
                    false,
                    {"form down 88", "b down 88", "form char 120", "b char 120", "b up 88"}},
        RoutingCase{"preview_eats_key",
                    true,
                    true,
                    false,
                    {"form down 88", "form char 120", "b char 120", "b up 88"}},
        RoutingCase{"preview_eats_char",
                    true,
                    false,
                    true,
                    {"form down 88", "b down 88", "form char 120", "b up 88"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Enter presses the default button, or the focused button when a button has the focus; Escape
// presses the cancel button. A used key types nothing in the focused control; an unused one
// reaches it as any key does.
struct DialogKeyCase {
    const char* Name;
    std::string Focus;
    uint16_t Key;
    TShiftState Modifiers;
    std::function<void(std::map<std::string, TWinControl*>&)> Change;
    std::vector<std::string> Clicks;
    bool FieldGetsKey;         // the focused field sees the key and its character
    const char* Via = nullptr; // focused just before `Focus`
};

void PrintTo(const DialogKeyCase& c, std::ostream* os) {
    *os << c.Name;
}

class KeyboardDialogKeys : public KeyboardTest,
                           public ::testing::WithParamInterface<DialogKeyCase> {};

TEST_P(KeyboardDialogKeys, EnterAndEscapePressTheDefaultAndTheCancelButton) {
    const DialogKeyCase& c = GetParam();
    Field("field", nullptr, 0);
    Button("ok", u"OK")->SetDefault(true);
    Button("cancel", u"Cancel")->SetCancel(true);
    Button("other", u"Other");
    if (c.Change) {
        c.Change(controls);
    }
    Show();
    if (c.Via != nullptr) {
        Focus(c.Via);
    }
    Focus(c.Focus);
    const char16_t ch = c.Key == VK_RETURN ? u'\r' : char16_t(27);
    Press(c.Key, ch, c.Modifiers);
    EXPECT_EQ(Clicks(), c.Clicks);
    const std::string key = std::to_string(c.Key);
    const bool down = std::find(log.begin(), log.end(), "field down " + key) != log.end();
    const bool typed =
        std::find(log.begin(), log.end(), "field char " + std::to_string(int(ch))) != log.end();
    EXPECT_EQ(down, c.FieldGetsKey);
    EXPECT_EQ(typed, c.FieldGetsKey);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, KeyboardDialogKeys,
    ::testing::Values(
        DialogKeyCase{"enter_default", "field", VK_RETURN, 0, nullptr, {"ok click"}, false},
        DialogKeyCase{"escape_cancel", "field", VK_ESCAPE, 0, nullptr, {"cancel click"}, false},
        DialogKeyCase{
            "enter_on_focused_button", "other", VK_RETURN, 0, nullptr, {"other click"}, false},
        DialogKeyCase{
            "enter_on_cancel_button", "cancel", VK_RETURN, 0, nullptr, {"cancel click"}, false},
        DialogKeyCase{
            "escape_on_other_button", "other", VK_ESCAPE, 0, nullptr, {"cancel click"}, false},
        DialogKeyCase{"enter_back_on_field_is_default_again",
                      "field",
                      VK_RETURN,
                      0,
                      nullptr,
                      {"ok click"},
                      false,
                      "other"},
        DialogKeyCase{"shift_enter", "field", VK_RETURN, ssShift, nullptr, {}, true},
        DialogKeyCase{"ctrl_escape", "field", VK_ESCAPE, ssCtrl, nullptr, {}, true},
        DialogKeyCase{"default_disabled",
                      "field",
                      VK_RETURN,
                      0,
                      [](auto& c) { c["ok"]->SetEnabled(false); },
                      {},
                      true},
        DialogKeyCase{"cancel_hidden",
                      "field",
                      VK_ESCAPE,
                      0,
                      [](auto& c) { c["cancel"]->SetVisible(false); },
                      {},
                      true},
        DialogKeyCase{"no_default",
                      "field",
                      VK_RETURN,
                      0,
                      [](auto& c) { dynamic_cast<TButton*>(c["ok"])->SetDefault(false); },
                      {},
                      true},
        DialogKeyCase{"no_cancel",
                      "field",
                      VK_ESCAPE,
                      0,
                      [](auto& c) { dynamic_cast<TButton*>(c["cancel"])->SetCancel(false); },
                      {},
                      true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The buttons' modal results end a modal run: Enter and Escape typed while it runs.
TEST_F(KeyboardTest, EnterAndEscapeEndAModalRunWithTheButtonsResult) {
    const struct {
        uint16_t Key;
        char16_t Char;
        TModalResult Result;
    } cases[] = {{VK_RETURN, u'\r', mrOk}, {VK_ESCAPE, 27, mrCancel}};
    Field("field", nullptr, 0);
    Button("ok", u"OK")->SetDefault(true);
    dynamic_cast<TButton*>(controls["ok"])->SetModalResult(mrOk);
    Button("cancel", u"Cancel")->SetCancel(true);
    dynamic_cast<TButton*>(controls["cancel"])->SetModalResult(mrCancel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        hl::After(10, [&c] { hl::PressKey(c.Key, c.Char); });
        EXPECT_EQ(form->ShowModal(), c.Result);
        EXPECT_FALSE(form->Visible());
    }
}

// A typed accelerator presses its button, in any case of the letter, unless the focused
// control takes text: there it needs Alt.
struct AccelCase {
    const char* Name;
    bool FocusEdit;
    char16_t Char;
    TShiftState Modifiers;
    bool Clicked;
};

void PrintTo(const AccelCase& c, std::ostream* os) {
    *os << c.Name;
}

class KeyboardAccelerators : public KeyboardTest,
                             public ::testing::WithParamInterface<AccelCase> {};

TEST_P(KeyboardAccelerators, ATypedAcceleratorPressesItsButton) {
    const AccelCase& c = GetParam();
    Field("field", nullptr, 0);
    auto* edit = new TCustomEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 300, 100, 24);
    controls["edit"] = edit;
    Button("go", u"&Go");
    Show();
    Focus(c.FocusEdit ? "edit" : "field");
    const auto key = uint16_t(std::toupper(int(c.Char)));
    Press(key, c.Char, c.Modifiers);
    EXPECT_EQ(Clicks(),
              c.Clicked ? std::vector<std::string>{"go click"} : std::vector<std::string>{});
    if (c.FocusEdit && !c.Clicked) {
        EXPECT_EQ(edit->Text(), std::u16string(1, c.Char)) << "the edit took the character";
    }
}

INSTANTIATE_TEST_SUITE_P(Chars, KeyboardAccelerators,
                         ::testing::Values(AccelCase{"letter", false, u'g', 0, true},
                                           AccelCase{"capital", false, u'G', 0, true},
                                           AccelCase{"other_letter", false, u'x', 0, false},
                                           AccelCase{"alt_letter", false, u'g', ssAlt, true},
                                           AccelCase{"letter_in_edit", true, u'g', 0, false},
                                           AccelCase{"alt_letter_in_edit", true, u'g', ssAlt,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
