// SPDX-License-Identifier: MIT
// A typed letter is an accelerator of a button only where the focused control takes no text:
// in an edit it is typed, not a click.
#include "gui/Application.h"
#include "gui/CustomEdit.h"
#include "gui/Form.h"
#include "gui/StdCtrls.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

namespace hl = vx::headless;
using namespace vx;

namespace {

// Builds a form with an edit, a "&Go" button whose ampersand makes g its accelerator and which
// counts its clicks, and an "Other" button that can hold the focus without taking text.
class AcceleratorTest : public vxtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(100, 100, 300, 200);
        edit = new TCustomEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 120, 21);
        go = new TButton(form);
        go->SetParent(form);
        go->SetBounds(10, 50, 75, 25);
        go->SetCaption(u"&Go");
        go->OnClick = [this](TObject*) { ++clicks; };
        other = new TButton(form);
        other->SetParent(form);
        other->SetBounds(100, 50, 75, 25);
        other->SetCaption(u"Other");
        // The form is shown and pumped so every control has its window before any case sets the
        // focus.
        form->SetVisible(true);
        hl::Pump();
    }
    TForm* form = nullptr;
    TCustomEdit* edit = nullptr;
    TButton* go = nullptr;
    TButton* other = nullptr;
    int clicks = 0;
};

TEST_F(AcceleratorTest, ALetterClicksItsButtonUnlessTheFocusTakesText) {
    struct Case {
        const char* Name;
        bool FocusEdit;
        int Clicks;
        const char16_t* Text;
    };
    // With the edit focused, g is typed into it and Go is never clicked; with Other focused, the
    // same g clicks Go once and the edit stays empty.
    for (const Case& c : {Case{"InTheEdit", true, 0, u"g"}, Case{"OnAButton", false, 1, u""}}) {
        SCOPED_TRACE(c.Name);
        // The edit text and click count are reset because the first case leaves "g" in the edit.
        edit->SetText(u"");
        clicks = 0;
        (c.FocusEdit ? static_cast<TWinControl*>(edit) : other)->SetFocus();
        hl::Pump();
        hl::Char(u'g');
        hl::Pump();
        EXPECT_EQ(clicks, c.Clicks);
        EXPECT_EQ(edit->Text(), c.Text);
    }
}

} // namespace
