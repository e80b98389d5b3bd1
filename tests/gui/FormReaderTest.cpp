// SPDX-License-Identifier: MIT
// Form descriptions: what is read, and how a bad one is refused.
#include "gui/FormReader.h"
#include "gui/Application.h"
#include "gui/Buttons.h"
#include "gui/ExtCtrls.h"
#include "gui/Menus.h"
#include "gui/StdCtrls.h"
#include "gui/Text.h"
#include "gui/Timer.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

namespace hl = vx::headless;
using namespace vx;

namespace {

// The description packs one of each value kind: a trailing comment after the class, a doubled
// quote inside a string with non-ASCII text, a negative number, a hex number with a dollar sign, a
// set, an empty set, a dotted property name and a bare identifier.
TEST(FormDescriptionTest, ReadsNestedObjectsAndEveryKindOfValue) {
    const FormNode root = ParseFormDescription("object F: TFoo // a comment\n"
                                               "  Caption = 'it''s 範囲'\n"
                                               "  Left = -300\n"
                                               "  Color = $00FF8080\n"
                                               "  Icons = [biSystemMenu, biHelp]\n"
                                               "  Empty = []\n"
                                               "  Font.Style = [fsBold]\n"
                                               "  OnCreate = FormCreate\n"
                                               "  object A: TBar\n"
                                               "    object B: TBaz\n"
                                               "    end\n"
                                               "  end\n"
                                               "end\n");
    EXPECT_EQ(root.Name, "F");
    EXPECT_EQ(root.ClassName, "TFoo");
    // Seven entries, in the order written; the nested objects A and B go to Children, not
    // Properties.
    ASSERT_EQ(root.Properties.size(), 7u);
    EXPECT_EQ(root.Properties[0].Value.Text, u"it's 範囲");
    EXPECT_EQ(root.Properties[1].Value.Int, -300);
    // The hex form reads into the same Int field as a decimal; this value still fits a signed
    // 32-bit integer.
    EXPECT_EQ(root.Properties[2].Value.Int, 0x00FF8080);
    EXPECT_EQ(root.Properties[3].Value.Items, (std::vector<std::string>{"biSystemMenu", "biHelp"}));
    EXPECT_TRUE(root.Properties[4].Value.Items.empty());
    EXPECT_EQ(root.Properties[5].Name, "Font.Style");
    EXPECT_EQ(root.Properties[6].Value.Ident, "FormCreate");
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].Children[0].Name, "B");
    // Lines count from 1 and name the object's header line: "object B: TBaz" is the tenth line of
    // the text.
    EXPECT_EQ(root.Children[0].Children[0].Line, 10);
}

// Every enumerator from the first to `last` has exactly one name, and the name reads back.
template <NamedEnum E> void ExpectNamesCover(E last) {
    // The table's size must equal the number of enumerators, so a missing or extra name fails
    // here, not just a wrong one.
    constexpr auto names = EnumNames(E{});
    EXPECT_EQ(names.size(), size_t(last) + 1) << typeid(E).name();
    // Casting each integer from 0 up to `last` assumes the enumerators run from zero with no gaps.
    for (int i = 0; i <= int(last); ++i) {
        const std::string_view name = EnumName(E(i));
        EXPECT_FALSE(name.empty()) << typeid(E).name() << " " << i;
        EXPECT_EQ(EnumFromName<E>(name), E(i)) << name;
    }
}

// Each call passes the last enumerator of its type, which bounds the check.
TEST(EnumNamesTest, EveryValueHasOneNameThatReadsBack) {
    ExpectNamesCover(alClient);
    ExpectNamesCover(bvSpace);
    ExpectNamesCover(taCenter);
    ExpectNamesCover(tlBottom);
    ExpectNamesCover(bsSizeToolWin);
    ExpectNamesCover(fsStayOnTop);
    ExpectNamesCover(poOwnerFormCenter);
    ExpectNamesCover(pmExplicit);
    ExpectNamesCover(blGlyphBottom);
    ExpectNamesCover(stCircle);
    ExpectNamesCover(bsClear);
    // A name outside the table gives nullopt instead of throwing.
    EXPECT_EQ(EnumFromName<TAlignment>("taMiddle"), std::nullopt);
    // Colours go through an explicit table, not through EnumNames.
    EXPECT_EQ(NameOfValue<TColor>(ColorNames, clBtnFace), "clBtnFace");
}

// Message is a fragment that must appear somewhere in the error text, usually with the line it
// names.
struct BadText {
    const char* Name;
    std::string Text;
    const char* Message;
};

void PrintTo(const BadText& c, std::ostream* os) {
    *os << c.Name;
}

class FormDescriptionErrors : public ::testing::TestWithParam<BadText> {};

TEST_P(FormDescriptionErrors, AreRefusedNamingTheLine) {
    // FAIL returns from the test body, so the catch only ever sees an error thrown by the parse
    // itself.
    try {
        ParseFormDescription(GetParam().Text);
        FAIL() << "accepted";
    } catch (const EFormError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().Message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormDescriptionErrors,
    ::testing::Values(
        BadText{"Empty", "", "line 1: a name was expected"},
        BadText{"NotAnObject", "thing F: T\nend\n", "line 1: 'object' was expected"},
        BadText{"MissingEnd", "object F: T\n  Left = 1\n", "line 3: 'end' is missing"},
        BadText{"MissingColon", "object F T\nend\n", "line 1: ':' was expected"},
        BadText{"UnclosedString", "object F: T\n  Caption = 'abc\nend\n", "line 2: a string"},
        BadText{"MissingValue", "object F: T\n  Left =\nend\n", "line 2: a value was expected"},
        BadText{"UnclosedSet", "object F: T\n  S = [a, b\nend\n", "line 3: ']' was expected"},
        BadText{"NumberTooLarge", "object F: T\n  Left = 99999999999999999999\nend\n",
                "line 2: a number is too large"},
        BadText{"BareMinus", "object F: T\n  Left = -\nend\n", "line 2: a number was expected"},
        BadText{"TrailingText", "object F: T\nend\nobject G: T\nend\n", "text after the final"},
        BadText{"TooDeep",
                [] {
                    // Forty nested headers with nothing closing them.
                    std::string s;
                    for (int i = 0; i < 40; ++i) {
                        s += "object A: T\n";
                    }
                    return s;
                }(),
                "nested too deeply"}),
    [](const ::testing::TestParamInfo<BadText>& info) { return info.param.Name; });

// A form that names its parts and handlers, read through the real creation path.
class SampleForm : public TForm {
public:
    // Registers the names a description may use for components and for event handlers; a name not
    // registered here is refused when the form is read.
    explicit SampleForm(TComponent* owner) : TForm(owner) {
        Published("Tick", Tick);
        Published("Caption1", Caption1);
        Handler("FormCreate", &SampleForm::FormCreate);
        Handler("TickTimer", &SampleForm::TickTimer);
        Handler("FormCloseQuery", &SampleForm::FormCloseQuery);
    }
    // Must match the class in the description's header, as the TOtherForm case shows, and is the
    // key under which CreateError stores the text.
    [[nodiscard]] const char* ClassName() const override { return "TSampleForm"; }
    TTimer* Tick = nullptr;
    TLabel* Caption1 = nullptr;
    int Created = 0;
    int Ticks = 0;
    void FormCreate(TObject*) { ++Created; }
    void TickTimer(TObject*) { ++Ticks; }
    // Has the close-query signature, so binding FormCreate to OnCloseQuery can be refused as the
    // wrong kind.
    void FormCloseQuery(TObject*, bool&) {}
};

class FormLoading : public vxtest::HeadlessTest {
protected:
    // Returns the exception's message, or an empty string when creation succeeds; the caller's
    // find then fails for that case.
    static std::u16string CreateError(const std::string& text) {
        hl::SetTextResource("TSampleForm", text);
        SampleForm* form = nullptr;
        try {
            Application->CreateForm(form);
        } catch (const Exception& e) {
            // CreateForm takes the pointer by reference, so it must stay null when construction
            // throws.
            EXPECT_EQ(form, nullptr) << "a failed form is not left behind";
            return e.Message();
        }
        return u"";
    }
};

TEST_F(FormLoading, BindsFieldsAndHandlersThenRunsOnCreate) {
    hl::SetTextResource("TSampleForm", "object Sample: TSampleForm\n"
                                       "  OnCreate = FormCreate\n"
                                       "  object Caption1: TLabel\n"
                                       "    Caption = 'hello'\n"
                                       "    Font.Style = [fsBold, fsUnderline]\n"
                                       "  end\n"
                                       "  object Tick: TTimer\n"
                                       "    Interval = 40\n"
                                       "    OnTimer = TickTimer\n"
                                       "  end\n"
                                       "end\n");
    SampleForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Created, 1);
    EXPECT_EQ(form->Caption1->Caption(), u"hello");
    // Both style bits are set from one set value, and assigning a font property clears ParentFont.
    EXPECT_EQ(form->Caption1->Font().Style(), fsBold | fsUnderline);
    EXPECT_FALSE(form->Caption1->ParentFont());
    EXPECT_EQ(form->Caption1->Parent(), form);
    // The first form created through CreateForm becomes the main form.
    EXPECT_EQ(Application->MainForm(), form);
    // 120 ms at a 40 ms interval would cover three ticks, yet one Pump delivers only one.
    hl::Advance(120);
    hl::Pump();
    EXPECT_EQ(form->Ticks, 1) << "ticks are delivered one at a time by the loop";
}

TEST_F(FormLoading, RefusesDescriptionsThatDoNotFitTheForm) {
    const std::string head = "object Sample: TSampleForm\n";
    const std::string parts = "  object Caption1: TLabel\n  end\n  object Tick: TTimer\n  end\n";
    struct Case {
        std::string Text;
        const char16_t* Message;
    } cases[] = {
        {"object Sample: TOtherForm\nend\n", u"is for class TOtherForm"},
        {head + parts + "  Colour = clRed\nend\n", u"TSampleForm has no property Colour"},
        {head + parts + "  OnCreate = Missing\nend\n", u"no handler Missing"},
        {head + parts + "  OnCloseQuery = FormCreate\nend\n",
         u"no handler FormCreate of the right kind"},
        {head + parts + "  object X: TNoSuchClass\n  end\nend\n", u"unknown class TNoSuchClass"},
        {head + "  object Caption1: TTimer\n  end\n  object Tick: TTimer\n  end\nend\n",
         u"no suitable component Caption1"},
        {head + parts + "  object Tick: TTimer\n  end\nend\n", u"a second component named Tick"},
        {head + parts + "  Left = 'x'\nend\n", u"a 32-bit integer was expected"},
        {head + parts + "  Color = clPurpleish\nend\n", u"unknown colour clPurpleish"},
        {head + parts + "  BorderIcons = [biSideways]\nend\n", u"unknown set member biSideways"},
        {head + parts + "  Position = poNowhere\nend\n", u"line 6: unknown value poNowhere"},
        {head + parts + "  PopupMenu = Tick\nend\n", u"Tick is not a popup menu"},
        {head + "  object Caption1: TLabel\n    Font.Weight = 3\n  end\n" +
             "  object Tick: TTimer\n  end\nend\n",
         u"line 3: TFont has no property Weight"},
        {head + "  object Caption1: TLabel\n    Interval = 3\n  end\n" +
             "  object Tick: TTimer\n  end\nend\n",
         u"line 3: TLabel has no property Interval"},
        {head + "  object T: TTimer\n    object L: TLabel\n    end\n  end\n" + parts + "end\n",
         u"L cannot be placed on T"},
    };
    // Cases run in one fixture, so each failed creation must leave nothing behind for the next.
    for (const Case& c : cases) {
        const std::u16string message = CreateError(c.Text);
        EXPECT_NE(message.find(c.Message), std::u16string::npos) << Utf16To8(message) << "\n for:\n"
                                                                 << c.Text;
    }
    // No failed form stays owned by the Application.
    EXPECT_EQ(Application->ComponentCount(), 0);
}

} // namespace
