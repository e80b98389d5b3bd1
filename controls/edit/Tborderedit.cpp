// SPDX-License-Identifier: MIT
#include "controls/edit/Tborderedit.h"

#include "gui/FormReader.h"
#include "gui/Properties.h"
#include "platform/wapi.h"

#include <algorithm>

namespace vx::edit {

void SetEditAlignment(wapi::HWND editHandle, TAlignment alignment) {
    constexpr wapi::LONG ES_LEFT = 0;
    constexpr wapi::LONG ES_CENTER = 1;
    constexpr wapi::LONG ES_RIGHT = 2;
    wapi::LONG style = wapi::GetWindowLongW(editHandle, wapi::GWL_STYLE) & ~wapi::LONG(3);
    if (alignment == taCenter) {
        style |= ES_CENTER;
    } else if (alignment == taRightJustify) {
        style |= ES_RIGHT;
    } else {
        style |= ES_LEFT;
    }
    wapi::SetWindowLongW(editHandle, wapi::GWL_STYLE, style);
}

TBorderEdit::TBorderEdit(TComponent* AOwner)
    : TCustomControl(AOwner), FEdit(new TCustomEdit(this)) {
    FWidth = 121;
    FHeight = 24;
    FColor = clWindow;
    FTabStop = true;
    // Without an edge of its own: the inner edit is only as high as the text plus 2, and its
    // text must stand where the idle painting draws it.
    FEdit->SetBorderStyle(bsNone);
    FEdit->SetVisible(false);
    FEdit->SetParent(this);
}

void TBorderEdit::SetEditText(const std::u16string& value) {
    if (FEditText != value) {
        FEditText = value;
        Invalidate();
    }
}

void TBorderEdit::SetAlignment(TAlignment value) {
    if (FAlignment != value) {
        FAlignment = value;
        Invalidate();
    }
}

void TBorderEdit::SetEditMargin(uint8_t value) {
    if (FEditMargin != value) {
        FEditMargin = value;
        Invalidate();
    }
}

void TBorderEdit::Click() {
    TCustomControl::Click();
    if (CanFocus()) {
        SetFocus();
    }
}

void TBorderEdit::SetFocus() {
    // While editing, the focus belongs in the inner edit: on the control's own window (after a
    // click in the margin, say) the keys typed next would be lost.
    if (FEdit->Visible() && FEdit->CanFocus()) {
        FEdit->SetFocus();
    } else {
        TCustomControl::SetFocus();
    }
}

TRect TBorderEdit::InnerRect() {
    const int h = Canvas().TextExtent(u"\u525B").Y + 2;
    const int top = std::max((FHeight - h) / 2, 0);
    return {FEditMargin + 1, top, FWidth - FEditMargin, top + h};
}

void TBorderEdit::PaintFrame(TCanvas& canvas) const {
    TRect r{0, 0, FWidth, FHeight};
    canvas.Frame3D(r, clBtnShadow, clBtnShadow, 1);
}

void TBorderEdit::DoEnter() {
    // The text handed to the inner edit is not an edit of the user's: no change notification.
    TNotifyEvent onChange = std::move(FEdit->OnChange);
    FEdit->OnChange = nullptr;
    struct Restore {
        TCustomEdit& Edit;
        TNotifyEvent& Handler;
        ~Restore() { Edit.OnChange = std::move(Handler); }
    } restore{*FEdit, onChange};

    FEdit->Font().Assign(FFont);
    Canvas().Font.Assign(FFont);
    TCustomControl::DoEnter();
    SetEditAlignment(FEdit->Handle(), FAlignment);
    FEdit->SetColor(FColor);
    FEdit->SetText(FEditText);
    const TRect inner = InnerRect();
    FEdit->SetBounds(inner.Left, inner.Top, inner.Width(), inner.Height());
    // The whole window, frame included, in the control's colour; then the frame again, as
    // it shows at rest.
    const wapi::HDC dc = wapi::GetWindowDC(Handle());
    {
        TCanvas whole;
        whole.SetHandle(dc);
        whole.Brush.SetColor(FColor);
        whole.Brush.SetStyle(bsSolid);
        whole.FillRect({0, 0, FWidth, FHeight});
        PaintFrame(whole);
    }
    wapi::ReleaseDC(Handle(), dc);
    FEdit->SetVisible(true);
    FEdit->SetFocus();
    FSavedTabStop = TabStop();
    SetTabStop(false);
}

void TBorderEdit::DoExit() {
    FEdit->SetVisible(false);
    FEditText = FEdit->Text();
    SetTabStop(FSavedTabStop);
    TCustomControl::DoExit();
    Invalidate();
}

std::u16string TBorderEdit::DispStr() {
    std::u16string shown = FEditText;
    if (OnDispStr) {
        OnDispStr(this, shown);
    }
    return shown;
}

void TBorderEdit::Paint() {
    TCanvas& c = Canvas();
    c.Brush.SetColor(FColor);
    c.Brush.SetStyle(bsSolid);
    c.FillRect(ClientRect());
    PaintFrame(c);
    if (FEdit->Visible()) {
        return; // the inner edit shows the text
    }
    // Where the inner edit will show it, from the top of its area: nothing moves when
    // editing starts.
    c.Font.Assign(FFont);
    const TRect inner = InnerRect();
    if (!FEnabled) {
        c.Font.SetColor(clGrayText);
    }
    c.TextRect(inner, DispStr(), {.Alignment = FAlignment, .NoPrefix = true});
}

const TProperties& TBorderEdit::Properties() const {
    using P = TPropertyMaker<TBorderEdit>;
    static const TProperties list(&TCustomControl::Properties(),
                                  {
                                      P::Property("EditText", &TBorderEdit::SetEditText),
                                      P::Property("Alignment", &TBorderEdit::SetAlignment),
                                      P::Custom("EditMargin",
                                                [](TBorderEdit& e, TReader& r, const FormValue& v) {
                                                    const int margin = r.Integer(v);
                                                    if (margin < 0 || margin > 255) {
                                                        r.Fail(v,
                                                               "EditMargin lies between 0 and 255");
                                                    }
                                                    e.SetEditMargin(uint8_t(margin));
                                                }),
                                  });
    return list;
}

} // namespace vx::edit
