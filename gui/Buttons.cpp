// SPDX-License-Identifier: MIT
#include "gui/Buttons.h"

#include "gui/FormReader.h"
#include "gui/Properties.h"

#include <algorithm>

namespace vx {
namespace {

// Centres the glyph and the caption in `r` as one block, the glyph on the layout's side.
void DrawGlyphAndCaption(TCanvas& c, TRect r, const TBitmap& glyph, const std::u16string& caption,
                         TButtonLayout layout, int spacing) {
    // Block size for a side layout, e.g. glyph 16x16, caption 40x13, spacing 4: w = 16+4+40 = 60,
    // h = 16; in an 80-wide rectangle x = Left+10, the glyph sits at y, and the caption at x+20,
    // y+1.
    const TPoint text = caption.empty() ? TPoint{} : c.TextExtent(caption);
    const int gw = glyph.Width();
    const int gh = glyph.Height();
    // The spacing only separates two parts: with no glyph or no caption the block is just the
    // other part.
    const int gap = !glyph.Empty() && !caption.empty() ? spacing : 0;
    const bool across = layout == blGlyphLeft || layout == blGlyphRight;
    const int w = across ? gw + gap + text.X : std::max(gw, text.X);
    const int h = across ? std::max(gh, text.Y) : gh + gap + text.Y;
    // A block wider or taller than r gives a negative offset, so it overhangs r equally on both
    // sides.
    const int x = r.Left + (r.Width() - w) / 2;
    const int y = r.Top + (r.Height() - h) / 2;
    TPoint g{};
    TPoint t{};
    switch (layout) {
    case blGlyphLeft:
        g = {x, y + (h - gh) / 2};
        t = {x + gw + gap, y + (h - text.Y) / 2};
        break;
    case blGlyphRight:
        t = {x, y + (h - text.Y) / 2};
        g = {x + text.X + gap, y + (h - gh) / 2};
        break;
    case blGlyphTop:
        g = {x + (w - gw) / 2, y};
        t = {x + (w - text.X) / 2, y + gh + gap};
        break;
    case blGlyphBottom:
        t = {x + (w - text.X) / 2, y};
        g = {x + (w - gw) / 2, y + text.Y + gap};
        break;
    }
    if (!glyph.Empty()) {
        c.DrawTransparent(g.X, g.Y, glyph);
    }
    if (!caption.empty()) {
        c.TextRect({t.X, t.Y, t.X + text.X, t.Y + text.Y}, caption);
    }
}

} // namespace

// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    FWidth = 23;
    FHeight = 22;
}

TSpeedButton::~TSpeedButton() = default;

template <class F> void TSpeedButton::ForEachInGroup(F action) {
    // Only siblings under the same parent with the same non-zero GroupIndex take part; the button
    // itself is never passed to the action.
    if (FParent == nullptr || FGroupIndex == 0) {
        return;
    }
    for (int i = 0; i < FParent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(FParent->Controls(i));
        if (other != nullptr && other != this && other->FGroupIndex == FGroupIndex) {
            action(*other);
        }
    }
}

void TSpeedButton::SetGlyph(const TBitmap& value) {
    // Assigning the current glyph to itself skips the copy but still repaints.
    if (&value != FGlyph.get()) {
        FGlyph->Assign(value);
    }
    Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
    if (FFlat != value) {
        FFlat = value;
        Invalidate();
    }
}

void TSpeedButton::SetGroupIndex(int value) {
    if (FGroupIndex == value) {
        return;
    }
    FGroupIndex = value;
    if (FDown) {
        // Joining a group while down releases the group's current choice.
        ForEachInGroup([](TSpeedButton& other) { other.SetDownQuietly(false); });
    }
    // GroupIndex 0 means no group, where a button can never stay down.
    if (FGroupIndex == 0) {
        SetDownQuietly(false);
    }
}

void TSpeedButton::SetAllowAllUp(bool value) {
    if (FAllowAllUp == value) {
        return;
    }
    FAllowAllUp = value;
    // AllowAllUp is one setting per group: each member is set directly, without going through its
    // own setter.
    ForEachInGroup([value](TSpeedButton& other) { other.FAllowAllUp = value; });
}

void TSpeedButton::SetDown(bool value) {
    // Example: in a group without AllowAllUp, with A down, B.SetDown(true) lowers B and releases
    // A; A.SetDown(false) is then ignored.
    if (FGroupIndex == 0) {
        value = false;
    }
    if (FDown == value || (FDown && !FAllowAllUp)) {
        return; // without AllowAllUp a group keeps one button down
    }
    SetDownQuietly(value);
    if (value) {
        ForEachInGroup([](TSpeedButton& other) { other.SetDownQuietly(false); });
    }
}

// Changes only this button's Down and look; the group is left as it is, so callers release the
// others themselves.
void TSpeedButton::SetDownQuietly(bool value) {
    if (FDown != value) {
        FDown = value;
        FState = value ? bsExclusive : bsUp;
        Invalidate();
    }
}

void TSpeedButton::SetLayout(TButtonLayout value) {
    if (FLayout != value) {
        FLayout = value;
        Invalidate();
    }
}

void TSpeedButton::SetSpacing(int value) {
    if (FSpacing != value) {
        FSpacing = value;
        Invalidate();
    }
}

void TSpeedButton::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.Brush.SetColor(FColor);
    canvas.Brush.SetStyle(bsSolid);
    canvas.FillRect(client);
    TRect r = client;
    // Down (bsExclusive) and pressed (bsDown) both look sunk; the rectangle is moved, not shrunk,
    // one pixel right and down so the content seems pushed in.
    const bool sunk = FState != bsUp;
    if (sunk) {
        canvas.Frame3D(r, clBtnShadow, clBtnHighlight, 1);
        r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    } else if (!FFlat || (FMouseInControl && FEnabled)) {
        canvas.Frame3D(r, clBtnHighlight, clBtnShadow, 1);
    }
    canvas.Font.Assign(FFont);
    if (!FEnabled) {
        canvas.Font.SetColor(clGrayText);
    }
    DrawGlyphAndCaption(canvas, r, *FGlyph, FCaption, FLayout, FSpacing);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // The release below clicks by itself, after updating Down, so the generic click that
    // follows a release is switched off for this press.
    FMouseDownLeft = false;
    if (Button == mbLeft && FEnabled) {
        // A button that is already down keeps its bsExclusive look while pressed.
        if (!FDown) {
            FState = bsDown;
            Invalidate();
        }
        // Only a left press on an enabled button starts tracking; MouseMove and MouseUp ignore the
        // pointer otherwise.
        FDragging = true;
    }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) {
        return;
    }
    // Pressed looks sunk only while the pointer is over the button.
    TButtonState state = FDown ? bsExclusive : bsUp;
    if (ClientRect().Contains({X, Y}) && !FDown) {
        state = bsDown;
    }
    if (state != FState) {
        FState = state;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !FDragging) {
        return;
    }
    FDragging = false;
    const bool inside = ClientRect().Contains({X, Y});
    // A release inside toggles Down for grouped buttons, but SetDown may refuse (a down button
    // without AllowAllUp), so the look is then rebuilt from FDown rather than from the toggle.
    if (inside && FGroupIndex != 0) {
        SetDown(!FDown);
    }
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
    // Any release inside clicks, grouped or not; releasing outside cancels the press.
    if (inside) {
        Click();
    }
}

void TSpeedButton::CMMouseEnter(TMessage& message) {
    TGraphicControl::CMMouseEnter(message);
    FMouseInControl = true;
    // Only a flat button's look depends on the pointer being over it.
    if (FFlat) {
        Invalidate();
    }
}

void TSpeedButton::CMMouseLeave(TMessage& message) {
    TGraphicControl::CMMouseLeave(message);
    FMouseInControl = false;
    if (FFlat) {
        Invalidate();
    }
}

const TProperties& TSpeedButton::Properties() const {
    using P = TPropertyMaker<TSpeedButton>;
    static const TProperties list(&TGraphicControl::Properties(),
                                  {
                                      P::Property("Flat", &TSpeedButton::SetFlat),
                                      P::Property("GroupIndex", &TSpeedButton::SetGroupIndex),
                                      P::Property("AllowAllUp", &TSpeedButton::SetAllowAllUp),
                                      // applied once GroupIndex is known
                                      P::Field("Down", &TSpeedButton::FDownStored),
                                      P::Property("Layout", &TSpeedButton::SetLayout),
                                      P::Property("Spacing", &TSpeedButton::SetSpacing),
                                  });
    return list;
}

void TSpeedButton::Loaded() {
    TGraphicControl::Loaded();
    // SetDown forces false while GroupIndex is 0 and releases the group's other buttons, so it can
    // only act once every property has been read.
    if (FDownStored) {
        SetDown(true);
    }
}

// TBitBtn

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(const TBitmap& value) {
    if (&value != FGlyph.get()) {
        FGlyph->Assign(value);
    }
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout value) {
    if (FLayout != value) {
        FLayout = value;
        Invalidate();
    }
}

void TBitBtn::SetSpacing(int value) {
    if (FSpacing != value) {
        FSpacing = value;
        Invalidate();
    }
}

void TBitBtn::PaintContent(TCanvas& canvas, TRect face, bool pressed) {
    // Without a glyph the look is exactly the push button's.
    if (FGlyph->Empty()) {
        TButton::PaintContent(canvas, face, pressed); // the push button's centred caption
        return;
    }
    // Inside the ring and the frame, the caption makes room for the glyph.
    const TRect client = ClientRect();
    // The block is centred in the client rectangle inset by two pixels on each side, and that area
    // is filled first so the push button's own content does not show through.
    const TRect inner{client.Left + 2, client.Top + 2, client.Right - 2, client.Bottom - 2};
    canvas.Brush.SetColor(clBtnFace);
    canvas.Brush.SetStyle(bsSolid);
    canvas.FillRect(inner);
    DrawGlyphAndCaption(canvas, inner, *FGlyph, FCaption, FLayout, FSpacing);
}

const TProperties& TBitBtn::Properties() const {
    using P = TPropertyMaker<TBitBtn>;
    static const TProperties list(&TButton::Properties(),
                                  {
                                      P::Property("Layout", &TBitBtn::SetLayout),
                                      P::Property("Spacing", &TBitBtn::SetSpacing),
                                  });
    return list;
}

} // namespace vx
