// SPDX-License-Identifier: MIT
// Behaviour of the GUI layer that the program relies on: timers, modal runs, closing,
// exceptions in handlers and references that must not dangle.
#include "gui/Application.h"
#include "gui/CustomEdit.h"
#include "gui/Menus.h"
#include "gui/StdCtrls.h"
#include "gui/Timer.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace hl = vx::headless;
using namespace vx;

namespace {

class GuiTest : public vxtest::HeadlessTest {};

TEST_F(GuiTest, SwitchingATimerOffAndOnStartsAWholeInterval) {
    TTimer timer(nullptr);
    std::vector<uint64_t> ticks;
    timer.SetInterval(100);
    timer.SetOnTimer([&](TObject*) { ticks.push_back(hl::Now()); });
    RunFor(150);
    timer.SetEnabled(false);
    timer.SetEnabled(true); // at 150: the next tick is due at 250, not 200
    RunFor(150);
    timer.SetInterval(30); // at 300: due at 330
    RunFor(40);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{100, 250, 330}));
    timer.SetEnabled(false);
    RunFor(200);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(GuiTest, ExceptionInAHandlerIsShownAndTheLoopGoesOn) {
    auto* form = new TForm(Application);
    auto* timer = new TTimer(form);
    int calls = 0;
    timer->SetInterval(10);
    timer->SetOnTimer([&](TObject*) {
        if (++calls == 1) {
            throw Exception(u"first tick failed");
        }
        if (calls == 3) {
            Application->Terminate();
        }
    });
    Application->Run();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(hl::MessageBoxes(), (std::vector<std::u16string>{u"first tick failed"}));
}

TEST_F(GuiTest, ModalRunEndsWithTheResultAndClosingGivesCancel) {
    auto* main = new TForm(Application);
    auto* dialog = new TForm(Application);
    main->SetVisible(true);
    struct Case {
        std::function<void()> Action;
        TModalResult Expected;
    } cases[] = {
        {[&] { dialog->SetModalResult(mrOk); }, mrOk},
        {[&] { dialog->Close(); }, mrCancel},
        {[&] { hl::RequestClose(dialog->Handle()); }, mrCancel},
    };
    for (const Case& c : cases) {
        bool mainDisabled = false;
        hl::After(5, [&] {
            mainDisabled = !hl::Window(main->Handle())->Enabled;
            c.Action();
        });
        EXPECT_EQ(dialog->ShowModal(), c.Expected);
        EXPECT_TRUE(mainDisabled) << "other forms are disabled during the run";
        EXPECT_TRUE(hl::Window(main->Handle())->Enabled);
        EXPECT_FALSE(dialog->Visible());
    }
    EXPECT_TRUE(main->Visible()) << "closing a modal form never ends the application";
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(GuiTest, ClosingTheMainFormAsksOnCloseQueryAndEndsTheLoop) {
    hl::SetTextResource("TForm", "object Main: TForm\nend\n");
    TForm* main = nullptr;
    Application->CreateForm(main);
    ASSERT_EQ(Application->MainForm(), main);
    int asked = 0;
    main->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    hl::At(10, [&] { hl::RequestClose(main->Handle()); });
    hl::At(20, [&] { hl::RequestClose(main->Handle()); });
    Application->Run();
    EXPECT_EQ(asked, 2) << "the first refusal kept the application running";
    EXPECT_GE(hl::Now(), 20u);
    EXPECT_TRUE(Application->Terminated());
}

// A close request while a popup menu tracks in its own loop: an accepted one ends the menu and
// the application at once; a refused one stops nothing, the menu stays until the user leaves it.
TEST_F(GuiTest, CloseRequestWhileAPopupMenuTracks) {
    const struct {
        bool Accept;
        uint64_t EndsAt;
        std::vector<uint64_t> Ticks; // of a timer that runs all along
    } cases[] = {{true, 20, {}}, {false, 80, {25, 50, 75}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Accept ? "accepted" : "refused");
        Restart();
        hl::SetTextResource("TForm", "object Main: TForm\nend\n");
        TForm* main = nullptr;
        Application->CreateForm(main);
        main->SetBounds(100, 100, 300, 200);
        main->SetPopupMenu(new TPopupMenu(main));
        main->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = c.Accept; };
        auto* timer = new TTimer(main);
        std::vector<uint64_t> ticks;
        timer->SetInterval(25);
        timer->SetOnTimer([&](TObject*) { ticks.push_back(hl::Now()); });
        main->SetVisible(true);
        hl::KeepMenuOpen();
        hl::At(10, [&] { hl::RightClick(main->ClientToScreen({5, 5})); });
        hl::At(20, [&] { hl::RequestClose(main->Handle()); });
        hl::At(50, [] { hl::PressKey(0x1B, 27); });
        hl::At(80, [] { Application->Terminate(); });
        Application->Run();
        EXPECT_EQ(hl::Now(), c.EndsAt);
        EXPECT_EQ(hl::ShownMenus().size(), 1u);
        EXPECT_EQ(ticks, c.Ticks);
    }
}

TEST_F(GuiTest, PopupMenuReferenceIsClearedWhenTheMenuGoes) {
    auto* form = new TForm(Application);
    auto* menu = new TPopupMenu(form);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetPopupMenu(menu);
    form->SetPopupMenu(menu);
    delete menu;
    EXPECT_EQ(label->PopupMenu(), nullptr);
    EXPECT_EQ(form->PopupMenu(), nullptr);
    hl::RightClick(form->ClientToScreen({5, 5}));
    form->SetVisible(true);
    hl::Pump(); // a right click finds no menu and nothing breaks
    EXPECT_TRUE(hl::ShownMenus().empty());
}

// The system may refuse a window (it ran out of handles). Creating the control then fails with
// an error that names the system's window class, no window is left registered under a null
// handle, and the control gets its window once the system makes one again.
TEST_F(GuiTest, AWindowTheSystemRefusesFailsWithItsClassAndCanBeMadeLater) {
    TForm* parent = nullptr;
    const struct {
        const char* WindowClass;
        std::function<TWinControl*()> Make;        // a control without a window yet
        std::function<void(TWinControl*)> Realize; // what gives it one
    } cases[] = {
        {"VexeloWindow", [] { return new TForm(Application); },
         [](TWinControl* form) { form->Handle(); }},
        {"EDIT",
         [&] {
             parent = new TForm(Application);
             parent->Handle();
             return new TCustomEdit(parent);
         },
         [&](TWinControl* edit) { edit->SetParent(parent); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WindowClass);
        TWinControl* control = c.Make();
        const size_t windows = hl::TopLevelWindows().size();
        hl::RefuseWindows(1);
        try {
            c.Realize(control);
            ADD_FAILURE() << "no error";
        } catch (const backend::WindowCreationError& e) {
            EXPECT_EQ(e.ClassName(), c.WindowClass);
            EXPECT_NE(std::string(e.what()).find(c.WindowClass), std::string::npos) << e.what();
        }
        EXPECT_FALSE(control->HandleAllocated());
        EXPECT_EQ(FindControl(nullptr), nullptr);
        EXPECT_EQ(hl::TopLevelWindows().size(), windows);
        ASSERT_NE(control->Handle(), nullptr);
        EXPECT_EQ(FindControl(control->Handle()), control);
    }
}

// A window refused while the loop runs reaches the user as the error message.
TEST_F(GuiTest, AWindowRefusedInAHandlerIsShownNamingItsClass) {
    auto* timer = new TTimer(Application);
    timer->SetInterval(10);
    timer->SetOnTimer([&](TObject*) {
        timer->SetEnabled(false);
        hl::RefuseWindows(1);
        (new TForm(Application))->Show();
    });
    RunFor(20);
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_NE(hl::MessageBoxes()[0].find(u"VexeloWindow"), std::u16string::npos);
}

} // namespace
