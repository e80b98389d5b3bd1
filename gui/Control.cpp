// SPDX-License-Identifier: MIT
#include "gui/Control.h"

#include "gui/DragDrop.h"
#include "gui/Form.h"
#include "gui/FormReader.h"
#include "gui/Menus.h"
#include "gui/Properties.h"
#include "platform/backend.h"

namespace vx {
namespace {

// The control that holds the mouse capture; forgotten if the control goes away.
TComponentRef<TControl>& CaptureRef() {
    // The reference is built on first use and never deleted, so no exit-time destructor touches it
    // while controls may still exist.
    static auto& ref = *new TComponentRef<TControl>; // outlives every control
    return ref;
}

} // namespace

TControl* GetCaptureControl() {
    return CaptureRef().Get();
}

void ForgetCaptureControl() {
    CaptureRef() = nullptr;
}

bool TControl::MouseCapture() const {
    // Both must hold: the reference can still name this control after the system has dropped the
    // capture, and then this returns false.
    return CaptureRef().Get() == this && backend::GetCapture() != nullptr;
}

void TControl::SetMouseCapture(bool value) {
    if (value) {
        CaptureRef() = this;
        // System capture needs a window, so the walk stops at the nearest windowed control, which
        // is this one if it has a window. A graphic control captures through its parent's window.
        // With no windowed control in the chain, only the reference is set.
        for (TControl* c = this; c != nullptr; c = c->Parent()) {
            if (auto* w = dynamic_cast<TWinControl*>(c)) {
                backend::SetCapture(w->Handle());
                break;
            }
        }
    } else if (CaptureRef().Get() == this) {
        CaptureRef() = nullptr;
        if (backend::GetCapture() != nullptr) {
            backend::ReleaseCapture();
        }
    }
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // A font change made through this control marks the font as its own, so later parent font
    // changes no longer overwrite it.
    FFont.OnChange = [this] {
        FParentFont = false;
        FontChanged();
    };
}

TControl::~TControl() {
    // Clearing the reference stops it watching the menu before this control goes away.
    SetPopupMenu(nullptr);
    if (FParent != nullptr) {
        FParent->RemoveControl(this);
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (FParent == parent) {
        return;
    }
    if (FParent != nullptr) {
        FParent->RemoveControl(this);
    }
    // A control that follows its parent's font takes the new parent's font as soon as it is
    // inserted.
    if (parent != nullptr) {
        parent->InsertControl(this);
        if (FParentFont) {
            ParentFontChanged();
        }
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) {
        return;
    }
    // Invalidating before and after the change repaints both areas. For example, moving from Left
    // 10 to Left 50 clears the old spot and draws the new one.
    Invalidate();
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Invalidate();
}

TPoint TControl::ClientToScreen(TPoint point) const {
    // A control without a parent is at the top, and its Left and Top are taken as screen
    // coordinates.
    if (FParent == nullptr) {
        return {point.X + FLeft, point.Y + FTop};
    }
    return FParent->ClientToScreen({point.X + FLeft, point.Y + FTop});
}

TPoint TControl::ScreenToClient(TPoint point) const {
    // Works as the inverse of ClientToScreen: the screen position of the client origin is
    // subtracted.
    const TPoint origin = ClientToScreen({0, 0});
    return {point.X - origin.X, point.Y - origin.Y};
}

void TControl::SetAlign(TAlign value) {
    if (FAlign != value) {
        FAlign = value;
        if (FParent != nullptr) {
            FParent->Realign();
        }
    }
}

void TControl::SetVisible(bool value) {
    if (FVisible != value) {
        FVisible = value;
        // The control's area belongs to the parent's surface, so the parent repaints to show or
        // erase it.
        if (FParent != nullptr) {
            FParent->Invalidate();
        }
    }
}

bool TControl::Showing() const {
    return FVisible && (FParent == nullptr || FParent->Showing());
}

void TControl::SetEnabled(bool value) {
    if (FEnabled != value) {
        FEnabled = value;
        // Goes through the message handler, so subclasses that override CMEnabledChanged can
        // react; the default only repaints.
        Perform(CM_ENABLEDCHANGED);
    }
}

intptr_t TControl::Perform(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    // Result starts at 0, so a message that no handler sets returns 0.
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CM_DIALOGKEY:
        CMDialogKey(message);
        break;
    case CM_DIALOGCHAR:
        CMDialogChar(message);
        break;
    case CM_FOCUSCHANGED:
        CMFocusChanged(message);
        break;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(message);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(message);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(message);
        break;
    default:
        break;
    }
}

void TControl::CMDialogKey(TMessage&) {}
void TControl::CMDialogChar(TMessage&) {}
void TControl::CMFocusChanged(TMessage&) {}
void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}
void TControl::CMMouseEnter(TMessage&) {}
void TControl::CMMouseLeave(TMessage&) {}

void TControl::SetCaption(const std::u16string& value) {
    if (FCaption != value) {
        FCaption = value;
        TextChanged();
    }
}

void TControl::SetColor(TColor value) {
    if (FColor != value) {
        FColor = value;
        Invalidate();
    }
}

void TControl::SetParentFont(bool value) {
    if (FParentFont != value) {
        FParentFont = value;
        if (value) {
            ParentFontChanged();
        }
    }
}

void TControl::ParentFontChanged() {
    if (FParentFont && FParent != nullptr) {
        // If Assign fires the font's OnChange, the handler set in the constructor clears
        // FParentFont; the next line sets it back.
        FFont.Assign(FParent->Font());
        FParentFont = true; // assigning the parent's font is not a change of our own
    }
}

void TControl::SetPopupMenu(TPopupMenu* value) {
    // The reference watches the menu, so PopupMenu() returns null once the menu is destroyed.
    FPopupMenu = value;
}

void TControl::Invalidate() {
    // A plain control has no surface of its own, so the whole parent repaints.
    if (FParent != nullptr) {
        FParent->Invalidate();
    }
}

TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->FParent != nullptr) {
        c = c->FParent;
    }
    // Null when the topmost control is not a TForm, for example when the control has no parent.
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        FMouseDownLeft = true;
    }
    MouseDown(button, shift, x, y);
}

void TControl::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Decided before FMouseDownLeft is reset: a click needs a left press on this control and a
    // release inside the client area. For example, a press at (3,3) released at (-5,3) is no
    // click.
    const bool click = button == mbLeft && FMouseDownLeft && ClientRect().Contains({x, y});
    if (button == mbLeft) {
        FMouseDownLeft = false;
    }
    MouseUp(button, shift, x, y);
    // Click runs after MouseUp, so mouse-up handlers see the release first.
    if (click) {
        Click();
    }
}

void TControl::HandleMouseMove(TShiftState shift, int x, int y) {
    MouseMove(shift, x, y);
}

void TControl::HandleDoubleClick(TShiftState shift, int x, int y) {
    // The release that follows is not a click of its own: the double click was.
    FMouseDownLeft = false;
    DblClick();
    // The second press is also reported as a press, marked with ssDouble, after DblClick.
    MouseDown(mbLeft, shift | ssDouble, x, y);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TControl::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TControl::DblClick() {
    if (OnDblClick) {
        OnDblClick(this);
    }
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
    DragObject::Begin(this, Immediate, Threshold);
}

bool TControl::Dragging() const {
    return DragObject::Source() == this;
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (OnDragOver) {
        // Without a handler the drop is refused. With one, Accept starts true, so the handler must
        // clear it to refuse.
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) {
        OnDragDrop(this, Source, X, Y);
    }
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) {
        OnEndDrag(this, Target, X, Y);
    }
}

const TProperties& TControl::Properties() const {
    using P = TPropertyMaker<TControl>;
    // The table is built once and extends TComponent's. Names starting with "Font." go to the
    // control's font table.
    static const TProperties list(
        &TComponent::Properties(),
        {
            P::Property("Left", &TControl::SetLeft),
            P::Property("Top", &TControl::SetTop),
            P::Property("Width", &TControl::SetWidth),
            P::Property("Height", &TControl::SetHeight),
            P::Property("Visible", &TControl::SetVisible),
            P::Property("Enabled", &TControl::SetEnabled),
            P::Property("Caption", &TControl::SetCaption),
            P::Property("Color", &TControl::SetColor, &TReader::Color),
            P::Nested(
                "Font.", [](TControl& c) -> TFont& { return c.FFont; }, TFont::Properties()),
            P::Property("ParentFont", &TControl::SetParentFont),
            P::Property("Align", &TControl::SetAlign),
            P::Reference("PopupMenu", &TControl::SetPopupMenu, "popup menu"),
            P::Field("Hint", &TControl::FHint),
            P::Custom("ShowHint",
                      [](TControl& c, TReader& r, const FormValue& v) {
                          // An explicit ShowHint stops the control inheriting its parent's
                          // setting, unless a ParentShowHint read after it sets that flag again.
                          c.FShowHint = r.Boolean(v);
                          c.FParentShowHint = false;
                      }),
            P::Field("ParentShowHint", &TControl::FParentShowHint),
            P::Field("OnClick", &TControl::OnClick),
            P::Field("OnDblClick", &TControl::OnDblClick),
            P::Field("OnMouseDown", &TControl::OnMouseDown),
            P::Field("OnMouseUp", &TControl::OnMouseUp),
            P::Field("OnMouseMove", &TControl::OnMouseMove),
            P::Field("OnDragOver", &TControl::OnDragOver),
            P::Field("OnDragDrop", &TControl::OnDragDrop),
            P::Field("OnEndDrag", &TControl::OnEndDrag),
        });
    return list;
}

} // namespace vx
