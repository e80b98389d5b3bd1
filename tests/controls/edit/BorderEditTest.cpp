// SPDX-License-Identifier: MIT
// The bordered edit: where its inner edit goes, what entering and leaving do, and its idle look.
#include "controls/edit/Tborderedit.h"
#include "gui/Application.h"
#include "gui/Text.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

namespace hl = vx::headless;
using namespace vx;
using namespace vx::edit;

namespace {

// Tests a bordered edit that draws its own text while idle and places a separate inner edit over
// its client area while it is being edited. The fixture puts the control at 10,10, sized 120x24
// with a 12-pixel font, next to a plain TCustomEdit. ClickIt clicks the control's centre to start
// editing, and Leave moves the focus to the neighbour, which hides the inner edit again. After
// pumping messages, the checks read the inner edit through Edit(), the logged platform API calls
// or the drawn surface.
class BorderEditTest : public vxtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(0, 0, 400, 200);
        edit = new TBorderEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 120, 24);
        // The headless canvas measures a character height-and-a-quarter high: 15 for 12.
        edit->Font().SetHeight(-12);
        other = new TCustomEdit(form);
        other->SetParent(form);
        other->SetTop(60);
        form->SetVisible(true);
        other->SetFocus();
        hl::Pump();
    }
    void ClickIt() {
        // The centre is taken from the current Width and Height and converted to screen
        // coordinates, so the click lands inside the control whatever bounds a case has set.
        hl::Click(edit->ClientToScreen({edit->Width() / 2, edit->Height() / 2}));
        hl::Pump();
    }
    void Leave() {
        other->SetFocus();
        hl::Pump();
    }

    TForm* form = nullptr;
    TBorderEdit* edit = nullptr;
    TCustomEdit* other = nullptr;
};

// With the 15-pixel text, every case gives the inner edit a height of 17. Its top is (height - 17)
// / 2 rounded down, for example (24 - 17) / 2 = 3 and (30 - 17) / 2 = 6, and 0 when the control is
// lower. Horizontally it runs from margin + 1 to width - margin, so width 120 with margin 2 gives
// 3 to 118.
TEST_F(BorderEditTest, InnerEditIsPlacedAroundTheTextHeight) {
    struct Case {
        int Width, Height, Margin;
        TRect Expected;
    } cases[] = {
        {120, 24, 2, {3, 3, 118, 20}}, // top 3, left 3, width 115, height 17
        {120, 18, 2, {3, 0, 118, 17}}, // at most h + 1 high: top 0
        {120, 10, 2, {3, 0, 118, 17}}, // lower than the text: top 0 as well
        {100, 30, 0, {1, 6, 100, 23}}, // no margin: left 1, width - 1
        {90, 24, 10, {11, 3, 80, 20}},
    };
    for (const Case& c : cases) {
        edit->SetBounds(10, 10, c.Width, c.Height);
        edit->SetEditMargin(uint8_t(c.Margin));
        ClickIt();
        EXPECT_EQ(edit->Edit().BoundsRect(), c.Expected) << c.Width << "x" << c.Height;
        EXPECT_TRUE(edit->Edit().Visible());
        EXPECT_TRUE(edit->Edit().Focused());
        Leave();
        EXPECT_FALSE(edit->Edit().Visible());
    }
}

// Both low style bits are set before each case, so the test shows that the alignment applied on
// entry clears them before writing 1 for centre or 2 for right. The unknown alignment 7 clears
// them and leaves the other style bits as they were.
TEST_F(BorderEditTest, AlignmentSetsOnlyTheTwoLowestStyleBits) {
    const std::pair<TAlignment, int> cases[] = {
        {taCenter, 1}, {taRightJustify, 2}, {taLeftJustify, 0}, {TAlignment(7), 0}};
    for (const auto& [alignment, bits] : cases) {
        wapi::SetWindowLongW(edit->Edit().Handle(), wapi::GWL_STYLE, 0x50010003);
        edit->SetAlignment(alignment);
        ClickIt();
        EXPECT_EQ(wapi::GetWindowLongW(edit->Edit().Handle(), wapi::GWL_STYLE), 0x50010000 | bits);
        Leave();
    }
}

// Expected order: the click, then OnEnter while the inner edit is still hidden, then the change
// from typing, then OnExit after the typed text has been copied back to EditText.
TEST_F(BorderEditTest, EnteringAndLeavingRunInOrderAndKeepTheTypedText) {
    std::vector<std::string> seen;
    edit->SetEditText(u"abc");
    edit->OnClick = [&](TObject*) { seen.push_back("click"); };
    edit->OnEnter = [&](TObject*) {
        seen.push_back(edit->Edit().Visible() ? "enter, inner shown" : "enter");
    };
    edit->OnExit = [&](TObject*) { seen.push_back("exit " + Utf16To8(edit->EditText())); };
    edit->Edit().OnChange = [&](TObject*) { seen.push_back("change"); };
    // Saved so the test can check that leaving gives back the tab stop the control had before
    // editing.
    const bool tabStop = edit->TabStop();
    ClickIt();
    EXPECT_EQ(edit->Edit().Text(), u"abc");
    EXPECT_FALSE(edit->TabStop()) << "no tab stop of its own while editing";
    hl::PressKey(0x23); // End: the caret starts at the beginning, as in any edit
    hl::Char(u'd');
    hl::Pump();
    Leave();
    EXPECT_EQ(seen, (std::vector<std::string>{"click", "enter", "change", "exit abcd"}));
    EXPECT_EQ(edit->EditText(), u"abcd");
    EXPECT_EQ(edit->TabStop(), tabStop);
    ClickIt();
    Leave();
    EXPECT_EQ(edit->EditText(), u"abcd") << "entering and leaving keeps the text";
}

// OnEnter throws, and the exception surfaces as one message box. The inner edit's OnChange must
// still be attached afterwards, so setting its text calls the handler once.
TEST_F(BorderEditTest, ChangeHandlerIsBackEvenWhenEnteringFails) {
    int changes = 0;
    edit->Edit().OnChange = [&](TObject*) { ++changes; };
    edit->OnEnter = [](TObject*) { throw Exception(u"no entry"); };
    ClickIt();
    EXPECT_EQ(hl::MessageBoxes(), (std::vector<std::u16string>{u"no entry"}));
    ASSERT_TRUE(edit->Edit().OnChange);
    edit->Edit().SetText(u"typed");
    EXPECT_EQ(changes, 1);
}

// While idle, the control draws EditText with a single DrawText. Starting to edit paints through
// one window DC, released once, and first fills 0,0,120,24 with the control's colour. OnDispStr
// can change the idle string, which is bracketed here.
TEST_F(BorderEditTest, PaintsTheWholeWindowOnEntryAndTheDisplayStringWhileIdle) {
    hl::ClearApiLog();
    edit->SetEditText(u"1234");
    edit->SetColor(0x00E0FFFF);
    hl::Pump();
    // Collects the first text argument of each DrawText call logged since the log was last
    // cleared.
    auto texts = [] {
        std::vector<std::u16string> out;
        for (const auto& call : hl::ApiCalls("DrawText")) {
            out.push_back(call.Texts[0]);
        }
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::u16string>{u"1234"}));
    hl::ClearApiLog();
    ClickIt();
    const auto windowDcs = hl::ApiCalls("GetWindowDC");
    ASSERT_EQ(windowDcs.size(), 1u);
    EXPECT_EQ(hl::ApiCalls("ReleaseDC").size(), 1u);
    const auto fills = hl::ApiCalls("FillRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(std::vector<int64_t>(fills[0].Args.begin(), fills[0].Args.begin() + 5),
              (std::vector<int64_t>{0, 0, 120, 24, 0x00E0FFFF}));
    Leave();
    hl::ClearApiLog();
    edit->OnDispStr = [](TObject*, std::u16string& shown) { shown = u"[" + shown + u"]"; };
    edit->Invalidate();
    hl::Pump();
    EXPECT_EQ(texts(), (std::vector<std::u16string>{u"[1234]"}));
}

// The inner edit has no edge of its own: the height it gets holds the whole text, the
// descenders included, whatever the font.
TEST_F(BorderEditTest, InnerEditShowsTheWholeTextHeightAtEveryFontSize) {
    // For each font size, a string with descenders and a CJK character is measured on the
    // control's canvas. The inner edit's client area must be at least that high and exactly as
    // wide as the inner edit itself.
    for (const int fontHeight : {-8, -11, -12, -16, -24, -40}) {
        edit->Font().SetHeight(fontHeight);
        edit->SetBounds(10, 10, 200, 60);
        ClickIt();
        const int textHeight = edit->Canvas().TextExtent(u"gjpqy_\u525B").Y;
        const TRect client = backend::GetClientRect(edit->Edit().Handle());
        EXPECT_GE(client.Height(), textHeight) << "font height " << fontHeight;
        EXPECT_EQ(client.Width(), edit->Edit().Width()) << "font height " << fontHeight;
        Leave();
    }
}

// At rest the text is drawn where the inner edit shows it once editing starts: in the inner
// edit's client area, from its top, so nothing moves when the edit appears.
TEST_F(BorderEditTest, IdleTextStandsWhereTheInnerEditShowsIt) {
    // For each alignment, the idle DrawText must use the inner edit's client rectangle, in the
    // control's coordinates, together with the matching horizontal flag. It must use neither
    // vertical centring nor bottom alignment.
    const std::pair<TAlignment, uint32_t> cases[] = {{taLeftJustify, backend::TextLeft},
                                                     {taCenter, backend::TextCenter},
                                                     {taRightJustify, backend::TextRight}};
    edit->SetEditText(u"gjpqy_");
    for (const auto& [alignment, horizontal] : cases) {
        edit->SetAlignment(alignment);
        hl::Pump();
        hl::ClearApiLog();
        edit->Invalidate();
        hl::Pump();
        const auto idle = hl::ApiCalls("DrawText");
        ASSERT_EQ(idle.size(), 1u);
        ClickIt();
        // Maps the inner edit's client origin through screen coordinates into the control's client
        // coordinates, where the idle text was drawn.
        const TPoint origin = edit->ScreenToClient(edit->Edit().ClientToScreen({0, 0}));
        const TRect client = backend::GetClientRect(edit->Edit().Handle());
        const TRect shown{origin.X, origin.Y, origin.X + client.Width(),
                          origin.Y + client.Height()};
        EXPECT_EQ((TRect{int(idle[0].Args[0]), int(idle[0].Args[1]), int(idle[0].Args[2]),
                         int(idle[0].Args[3])}),
                  shown);
        const auto flags = uint32_t(idle[0].Args[8]);
        EXPECT_EQ(flags & (backend::TextCenter | backend::TextRight), horizontal);
        EXPECT_EQ(flags & (backend::TextVCenter | backend::TextBottom), 0u) << "from the top";
        Leave();
    }
}

// A one-pixel frame in the shadow colour on all four sides, at rest and while editing.
TEST_F(BorderEditTest, FrameIsCompleteAtRestAndWhileEditing) {
    edit->SetColor(0x00E0FFFF);
    const uint32_t shadow = 0xA0A0A0;
    // The control colour is given with blue in the high byte, so on a surface the same colour
    // reads 0xFFFFE0.
    const uint32_t face = 0xFFFFE0; // surfaces hold 0x00RRGGBB
    // Every pixel of the outer ring must be the shadow colour, and every pixel of the ring just
    // inside it the face colour. Counting mismatches reports them all in one failure per state.
    auto check = [&](const char* state) {
        const hl::Image& s = hl::Surface(edit->Handle());
        ASSERT_EQ(s.Width, 120);
        ASSERT_EQ(s.Height, 24);
        int wrong = 0;
        for (int y = 0; y < s.Height; ++y) {
            for (int x = 0; x < s.Width; ++x) {
                const bool ring = x == 0 || y == 0 || x == s.Width - 1 || y == s.Height - 1;
                const bool nextToRing =
                    !ring && (x == 1 || y == 1 || x == s.Width - 2 || y == s.Height - 2);
                if ((ring && s.At(x, y) != shadow) || (nextToRing && s.At(x, y) != face)) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << state;
    };
    hl::Pump();
    check("at rest");
    ClickIt();
    check("while editing");
    Leave();
    check("at rest again");
}

// A click anywhere in the control while it is being edited leaves the focus in the inner
// edit: nothing typed next is lost.
TEST_F(BorderEditTest, ClickInTheMarginWhileEditingKeepsTheFocusInTheInnerEdit) {
    // At these bounds the inner edit covers 3 to 118 by 3 to 20, so each point lies between the
    // frame and the inner edit. After such a click, the Z typed next must still land after ab.
    const std::pair<const char*, TPoint> margins[] = {
        {"left", {1, 12}}, {"right", {118, 12}}, {"top", {60, 1}}, {"bottom", {60, 22}}};
    for (const auto& [name, at] : margins) {
        edit->SetEditText(u"ab");
        ClickIt();
        hl::PressKey(0x23); // End
        hl::Click(edit->ClientToScreen(at));
        hl::Pump();
        EXPECT_TRUE(edit->Edit().Focused()) << name;
        EXPECT_TRUE(edit->Edit().Visible()) << name;
        hl::Char(u'Z');
        hl::Pump();
        Leave();
        EXPECT_EQ(edit->EditText(), u"abZ") << name;
    }
}

// Tab from the inner edit must go to the neighbour and hide the inner edit, not stop on the outer
// control.
TEST_F(BorderEditTest, TabLeavesForTheNextControl) {
    ClickIt();
    hl::PressKey(0x09, u'\t');
    hl::Pump();
    EXPECT_TRUE(other->Focused());
    EXPECT_FALSE(edit->Edit().Visible());
}

} // namespace
