// SPDX-License-Identifier: MIT
// The drag manager driven by the mouse and the keyboard: a drag starts once the pointer has
// moved past the threshold, each control under the pointer hears it enter, move and leave, the
// one that accepts gets the drop, and the source always hears how it ended; Escape and the loss
// of the mouse capture cancel it; controls destroyed meanwhile are forgotten.
#include "gui/ExtCtrls.h"
#include "gui/Form.h"
#include "gui/StdCtrls.h"
#include "tests/support/HeadlessTest.h"

#include <string>
#include <vector>

namespace hl = vx::headless;
using namespace vx;

namespace {

constexpr uint16_t VK_ESCAPE = 0x1B;

const char* StateName(TDragState state) {
    switch (state) {
    case dsDragEnter:
        return "enter";
    case dsDragLeave:
        return "leave";
    case dsDragMove:
        break;
    }
    return "move";
}

// A client point of a named control; no control means a point of the screen.
struct Spot {
    const char* Control;
    TPoint At;
};

// A form with the source `src`, a control that accepts drops (`accept`), one that refuses them
// (`refuse`) and a cancel button. Every drag report and key of `src` is logged.
class DragTest : public vxtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = new TForm(Application);
        form->SetName("form");
        form->SetBounds(100, 100, 500, 300);
        Listen(form, false);
        src = Source();
        accept = Panel("accept", 150, 10, true);
        refuse = Panel("refuse", 300, 10, false);
        cancel = new TButton(form);
        cancel->SetParent(form);
        cancel->SetBounds(300, 200, 75, 25);
        cancel->SetCancel(true);
        cancel->OnClick = [this](TObject*) { log.push_back("cancel click"); };
        form->SetVisible(true);
        src->SetFocus();
        RunFor(0);
    }

    // The control a drag starts from: a left press on it begins one.
    TPanel* Source() {
        auto* source = Panel("src", 10, 10, false);
        source->SetTabStop(true);
        source->OnMouseDown = [this, source](TObject*, TMouseButton button, TShiftState, int, int) {
            if (button == mbLeft) {
                source->BeginDrag(immediate, threshold);
            }
        };
        source->OnEndDrag = [this](TObject*, TObject* target, int x, int y) {
            const auto* c = dynamic_cast<TComponent*>(target);
            log.push_back("end " + (c != nullptr ? c->Name() : std::string("none")) + " " +
                          std::to_string(x) + "," + std::to_string(y));
        };
        source->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
            log.push_back("src key " + std::to_string(key));
        };
        source->OnKeyPress = [this](TObject*, char16_t& ch) {
            log.push_back("src char " + std::to_string(int(ch)));
        };
        return source;
    }

    TPanel* Panel(const std::string& name, int left, int top, bool accepts) {
        auto* p = new TPanel(form);
        p->SetName(name);
        p->SetParent(form);
        p->SetBounds(left, top, 100, 100);
        Listen(p, accepts);
        return p;
    }

    void Listen(TControl* c, bool accepts) {
        c->OnDragOver = [this, c, accepts](TObject*, TObject* source, int, int, TDragState state,
                                           bool& accept) {
            EXPECT_EQ(source, src);
            log.push_back(c->Name() + " " + StateName(state));
            accept = accepts;
        };
        c->OnDragDrop = [this, c](TObject*, TObject* source, int x, int y) {
            EXPECT_EQ(source, src);
            log.push_back(c->Name() + " drop " + std::to_string(x) + "," + std::to_string(y));
        };
    }

    [[nodiscard]] TPoint Screen(const Spot& s) const {
        if (s.Control == nullptr) {
            return s.At;
        }
        const TControl* c = std::string(s.Control) == "src"      ? src
                            : std::string(s.Control) == "accept" ? accept
                                                                 : refuse;
        return c->ClientToScreen(s.At);
    }

    void Press() {
        hl::MouseDown(src->ClientToScreen({5, 5}));
        RunFor(0);
    }
    void Move(const Spot& s) {
        hl::MouseMove(Screen(s), ssLeft);
        RunFor(0);
    }
    void Release(const Spot& s) {
        hl::MouseMove(Screen(s), ssLeft);
        hl::MouseUp(Screen(s));
        RunFor(0);
    }

    TForm* form = nullptr;
    TPanel* src = nullptr;
    TPanel* accept = nullptr;
    TPanel* refuse = nullptr;
    TButton* cancel = nullptr;
    bool immediate = false;
    int threshold = -1;
    std::vector<std::string> log;
};

struct PathCase {
    const char* Name;
    bool Immediate;
    int Threshold;
    std::vector<Spot> Moves; // after a press at (5, 5) on src, with the button held
    Spot Release;
    std::vector<std::string> Log;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.Name;
}

class DragPath : public DragTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DragPath, EachControlUnderThePointerHearsTheDragAndTheSourceHowItEnded) {
    const PathCase& c = GetParam();
    immediate = c.Immediate;
    threshold = c.Threshold;
    Press();
    for (const Spot& s : c.Moves) {
        Move(s);
    }
    Release(c.Release);
    EXPECT_EQ(log, c.Log);
    EXPECT_FALSE(src->Dragging()) << "the drag is over";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DragPath,
    ::testing::Values(
        PathCase{"drop_on_a_control_that_accepts",
                 false,
                 -1,
                 {{"accept", {20, 30}}},
                 {"accept", {25, 35}},
                 {"accept enter", "accept move", "accept move", "accept leave", "accept drop 25,35",
                  "end accept 25,35"}},
        PathCase{"release_on_a_control_that_refuses",
                 false,
                 -1,
                 {{"refuse", {20, 30}}},
                 {"refuse", {25, 35}},
                 {"refuse enter", "refuse move", "refuse move", "refuse leave", "end none 0,0"}},
        PathCase{"from_one_control_to_another",
                 false,
                 -1,
                 {{"accept", {20, 30}}, {"refuse", {20, 30}}},
                 {"refuse", {20, 30}},
                 {"accept enter", "accept leave", "refuse enter", "refuse move", "refuse move",
                  "refuse leave", "end none 0,0"}},
        PathCase{"back_onto_the_one_that_accepts",
                 false,
                 -1,
                 {{"refuse", {5, 5}}, {"accept", {5, 5}}},
                 {"accept", {6, 6}},
                 {"refuse enter", "refuse leave", "accept enter", "accept move", "accept move",
                  "accept leave", "accept drop 6,6", "end accept 6,6"}},
        PathCase{"over_the_form_itself",
                 false,
                 -1,
                 {{"src", {5, 150}}},
                 {"src", {5, 150}},
                 {"form enter", "form move", "form move", "form leave", "end none 0,0"}},
        PathCase{"released_off_every_form",
                 false,
                 -1,
                 {{"accept", {20, 30}}},
                 {nullptr, {1800, 1000}},
                 {"accept enter", "accept leave", "end none 0,0"}},
        PathCase{
            "short_of_the_default_threshold", false, -1, {{"src", {9, 5}}}, {"src", {9, 9}}, {}},
        PathCase{"at_the_default_threshold",
                 false,
                 -1,
                 {{"src", {10, 5}}},
                 {"src", {10, 5}},
                 {"src enter", "src move", "src move", "src leave", "end none 0,0"}},
        PathCase{
            "short_of_a_larger_threshold", false, 20, {{"src", {20, 20}}}, {"src", {24, 5}}, {}},
        PathCase{"immediate_starts_at_the_press",
                 true,
                 -1,
                 {},
                 {"accept", {25, 35}},
                 {"src enter", "src leave", "accept enter", "accept move", "accept leave",
                  "accept drop 25,35", "end accept 25,35"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Escape and a capture taken by another program end the drag without a drop. The Escape goes
// to the drag alone: the cancel button stays unpressed and the focused control hears nothing.
TEST_F(DragTest, EscapeOrLostCaptureCancelTheDrag) {
    const struct {
        const char* Name;
        void (*End)();
    } cases[] = {{"escape", [] { hl::PressKey(VK_ESCAPE, 27); }}, {"capture", hl::TakeCapture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        log.clear();
        Press();
        Move({"accept", {20, 30}});
        c.End();
        RunFor(0);
        EXPECT_EQ(log, (std::vector<std::string>{"accept enter", "accept leave", "end none 0,0"}));
        EXPECT_FALSE(src->Dragging());
        log.clear();
        Release({"accept", {25, 35}});
        EXPECT_EQ(log, std::vector<std::string>{}) << "the release after it drops nothing";
    }
    hl::PressKey(VK_ESCAPE, 27);
    RunFor(0);
    EXPECT_EQ(log, std::vector<std::string>{"cancel click"}) << "Escape works again afterwards";
}

// A control destroyed during a drag is forgotten: the drag goes on with what is left, or ends
// quietly when the source went, and the mouse works as before.
TEST_F(DragTest, ControlsDestroyedDuringADragAreForgotten) {
    Press();
    Move({"accept", {20, 30}});
    delete accept;
    accept = nullptr;
    Release({"refuse", {20, 30}});
    EXPECT_EQ(log, (std::vector<std::string>{"accept enter", "refuse enter", "refuse move",
                                             "refuse leave", "end none 0,0"}));

    log.clear();
    Press();
    Move({"refuse", {20, 30}});
    delete src;
    src = nullptr;
    Release({"refuse", {25, 35}});
    EXPECT_EQ(log, std::vector<std::string>{"refuse enter"}) << "no drop without a source";
    log.clear();
    hl::Click(cancel->ClientToScreen({5, 5}));
    RunFor(0);
    EXPECT_EQ(log, std::vector<std::string>{"cancel click"}) << "the mouse is free again";

    // The next drag starts afresh: the control the last one was over hears nothing of it.
    src = Source();
    RunFor(0);
    log.clear();
    Press();
    Move({"src", {20, 20}});
    Release({"src", {20, 20}});
    EXPECT_EQ(log, (std::vector<std::string>{"src enter", "src move", "src move", "src leave",
                                             "end none 0,0"}));
}

} // namespace
