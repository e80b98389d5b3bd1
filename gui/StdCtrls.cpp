// SPDX-License-Identifier: MIT
#include "gui/StdCtrls.h"

#include "gui/Form.h"
#include "gui/FormReader.h"
#include "gui/Properties.h"
#include "gui/Text.h"
#include "platform/backend.h"

namespace vx {

// A new label starts at 65 by 17. AutoSize is on by default, but AdjustBounds only replaces this
// size once loading has finished or the caption or font changes.
TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 65, FHeight = 17;
}

// The setters compare before storing, so setting the current value costs no repaint. Alignment,
// Transparent and WordWrap only change how the text is drawn, so invalidating is enough.
void TLabel::SetAlignment(TAlignment value) {
    if (FAlignment != value) {
        FAlignment = value;
        Invalidate();
    }
}

void TLabel::SetTransparent(bool value) {
    if (FTransparent != value) {
        FTransparent = value;
        Invalidate();
    }
}

void TLabel::SetWordWrap(bool value) {
    if (FWordWrap != value) {
        FWordWrap = value;
        Invalidate();
    }
}

// AutoSize changes geometry rather than looks, so it resizes instead of invalidating. Turning it
// off keeps whatever size the label has at that moment.
void TLabel::SetAutoSize(bool value) {
    if (FAutoSize != value) {
        FAutoSize = value;
        AdjustBounds();
    }
}

// Sizes the label to its caption measured in its font and keeps Left and Top. It is skipped while
// AutoSize is off, while word wrap is on (a wrapped label keeps the width it was given) and during
// loading. Loaded calls it once at the end, so it measures the final caption and font rather than
// each one as it is read.
void TLabel::AdjustBounds() {
    if (!FAutoSize || FWordWrap || Loading()) {
        return;
    }
    const TPoint size = backend::MeasureText(nullptr, FCaption, FFont.Desc());
    // The measured extent comes back as a point: X is the width and Y the height.
    SetBounds(FLeft, FTop, size.X, size.Y);
}

// Loaded, TextChanged and FontChanged each run the base class first and then AdjustBounds, so the
// new caption or font is already in place when the text is measured.
void TLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::TextChanged() {
    TGraphicControl::TextChanged();
    AdjustBounds();
}

void TLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}

// An opaque label fills its client rectangle with its own colour. A transparent one skips the fill
// and leaves what the parent painted underneath, because the parent's PaintWindow fills its
// background before painting graphic children. A disabled label uses clGrayText instead of its
// font colour.
void TLabel::Paint(TCanvas& canvas) {
    const TRect r = ClientRect();
    if (!FTransparent) {
        canvas.Brush.SetColor(FColor);
        canvas.Brush.SetStyle(bsSolid);
        canvas.FillRect(r);
    }
    canvas.Font.Assign(FFont);
    if (!FEnabled) {
        canvas.Font.SetColor(clGrayText);
    }
    canvas.TextRect(r, FCaption, {.Alignment = FAlignment, .WordBreak = FWordWrap});
}

// The list is built once, on first call, and chained to TGraphicControl's list so inherited
// properties still resolve. Each entry routes a form value through its setter, so loading triggers
// the same Invalidate and AdjustBounds paths as code does.
const TProperties& TLabel::Properties() const {
    using P = TPropertyMaker<TLabel>;
    static const TProperties list(&TGraphicControl::Properties(),
                                  {
                                      P::Property("Alignment", &TLabel::SetAlignment),
                                      P::Property("Transparent", &TLabel::SetTransparent),
                                      P::Property("WordWrap", &TLabel::SetWordWrap),
                                      P::Property("AutoSize", &TLabel::SetAutoSize),
                                  });
    return list;
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
    FTabStop = true;
    // As the system's push button: a quick second click is a second click.
    FControlStyle &= ~csDoubleClicks;
}

// FActive follows the new value at once. If the button already has a window on a form, the form is
// then asked to broadcast CM_FOCUSCHANGED with its active control, and every button recomputes
// FActive against the real focus. For example, making a button default while another push button
// is focused leaves it inactive. The pointer is cast to TControl* first because the receiver
// reinterprets LParam as exactly that type.
void TButton::SetDefault(bool value) {
    FDefault = value;
    FActive = value;
    if (TForm* form = ParentForm(); form != nullptr && HandleAllocated()) {
        form->Perform(CM_FOCUSCHANGED, 0,
                      reinterpret_cast<intptr_t>(static_cast<TControl*>(form->ActiveControl())));
    }
}

// Runs last in CreateHandle. Before any focus message arrives, a default button is the one Enter
// clicks.
void TButton::CreateWnd() {
    FActive = FDefault;
}

// LParam holds the newly focused control and may be null; dynamic_cast of null gives null, so null
// takes the default branch. Example with default OK and cancel button Cancel: focus on Cancel
// makes OK inactive and Cancel active; focus moving to a non-button control makes OK active again
// and Cancel inactive.
void TButton::CMFocusChanged(TMessage& message) {
    auto* focused = reinterpret_cast<TControl*>(message.LParam);
    if (dynamic_cast<TButton*>(focused) != nullptr) {
        FActive = focused == this;
    } else {
        FActive = FDefault;
    }
    Invalidate();
}

// Enter clicks only the active button and Escape only a cancel button, never with Shift, Ctrl or
// Alt held, and only if the button and all its parents are visible and enabled. Setting Result to
// 1 makes Broadcast stop, so a single button answers the key.
void TButton::CMDialogKey(TMessage& message) {
    const auto key = uint16_t(message.WParam);
    const auto shift = TShiftState(message.LParam);
    if (((key == 0x0D && FActive) || (key == 0x1B && FCancel)) &&
        (shift & (ssShift | ssCtrl | ssAlt)) == 0 && CanFocus()) {
        Click();
        message.Result = 1;
    }
}

void TButton::CMDialogChar(TMessage& message) {
    if (IsAccel(char16_t(message.WParam), FCaption) && CanFocus()) {
        Click();
        message.Result = 1;
    }
}

// The form's modal result is set before the base click runs. With mrNone the form's result is left
// untouched.
void TButton::Click() {
    if (TForm* form = ParentForm(); form != nullptr && FModalResult != mrNone) {
        form->SetModalResult(FModalResult);
    }
    TWinControl::Click();
}

// With the ring, the 1-pixel black outline takes the outer edge and the bevel moves one pixel in.
// For r = 0,0,75,25, face becomes 1,1,74,24. The bevel strips are each one pixel wide: light on
// top and left, dark on bottom and right. Pressing swaps the two colours, so the button looks
// sunk. The focus rectangle sits 4 pixels inside r and is drawn last, over the content.
void TButton::PaintWindow(TCanvas& canvas) {
    const TRect r = ClientRect();
    canvas.Brush.SetColor(clBtnFace);
    canvas.FillRect(r);
    // A raised frame, sunk while pressed; the button that Enter would click gets a dark ring.
    const bool ring = FActive || Focused();
    TRect face = r;
    if (ring) {
        canvas.Pen.SetColor(clBlack);
        canvas.Pen.SetWidth(1);
        canvas.Brush.SetStyle(bsClear);
        canvas.Rectangle(r);
        // The outline needs a clear brush so the inside is not filled. The brush goes back to
        // solid because the bevel strips below are drawn with FillRect.
        canvas.Brush.SetStyle(bsSolid);
        face = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    const TColor light = FPressed ? clBtnShadow : clBtnHighlight;
    const TColor dark = FPressed ? clBtnHighlight : clBtnShadow;
    canvas.Brush.SetColor(light);
    canvas.FillRect({face.Left, face.Top, face.Right, face.Top + 1});
    canvas.FillRect({face.Left, face.Top, face.Left + 1, face.Bottom});
    canvas.Brush.SetColor(dark);
    canvas.FillRect({face.Left, face.Bottom - 1, face.Right, face.Bottom});
    canvas.FillRect({face.Right - 1, face.Top, face.Right, face.Bottom});
    canvas.Font.Assign(FFont);
    if (!FEnabled) {
        canvas.Font.SetColor(clGrayText);
    }
    PaintContent(canvas, face, FPressed);
    // The dotted rectangle shows keyboard users where the focus is.
    if (Focused()) {
        canvas.DrawFocusRect({r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4});
    }
}

// The caption is centred both ways. While pressed, the whole rectangle moves one pixel right and
// down so the text follows the sunken bevel.
void TButton::PaintContent(TCanvas& canvas, TRect face, bool pressed) {
    const int shift = pressed ? 1 : 0;
    canvas.TextRect({face.Left + shift, face.Top + shift, face.Right + shift, face.Bottom + shift},
                    FCaption, {.Alignment = taCenter, .Layout = tlCenter});
}

// A left press takes the focus when the button can have it and shows the pressed look. MouseUp
// below only clears that look and leaves everything else to the base class.
void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus()) {
            SetFocus();
        }
        FPressed = true;
        Invalidate();
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FPressed) {
        FPressed = false;
        Invalidate();
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

// The base class runs first, so an OnKeyDown handler that changes Key can stop the press. The
// !FPressed test ignores auto-repeat, so holding space is one press.
void TButton::KeyDown(uint16_t& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    if (Key == 0x20 && !FPressed) { // space presses, its release clicks
        FPressed = true;
        Invalidate();
    }
}

// A click needs the press to have been seen here. If DoExit cleared FPressed in between, releasing
// space clicks nothing.
void TButton::KeyUp(uint16_t& Key, TShiftState Shift) {
    TWinControl::KeyUp(Key, Shift);
    if (Key == 0x20 && FPressed) {
        FPressed = false;
        Invalidate();
        Click();
    }
}

void TButton::DoEnter() {
    Invalidate();
    TWinControl::DoEnter();
}

// Clearing FPressed on losing focus stops a half-finished mouse or space press from staying drawn
// sunk or clicking later.
void TButton::DoExit() {
    FPressed = false;
    Invalidate();
    TWinControl::DoExit();
}

const TProperties& TButton::Properties() const {
    using P = TPropertyMaker<TButton>;
    // Default goes through SetDefault, so a loaded default button also updates FActive. Cancel and
    // ModalResult only store their values.
    static const TProperties list(&TWinControl::Properties(),
                                  {
                                      P::Property("Default", &TButton::SetDefault),
                                      P::Property("Cancel", &TButton::SetCancel),
                                      P::Property("ModalResult", &TButton::SetModalResult),
                                  });
    return list;
}

} // namespace vx
