// SPDX-License-Identifier: MIT
// The validated edit: its key filter, and what each focus change does to text and colour.
#include "controls/edit/BaseEdit.h"
#include "gui/Application.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

namespace hl = vx::headless;
using namespace vx;
using namespace vx::edit;

namespace {

// Tests the edit control's validated input in two layers. AcceptKey is first checked directly, as
// a static function, over a table of filters. A fixture then puts the edit and a neighbour on a
// shown form and drives real focus changes and typed characters through the headless message pump.
// Every focus change is a SetFocus on one of the two controls followed by Pump, so the edit's
// enter or exit handling has run before any assertion reads Text, Color or the counters. The
// transition and round-trip tests set the data type, comma grouping and format first. They then
// compare the text shown after leaving with the text given back after entering.
struct FilterRow {
    TEditKeyFilter Filter;
    std::u16string Accepted;
    std::u16string Refused;
};

// Each row also checks all 31 control characters, character 0, and Enter and Backspace with the
// third argument set. The unknown filter 42 has no refused characters, just as the None row has
// none.
TEST(AcceptKeyTest, EachFilterAcceptsItsRowAndTheControlCharacters) {
    const FilterRow rows[] = {
        {TEditKeyFilter::None, u"aZ9 -_@あ１\u00e9", u""},
        {TEditKeyFilter::Alphanumeric, u"aZ09-_", u" .@/あ１"},
        {TEditKeyFilter::Number, u"09.", u"-/ a１"},
        {TEditKeyFilter::RealNumber, u"09.-", u"/ ,a１"},
        {TEditKeyFilter::PostCode, u"09-", u"./ a１"},
        {TEditKeyFilter::Date, u"09/", u"-. a１"},
        {TEditKeyFilter::Code, u"aZ09%*+-._", u"/@ ,!１"},
        {TEditKeyFilter::Telephone, u"09-", u"./ +１"},
        {TEditKeyFilter::Mail, u"a7z@.~!#$%&'*+-/=?^_`{|}", u"A Z\"(),:;<>[\\]１"},
        {TEditKeyFilter(42), u"aZ9 -あ", u""},
    };
    // Backspace, Tab, Enter, Escape, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and the rest of 1..31.
    std::u16string controls;
    // The loop stops before 32, the space. Space is refused by several filters, so it must not be
    // mixed into the list of characters that every filter accepts.
    for (char16_t c = 1; c < 32; ++c) {
        controls += c;
    }
    for (const FilterRow& row : rows) {
        const int f = int(row.Filter);
        // Appending the control characters to each row's accepted set checks them against every
        // filter, so no filter may block editing keys such as Backspace or the clipboard
        // shortcuts.
        for (char16_t c : row.Accepted + controls) {
            EXPECT_TRUE(TBaseEdit::AcceptKey(row.Filter, c, false)) << f << " " << int(c);
        }
        for (char16_t c : row.Refused) {
            EXPECT_FALSE(TBaseEdit::AcceptKey(row.Filter, c, false)) << f << " " << int(c);
        }
        // Character 0 must be refused by every filter, including None, whose row refuses nothing
        // else.
        EXPECT_FALSE(TBaseEdit::AcceptKey(row.Filter, 0, false)) << f;
        // With the third argument true, 13 is refused while 8 on the next line still passes, so
        // the flag affects Enter but not Backspace.
        EXPECT_FALSE(TBaseEdit::AcceptKey(row.Filter, 13, true)) << f << " Enter ignored";
        EXPECT_TRUE(TBaseEdit::AcceptKey(row.Filter, 8, true)) << f;
    }
}

// An edit and a neighbour to take the focus away, on a shown form.
class BaseEditTest : public vxtest::HeadlessTest {
protected:
    // Both edits are parented before the form is shown. The focus is then parked on other and
    // pumped, so the first Enter() call is a real focus change that runs the edit's enter
    // handling.
    void SetUp() override {
        HeadlessTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(0, 0, 400, 200);
        edit = new TBaseEdit(form);
        edit->SetParent(form);
        other = new TBaseEdit(form);
        other->SetParent(form);
        other->SetTop(40);
        // changes counts every OnChange call. OnExit and OnEnter record the text exactly as those
        // handlers see it, for later comparison with the final text.
        edit->OnChange = [this](TObject*) { ++changes; };
        edit->OnExit = [this](TObject*) { seenOnExit = edit->Text(); };
        edit->OnEnter = [this](TObject*) { seenOnEnter = edit->Text(); };
        form->SetVisible(true);
        other->SetFocus();
        hl::Pump();
    }

    // The counter is zeroed before the focus moves, so afterwards changes counts only the rewrites
    // made by this one entry.
    void Enter() {
        changes = 0;
        edit->SetFocus();
        hl::Pump();
    }
    // Same as Enter: changes afterwards holds only what the exit handling did to the text.
    void Leave() {
        changes = 0;
        other->SetFocus();
        hl::Pump();
    }
    // Each code unit is posted as a character message, with a single Pump at the end, so the key
    // filter and OnKeyPress have run for every unit before Text is read.
    void Type(std::u16string_view text) {
        for (char16_t c : text) {
            hl::Char(c);
        }
        hl::Pump();
    }

    TForm* form = nullptr;
    TBaseEdit* edit = nullptr;
    TBaseEdit* other = nullptr;
    int changes = 0;
    std::u16string seenOnExit, seenOnEnter;
};

// Mail refuses 'A', the space and the full-width Q before OnKeyPress is called, so seen never
// contains them. The handler then zeroes 'x' and turns 'y' into 'z', which makes aA7 @x.~yＱ end up
// as a7@.~z.
TEST_F(BaseEditTest, RefusedKeysAreDroppedAndOnKeyPressSeesOnlyAcceptedOnes) {
    edit->SetKeyFilter(TEditKeyFilter::Mail);
    std::u16string seen;
    edit->OnKeyPress = [&](TObject* sender, char16_t& key) {
        EXPECT_EQ(sender, edit);
        seen += key;
        if (key == u'x') {
            key = 0; // a handler may drop an accepted key
        }
        if (key == u'y') {
            key = u'z'; // or change it
        }
    };
    Enter();
    Type(u"aA7 @x.~yＱ");
    EXPECT_EQ(edit->Text(), u"a7@.~z");
    EXPECT_EQ(seen, u"a7@x.~y");
    Type(u"\b");
    EXPECT_EQ(edit->Text(), u"a7@.~") << "Backspace passes every filter";
}

// IgnoreEnter removes the carriage return before OnKeyPress, so the handler count stays 0 until
// the flag is cleared, and then the same key reaches it once.
TEST_F(BaseEditTest, IgnoreEnterDropsEnterBeforeTheHandler) {
    int handled = 0;
    edit->OnKeyPress = [&](TObject*, char16_t&) { ++handled; };
    edit->SetIgnoreEnter(true);
    Enter();
    Type(u"\r");
    EXPECT_EQ(handled, 0);
    edit->SetIgnoreEnter(false);
    Type(u"\r");
    EXPECT_EQ(handled, 1);
}

// One focus cycle: Typed is typed in, AfterExit is the text after leaving, and AfterEnter is the
// text after entering again.
struct Transition {
    const char* Name;
    TEditDataType Type;
    bool UseComma;
    std::u16string Format;
    std::u16string Typed;
    std::u16string AfterExit;
    std::u16string AfterEnter;
};

// Lets gtest print the case name instead of a byte dump of the struct.
void PrintTo(const Transition& c, std::ostream* os) {
    *os << c.Name;
}

class BaseEditTransitions : public BaseEditTest,
                            public ::testing::WithParamInterface<Transition> {};

// The expected change counts follow from the strings. Leaving fires OnChange once only when
// AfterExit differs from Typed, and entering fires it once only when AfterEnter differs from
// AfterExit. In IntegerWithComma, 1234567 becomes 1,234,567 (one change) and then 1234567 again
// (one change).
TEST_P(BaseEditTransitions, RewriteTheTextAndColourOnEachFocusChange) {
    const Transition& c = GetParam();
    edit->SetDataType(c.Type);
    edit->SetUseComma(c.UseComma);
    edit->SetFormatStr(c.Format);
    Enter();
    EXPECT_EQ(edit->Color(), edit->FocusColor());
    Type(c.Typed);
    Leave();
    EXPECT_EQ(edit->Text(), c.AfterExit);
    EXPECT_EQ(seenOnExit, c.AfterExit) << "OnExit sees the display form";
    EXPECT_EQ(edit->Color(), edit->NormalColor());
    EXPECT_EQ(changes, c.AfterExit == c.Typed ? 0 : 1);
    Enter();
    EXPECT_EQ(edit->Text(), c.AfterEnter);
    EXPECT_EQ(seenOnEnter, c.AfterEnter) << "OnEnter sees the edit form";
    EXPECT_EQ(changes, c.AfterEnter == c.AfterExit ? 0 : 1);
    EXPECT_EQ(edit->SelLength(), int(c.AfterEnter.size())) << "AutoSelect selects it all";
}

// In RealPlainCutsOnEntry, 12.999 stays as typed on leaving because there is neither comma nor
// format, and entering cuts it to 12.99. In RealWithCommaOfNoNumber, abc reads as 0. The %s%n
// format is refused, so both texts become empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseEditTransitions,
    ::testing::Values(Transition{"IntegerWithComma", TEditDataType::Integer, true, u"", u"1234567",
                                 u"1,234,567", u"1234567"},
                      Transition{"IntegerPlainKeepsBadTextUntilEntered", TEditDataType::Integer,
                                 false, u"", u"12a", u"12a", u""},
                      Transition{"IntegerWithFormat", TEditDataType::Integer, false, u"%05d", u"42",
                                 u"00042", u"00042"},
                      Transition{"RealWithComma", TEditDataType::Real, true, u"", u"1234567.891",
                                 u"1,234,567.89", u"1234567.89"},
                      Transition{"RealWithCommaOfNoNumber", TEditDataType::Real, true, u"", u"abc",
                                 u"0", u"0"},
                      Transition{"RealPlainCutsOnEntry", TEditDataType::Real, false, u"", u"12.999",
                                 u"12.999", u"12.99"},
                      Transition{"StringStaysAsTyped", TEditDataType::String, true, u"%d", u"1234x",
                                 u"1234x", u"1234x"},
                      Transition{"UnsafeFormatShowsNoValue", TEditDataType::Integer, false, u"%s%n",
                                 u"42", u"", u""}),
    [](const ::testing::TestParamInfo<Transition>& info) { return info.param.Name; });

// Typed, left, entered, left and entered again: a value never changes or disappears by itself.
TEST_F(BaseEditTest, LeavingAndEnteringGiveBackTheSameValue) {
    // Shown and Entered are checked over two rounds, so a case passes only if the second leave and
    // entry give exactly what the first ones gave.
    struct Case {
        TEditDataType Type;
        bool UseComma;
        std::u16string Format;
        std::u16string Typed;
        std::u16string Shown;   // after each leave
        std::u16string Entered; // after each entry
    };
    const auto Integer = TEditDataType::Integer;
    const auto Real = TEditDataType::Real;
    // Integers past 32 bits, whether typed plain or grouped, show and enter as empty. So do reals
    // the field cannot hold, such as 1e400 and 1e64 through %.3Lf. 895061309.68 must keep its last
    // cent through both rounds, grouped or formatted.
    const Case cases[] = {
        {Integer, true, u"", u"12345678901", u"", u""},
        {Integer, true, u"", u"4,294,967,297", u"", u""},
        {Integer, true, u"", u"2147483647", u"2,147,483,647", u"2147483647"},
        {Integer, false, u"%5d", u"42", u"   42", u"   42"},
        {Integer, false, u"%-5d kg", u"-7", u"-7    kg", u"-7    kg"},
        {Integer, false, u"%5d", u"12345678901", u"", u""},
        {Real, false, u"%.3Lf", u"1e400", u"", u""},
        {Real, false, u"%.3Lf", u"2.5", u"2.500", u"2.500"},
        {Real, false, u"%.3Lf", u"1e64", u"", u""},
        {Real, true, u"", u"895061309.68", u"895,061,309.68", u"895061309.68"},
        {Real, false, u"%12.2Lf", u"-895061309.68", u"-895061309.68", u"-895061309.68"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Typed.begin(), c.Typed.end()));
        edit->SetDataType(c.Type);
        edit->SetUseComma(c.UseComma);
        edit->SetFormatStr(c.Format);
        // Clearing the text before entering keeps the previous case's value from mixing with this
        // case's typing.
        edit->SetText(u"");
        Enter();
        Type(c.Typed);
        for (int round = 0; round < 2; ++round) {
            Leave();
            EXPECT_EQ(edit->Text(), c.Shown) << "round " << round;
            Enter();
            EXPECT_EQ(edit->Text(), c.Entered) << "round " << round;
        }
    }
}

// The read-only colour applies from SetReadOnly on, before any focus change. Leaving rewrites
// nothing, so changes stays 0 even though 12a is no valid integer, and the selection set by hand
// is reset to 0, 0.
TEST_F(BaseEditTest, ReadOnlyKeepsItsTextAndColourButLosesTheSelection) {
    edit->SetDataType(TEditDataType::Integer);
    edit->SetText(u"12a");
    edit->SetReadOnly(true);
    EXPECT_EQ(edit->Color(), edit->ReadOnlyColor()) << "before the first focus change too";
    Enter();
    EXPECT_EQ(edit->Text(), u"12a");
    EXPECT_EQ(edit->Color(), edit->ReadOnlyColor());
    EXPECT_EQ(edit->SelLength(), 0) << "AutoSelect selects nothing in a read-only edit";
    Type(u"9");
    EXPECT_EQ(edit->Text(), u"12a") << "nothing can be typed";
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    Leave();
    EXPECT_EQ(edit->Text(), u"12a");
    EXPECT_EQ(edit->Color(), edit->ReadOnlyColor());
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(changes, 0);
}

// The empty text is rewritten neither on entry nor on exit. A programmatic 1,000 is entered as
// 1000. Leave zeroes the counter, so the single change counted afterwards is the exit rewrite back
// to 1,000.
TEST_F(BaseEditTest, EmptyTextIsNotSelectedAndCorrectTextIsNotReassigned) {
    edit->SetDataType(TEditDataType::Integer);
    edit->SetUseComma(true);
    Enter();
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(changes, 0);
    Leave();
    EXPECT_EQ(changes, 0) << "the empty text is already in display form";
    edit->SetText(u"1,000");
    Enter();
    EXPECT_EQ(edit->Text(), u"1000");
    Leave();
    EXPECT_EQ(edit->Text(), u"1,000");
    EXPECT_EQ(changes, 1);
}

// Tab is sent as a key press carrying the tab character. The focus moves to other, which receives
// no tab, and the edit shows its grouped form. With key 0x10 held down, the same Tab brings the
// focus back, and entering gives 9876 again.
TEST_F(BaseEditTest, TabMovesTheFocusWithoutTypingATab) {
    edit->SetDataType(TEditDataType::Integer);
    edit->SetUseComma(true);
    Enter();
    Type(u"9876");
    hl::PressKey(0x09, u'\t');
    hl::Pump();
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(edit->Text(), u"9,876");
    EXPECT_EQ(other->Text(), u"");
    hl::KeyDown(0x10);
    hl::PressKey(0x09, u'\t');
    hl::KeyUp(0x10);
    hl::Pump();
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->Text(), u"9876");
}

} // namespace
