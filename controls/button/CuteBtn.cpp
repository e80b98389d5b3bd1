// SPDX-License-Identifier: MIT
#include "controls/button/CuteBtn.h"

#include "gui/Application.h"
#include "gui/FormReader.h"
#include "gui/Input.h"
#include "gui/Properties.h"
#include "gui/StdCtrls.h"
#include "gui/Text.h"

namespace vx::button {
namespace {

// Virtual-key codes compared with KeyDown and KeyUp keys and with CM_DIALOGKEY's WParam.
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_ESCAPE = 0x1B;

} // namespace

// Starts 75 by 25 at its current position, with no outer bevel and a raised inner one; the outer
// bevel is what later shows a press or focus.
TCuteButton::TCuteButton(TComponent* AOwner)
    : TCustomPanel(AOwner), FPicture(std::make_unique<TPicture>()) {
    // No child controls, and a quick second click is a second press, not a double click.
    FControlStyle &= ~(csAcceptsControls | csDoubleClicks);
    SetBevelOuter(bvNone);
    SetBevelInner(bvRaised);
    SetBounds(FLeft, FTop, 75, 25);
    FTabStop = true;
    FCaption.clear();
}

TCuteButton::~TCuteButton() {
    SetDropDownMenu(nullptr);
}

// Properties

void TCuteButton::SetBevelHighlightColor(TColor value) {
    // Each setter compares first, so assigning the current value never repaints.
    if (FBevelHighlightColor != value) {
        FBevelHighlightColor = value;
        Invalidate();
    }
}

void TCuteButton::SetBevelShadowColor(TColor value) {
    if (FBevelShadowColor != value) {
        FBevelShadowColor = value;
        Invalidate();
    }
}

void TCuteButton::SetDisabledColor(TColor value) {
    if (FDisabledColor != value) {
        FDisabledColor = value;
        // The disabled colour only shows while disabled, so only then is a repaint needed.
        if (!Enabled()) {
            Invalidate();
        }
    }
}

void TCuteButton::SetUseDisabledColor(bool value) {
    if (FUseDisabledColor != value) {
        FUseDisabledColor = value;
        if (!Enabled()) {
            Invalidate();
        }
    }
}

void TCuteButton::SetDropDownMenu(TPopupMenu* value) {
    if (FDropDownMenu == value) {
        return;
    }
    FDropDownMenu = value;
    Invalidate();
}

// The drop-down timer is owned by this button; clearing the pointer when it is removed keeps
// DropTimer and DoDropDown off a freed timer.
void TCuteButton::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomPanel::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FTimer) {
        FTimer = nullptr;
    }
}

void TCuteButton::SetFlat(bool value) {
    if (FFlat != value) {
        FFlat = value;
        // Flat means no inner bevel, and Paint then insets the text by one bevel width instead of
        // two.
        SetBevelInner(value ? bvNone : bvRaised);
    }
}

void TCuteButton::SetLayout(TTextLayout value) {
    if (FLayout != value) {
        FLayout = value;
        Invalidate();
    }
}

void TCuteButton::SetMarginX(int value) {
    // Values below -1 become -1, which Paint reads as no margin; e.g. -5 is stored as -1.
    value = std::max(value, -1);
    if (FMarginX != value) {
        FMarginX = value;
        Invalidate();
    }
}

void TCuteButton::SetMarginY(int value) {
    value = std::max(value, -1);
    if (FMarginY != value) {
        FMarginY = value;
        Invalidate();
    }
}

void TCuteButton::SetShowFocusRect(bool value) {
    if (FShowFocusRect != value) {
        FShowFocusRect = value;
        Invalidate();
    }
}

void TCuteButton::SetPicture(const TPicture& value) {
    if (&value != FPicture.get()) {
        FPicture->Assign(value);
        Invalidate();
    }
}

void TCuteButton::SetGrpLeftSpace(int value) {
    FGrpLeftSpace = value;
    Invalidate();
}

void TCuteButton::SetGrpRightSpace(int value) {
    FGrpRightSpace = value;
    Invalidate();
}

void TCuteButton::SetDefault(bool value) {
    FDefault = value;
    TForm* form = ParentForm();
    // Performing CM_FOCUSCHANGED with the form's active control lets CMFocusChanged recompute
    // FActive from the new flag; without a window only the flag changes, and CreateWnd copies it
    // later.
    if (HandleAllocated() && form != nullptr) {
        form->Perform(CM_FOCUSCHANGED, 0,
                      reinterpret_cast<intptr_t>(static_cast<TControl*>(form->ActiveControl())));
    }
}

void TCuteButton::SetDown(bool value) {
    // Only a speed button keeps a down state. Down shows a lowered outer bevel, up a raised one;
    // the inner bevel is lowered either way.
    if (!FIsSpeedButton) {
        return;
    }
    SetBevelOuter(value ? bvLowered : bvRaised);
    SetBevelInner(bvLowered);
    FDown = value;
}

void TCuteButton::CreateWnd() {
    TCustomPanel::CreateWnd();
    // No focus change has been seen yet, so a default button takes Enter until CMFocusChanged says
    // otherwise.
    FActive = FDefault;
}

// Clicks

void TCuteButton::Click() {
    if (FDroppedDown) {
        FDroppedDown = false; // the release that opened the menu: no click
        return;
    }
    if (!FEgnoreContClick) {
        TCustomPanel::Click();
        return;
    }
    // Clicks that queue up while the handler runs are dispatched with no handler attached.
    TNotifyEvent handler = std::move(OnClick);
    OnClick = nullptr;
    TCustomPanel::Click();
    // The handler runs, and the queued messages are drained, while OnClick is still empty; only
    // then is it put back.
    if (handler) {
        handler(this);
        Application->ProcessMessages();
    }
    OnClick = std::move(handler);
}

void TCuteButton::RestoreOuterBevel() {
    // At rest the outer bevel is raised on a TabFocusUp button and absent on others.
    SetBevelOuter(FTabFocusUp ? bvRaised : bvNone);
}

void TCuteButton::PressAndClick() {
    SetBevelOuter(bvLowered);
    // With a delayed menu, Enter and accelerators click instead of dropping; only a zero delay
    // drops here.
    if (FDropDownMenu != nullptr && FDropDownDelay == 0) {
        DropDown();
    } else {
        Click();
    }
    RestoreOuterBevel();
}

// Mouse

void TCuteButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus()) {
        SetFocus();
    }
    if (Button == mbLeft) {
        // Trace for a speed button: the first press saves the bevels, lowers them and sets FDown,
        // so its release restores nothing; the next press calls SetDown(false) and this MouseUp,
        // which restores the saved bevels, and the real release then finds FPressSaved cleared.
        if (!FIsSpeedButton || !FDown) {
            FBevelInnerTmp = BevelInner();
            FBevelOuterTmp = BevelOuter();
            FPressSaved = true;
            if (FIsSpeedButton) {
                SetBevelInner(bvLowered);
            }
            SetBevelOuter(bvLowered);
            SetDown(true);
        } else {
            SetDown(false);
            MouseUp(Button, Shift, X, Y);
        }
    }
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    // A mouse press drops through DoDropDown, so the delay applies; FDropByKey false makes
    // DropDown end with a mouse release.
    if (FDropDownMenu != nullptr && Button == mbLeft) {
        FDropByKey = false;
        DoDropDown();
    }
}

void TCuteButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A push button shows its press until the release; a speed button comes back up only
    // when the press has just released it.
    const bool restore = !FIsSpeedButton || !FDown;
    // Released outside the client rectangle, the button keeps its pressed look and FPressSaved,
    // unless it is a TabFocusUp button that is the form's active control.
    if (Button == mbLeft && restore && FPressSaved) {
        const TForm* form = ParentForm();
        const bool active = FTabFocusUp && form != nullptr && form->ActiveControl() == this;
        if (ClientRect().Contains({X, Y}) || active) {
            SetBevelInner(FBevelInnerTmp);
            SetBevelOuter(FBevelOuterTmp);
            FPressSaved = false;
        }
    }
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    // A release before a delayed drop fires cancels it, so the menu only drops after a press held
    // for the whole delay.
    DropTimer();
    SetMouseCapture(false);
}

void TCuteButton::CMMouseEnter(TMessage& message) {
    TCustomPanel::CMMouseEnter(message);
    const TPoint p = ScreenToClient(CursorPos());
    MouseEnter(ShiftStateNow() & (ssShift | ssAlt | ssCtrl | ssLeft | ssRight | ssMiddle), p.X,
               p.Y);
}

void TCuteButton::CMMouseLeave(TMessage& message) {
    TCustomPanel::CMMouseLeave(message);
    const TPoint p = ScreenToClient(CursorPos());
    MouseLeave(ShiftStateNow() & (ssShift | ssAlt | ssCtrl | ssLeft | ssRight | ssMiddle), p.X,
               p.Y);
}

void TCuteButton::MouseEnter(TShiftState Shift, int X, int Y) {
    // No hover while the owning form's active control is being dragged; the owner, not the parent,
    // is checked.
    if (auto* form = dynamic_cast<TForm*>(Owner());
        form != nullptr && form->ActiveControl() != nullptr && form->ActiveControl()->Dragging()) {
        return;
    }
    if (OnMouseEnter) {
        OnMouseEnter(this, Shift, X, Y);
    }
    if (FUseMouseColor) {
        SetColor(FMouseEnterColor);
    }
}

void TCuteButton::MouseLeave(TShiftState Shift, int X, int Y) {
    if (OnMouseLeave) {
        OnMouseLeave(this, Shift, X, Y);
    }
    // A focused TabFocusUp button keeps its raised focus bevel when the mouse leaves.
    if (!Focused() || !FTabFocusUp) {
        SetBevelOuter(bvNone);
    }
    if (FUseMouseColor) {
        SetColor(FMouseLeaveColor);
    }
}

// Keyboard

void TCuteButton::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomPanel::KeyDown(Key, Shift);
    if (!Enabled()) {
        return;
    }
    // The keyboard's auto-repeat of a held key is not a new press. Its press was handled when
    // the key went down and may have opened and closed a menu since: a repeat must not start
    // another press that the release would turn into a click, nor drop the menu again.
    const bool drops = FDropDownMenu != nullptr && FDropDownDelay == 0;
    if (KeyRepeated() && (Key == VK_SPACE || (Key == VK_RETURN && drops))) {
        return;
    }
    // Space only arms the press; the matching KeyUp clicks. With a menu, space drops it through
    // DoDropDown, so a delay applies.
    if (Key == VK_SPACE) {
        FSpaceDown = true;
        SetBevelOuter(bvLowered);
        if (FDropDownMenu != nullptr) {
            FDropByKey = true;
            DoDropDown();
        }
    } else if (Key == VK_RETURN) {
        PressAndClick();
    } else if (FSpaceDown) {
        FSpaceDown = false; // the space press is cancelled without a click
        RestoreOuterBevel();
    }
}

void TCuteButton::KeyUp(uint16_t& Key, TShiftState Shift) {
    TCustomPanel::KeyUp(Key, Shift);
    // Any key release cancels a pending delayed drop.
    DropTimer();
    // When DropDown dropped the menu by space it calls this itself: Click finds FDroppedDown set
    // and does nothing, and FSpaceDown is cleared, so the user's real release does nothing either.
    if (FSpaceDown && Key == VK_SPACE) {
        FSpaceDown = false;
        Click();
        RestoreOuterBevel();
    }
}

void TCuteButton::CMDialogChar(TMessage& message) {
    // A caption accelerator presses and clicks like Enter while enabled on a showing parent;
    // Result 1 marks the message handled.
    if (IsAccel(char16_t(message.WParam), FCaption) && Enabled() && FParent != nullptr &&
        FParent->Showing()) {
        PressAndClick();
        message.Result = 1;
        return;
    }
    TCustomPanel::CMDialogChar(message);
}

void TCuteButton::CMDialogKey(TMessage& message) {
    const auto key = uint16_t(message.WParam);
    const auto shift = TShiftState(message.LParam);
    // Enter counts only while FActive and Escape only with FCancel, neither with Shift, Ctrl or
    // Alt held, nor when the button cannot take focus.
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) &&
        (shift & (ssShift | ssCtrl | ssAlt)) == 0 && CanFocus()) {
        Click(); // never a drop-down
        message.Result = 1;
        return;
    }
    TCustomPanel::CMDialogKey(message);
}

void TCuteButton::CMFocusChanged(TMessage& message) {
    auto* focused = reinterpret_cast<TControl*>(message.LParam);
    // A focused platform push button takes Enter; a cute button is never one.
    FActive = dynamic_cast<TButton*>(focused) != nullptr ? false : FDefault;
    TCustomPanel::CMFocusChanged(message);
}

void TCuteButton::CMEnabledChanged(TMessage& message) {
    TCustomPanel::CMEnabledChanged(message);
    Invalidate();
}

// Focus

void TCuteButton::DoEnter() {
    if (FTabFocusUp) {
        SetBevelOuter(bvRaised);
    }
    TCustomPanel::DoEnter();
}

void TCuteButton::DoExit() {
    TCustomPanel::DoExit();
    SetBevelOuter(bvNone);
}

// Drop-down

void TCuteButton::DropTimer() {
    // Cleared before the delete, so nothing reached during the deletion finds a timer being
    // destroyed.
    if (FTimer != nullptr) {
        TCuteButtonTimer* timer = FTimer;
        FTimer = nullptr;
        delete timer;
    }
}

void TCuteButton::DoDropDown() {
    // A delay of zero or less drops at once.
    if (FDropDownDelay <= 0) {
        DropDown();
        return;
    }
    if (FTimer != nullptr) {
        return; // one delay at a time; a repeated key does not restart it
    }
    // One-shot: FTimerTimer deletes it on its first tick.
    FTimer = new TCuteButtonTimer(this);
    FTimer->FCuteButton = this;
    FTimer->SetInterval(uint32_t(FDropDownDelay));
    FTimer->SetOnTimer([this](TObject* sender) { FTimerTimer(sender); });
    FTimer->SetEnabled(true);
}

void TCuteButton::FTimerTimer(TObject* Sender) {
    auto* timer = dynamic_cast<TCuteButtonTimer*>(Sender);
    if (timer == nullptr) {
        throw Exception(u"Invalid class typecast");
    }
    TCuteButton* button = timer->FCuteButton;
    button->FTimer = nullptr; // it fires once
    delete timer;
    // A drop started by key always happens; one started by mouse only while the mouse is still
    // captured, which it then releases.
    if (button->FDropByKey) {
        button->DropDown();
    } else if (button->MouseCapture()) {
        button->DropDown();
        button->SetMouseCapture(false);
    }
}

void TCuteButton::DropDown() {
    if (FDropDownMenu == nullptr) {
        return;
    }
    // Opens at the client's bottom-left corner: client origin at screen (100, 50) and height 25
    // give (100, 75).
    const TPoint p = ClientToScreen({0, Height()});
    FDroppedDown = true;
    // A release of the press that opened the menu, already queued, is swallowed now.
    Application->ProcessMessages();
    // Checked again because processing messages can run handlers that clear the menu.
    if (FDropDownMenu != nullptr) {
        FDropDownMenu->SetPopupComponent(this);
        FDropDownMenu->Popup(p.X, p.Y);
    }
    // The press is then ended as the user would: a space release, or a left release at the client
    // origin; FDroppedDown is still set, so any click from it is swallowed.
    if (FDropByKey) {
        uint16_t key = VK_SPACE;
        KeyUp(key, 0);
    } else {
        MouseUp(mbLeft, 0, 0, 0);
    }
    FDroppedDown = false;
}

// Painting

void TCuteButton::Paint() {
    TCanvas& c = Canvas();
    const TRect client = ClientRect();
    TRect r = client;
    // The disabled colour replaces the face only with UseDisabledColor set.
    const TColor face = FUseDisabledColor && !Enabled() ? FDisabledColor : Color();
    c.Brush.SetColor(face);
    c.Brush.SetStyle(bsSolid);
    c.FillRect(r);
    const int w = BevelWidth();
    // Outer bevel first, then inner; raised and lowered swap the two colours, and bvNone draws
    // nothing.
    for (TBevelCut cut : {BevelOuter(), BevelInner()}) {
        if (cut == bvRaised) {
            c.Frame3D(r, FBevelHighlightColor, FBevelShadowColor, w);
        } else if (cut == bvLowered) {
            c.Frame3D(r, FBevelShadowColor, FBevelHighlightColor, w);
        }
    }
    // E.g. bevel width 1, not flat, client 75 by 25: the text rectangle starts as (2, 2, 73, 23).
    const int d = FFlat ? w : 2 * w;
    TRect t{client.Left + d, client.Top + d, client.Right - d, client.Bottom - d};
    // A margin moves only the side the text is aligned or laid out towards; centred text ignores
    // it.
    if (FMarginX != -1) {
        if (Alignment() == taLeftJustify) {
            t.Left += FMarginX;
        } else if (Alignment() == taRightJustify) {
            t.Right -= FMarginX;
        }
    }
    if (FMarginY != -1) {
        if (FLayout == tlTop) {
            t.Top += FMarginY;
        } else if (FLayout == tlBottom) {
            t.Bottom -= FMarginY;
        }
    }
    if (BevelOuter() == bvLowered) { // pressed
        t.Left += 2;
        t.Top += 2;
    }
    const TTextFormat format{.Alignment = Alignment(), .Layout = FLayout};
    c.Font.Assign(Font());
    // Embossed: a highlight copy 1 pixel down and right, then the text itself in the shadow colour
    // below.
    if (!Enabled()) { // embossed
        c.Font.SetColor(clBtnHighlight);
        c.TextRect({t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1}, FCaption, format);
        c.Font.SetColor(clBtnShadow);
    }
    if (FPicture->HasBitmap()) {
        const TBitmap& picture = *FPicture->BitmapIfAny();
        const int pw = picture.Width();
        const int ph = picture.Height();
        const int tw = c.TextExtent(FCaption).X;
        const int py = (t.Top + t.Bottom) / 2 - ph / 2; // centred whatever the layout
        int px = 0;
        switch (Alignment()) {
        case taLeftJustify:
            px = t.Left + FGrpLeftSpace;
            c.DrawTransparent(px, py, picture);
            t.Left = px + pw + FGrpRightSpace;
            break;
        case taCenter:
            // Half the picture width shifts the text so picture and text are centred together.
            // With t = (2, 2, 73, 23), pw = 16, tw = 30 and no spaces, t becomes (10, 2, 81, 23)
            // and px = 10 + 20 - 16 = 14, putting the picture just before the text's start near
            // 30.
            t.Left += pw / 2;
            t.Right += pw / 2;
            px = t.Left + (t.Right - t.Left - tw) / 2 - pw + FGrpLeftSpace;
            c.DrawTransparent(px, py, picture);
            t.Left += FGrpRightSpace;
            t.Right += FGrpRightSpace;
            break;
        case taRightJustify:
            // The picture sits just left of the right-aligned text; GrpRightSpace shifts the whole
            // text rectangle right.
            px = t.Right - tw - pw + FGrpLeftSpace;
            c.DrawTransparent(px, py, picture);
            t.Left += FGrpRightSpace;
            t.Right += FGrpRightSpace;
            break;
        }
    }
    c.TextRect(t, FCaption, format);
    // The focus rectangle sits 2 pixels inside the final text rectangle.
    if (FShowFocusRect && Focused()) {
        c.DrawFocusRect({t.Left + 2, t.Top + 2, t.Right - 2, t.Bottom - 2});
    }
}

// Form descriptions

const TProperties& TCuteButton::Properties() const {
    using P = TPropertyMaker<TCuteButton>;
    static const TProperties list(
        &TCustomPanel::Properties(),
        {
            P::Property("BevelHighlightColor", &TCuteButton::SetBevelHighlightColor,
                        &TReader::Color),
            P::Property("BevelShadowColor", &TCuteButton::SetBevelShadowColor, &TReader::Color),
            P::Property("DisabledColor", &TCuteButton::SetDisabledColor, &TReader::Color),
            P::Property("UseDisabledColor", &TCuteButton::SetUseDisabledColor),
            P::Property("DropDownDelay", &TCuteButton::SetDropDownDelay),
            P::Reference("DropDownMenu", &TCuteButton::SetDropDownMenu, "popup menu"),
            P::Property("EgnoreContClick", &TCuteButton::SetEgnoreContClick),
            P::Property("Flat", &TCuteButton::SetFlat),
            P::Property("Layout", &TCuteButton::SetLayout),
            P::Property("MarginX", &TCuteButton::SetMarginX),
            P::Property("MarginY", &TCuteButton::SetMarginY),
            P::Property("ShowFocusRect", &TCuteButton::SetShowFocusRect),
            P::Property("TabFocusUp", &TCuteButton::SetTabFocusUp),
            P::Property("GrpLeftSpace", &TCuteButton::SetGrpLeftSpace),
            P::Property("GrpRightSpace", &TCuteButton::SetGrpRightSpace),
            P::Property("Cancel", &TCuteButton::SetCancel),
            P::Property("Default", &TCuteButton::SetDefault),
            P::Property("UseMouseColor", &TCuteButton::SetUseMouseColor),
            P::Property("MouseEnterColor", &TCuteButton::SetMouseEnterColor, &TReader::Color),
            P::Property("MouseLeaveColor", &TCuteButton::SetMouseLeaveColor, &TReader::Color),
            P::Property("IsSpeedButton", &TCuteButton::SetIsSpeedButton),
            // applied once IsSpeedButton is known
            P::Field("Down", &TCuteButton::FDownStored),
            P::Field("OnMouseEnter", &TCuteButton::OnMouseEnter),
            P::Field("OnMouseLeave", &TCuteButton::OnMouseLeave),
        });
    return list;
}

void TCuteButton::Loaded() {
    // Runs after every property is read, so IsSpeedButton is known; on a plain button SetDown
    // ignores the stored Down.
    TCustomPanel::Loaded();
    if (FDownStored) {
        SetDown(true);
    }
}

} // namespace vx::button
