// SPDX-License-Identifier: MIT
#include "gui/ExtCtrls.h"

#include "gui/FormReader.h"
#include "gui/Properties.h"

namespace vx {
namespace {

// bvNone and bvSpace draw nothing; a lowered cut passes shadow then highlight to Frame3D, and a
// raised one the reverse.
void Bevel(TCanvas& canvas, TRect& r, TBevelCut cut, int width) {
    switch (cut) {
    case bvNone:
    case bvSpace:
        break;
    case bvLowered:
        canvas.Frame3D(r, clBtnShadow, clBtnHighlight, width);
        break;
    case bvRaised:
        canvas.Frame3D(r, clBtnHighlight, clBtnShadow, width);
        break;
    }
}

} // namespace

// Starts at 185 by 41 pixels.
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FWidth = 185;
    FHeight = 41;
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    // Each setter repaints only when the value actually changes.
    if (FBevelOuter != value) {
        FBevelOuter = value;
        Invalidate();
    }
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    if (FBevelInner != value) {
        FBevelInner = value;
        Invalidate();
    }
}

void TCustomPanel::SetBevelWidth(int value) {
    if (FBevelWidth != value) {
        FBevelWidth = value;
        Invalidate();
    }
}

void TCustomPanel::SetAlignment(TAlignment value) {
    if (FAlignment != value) {
        FAlignment = value;
        Invalidate();
    }
}

void TCustomPanel::Paint() {
    TCanvas& canvas = Canvas();
    // The same rectangle goes through the fill, both bevels and the caption, outer bevel first.
    TRect r = ClientRect();
    canvas.Brush.SetStyle(bsSolid);
    canvas.Brush.SetColor(FColor);
    canvas.FillRect(r);
    Bevel(canvas, r, FBevelOuter, FBevelWidth);
    Bevel(canvas, r, FBevelInner, FBevelWidth);
    if (!FCaption.empty()) {
        // The canvas font is reassigned on every paint, so changes to FFont show on the next
        // repaint.
        canvas.Font.Assign(FFont);
        // The caption is always centred vertically; only the horizontal alignment is configurable.
        canvas.TextRect(r, FCaption, {.Alignment = FAlignment, .Layout = tlCenter});
    }
}

const TProperties& TCustomPanel::Properties() const {
    using P = TPropertyMaker<TCustomPanel>;
    // Built once and shared by all panels. ParentBackground is written straight into the field and
    // causes no repaint.
    static const TProperties list(
        &TCustomControl::Properties(),
        {
            P::Property("BevelOuter", &TCustomPanel::SetBevelOuter),
            P::Property("BevelInner", &TCustomPanel::SetBevelInner),
            P::Property("BevelWidth", &TCustomPanel::SetBevelWidth),
            P::Property("Alignment", &TCustomPanel::SetAlignment),
            P::Field("ParentBackground", &TCustomPanel::FParentBackground),
        });
    return list;
}

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 65;
    FHeight = 65;
    // The lambdas keep this pointer, so any change to the brush or pen, including one through the
    // nested properties below, repaints the shape.
    Brush.OnChange = [this] { Invalidate(); };
    Pen.OnChange = [this] { Invalidate(); };
}

void TShape::SetShape(TShapeType value) {
    if (FShape != value) {
        FShape = value;
        Invalidate();
    }
}

void TShape::Paint(TCanvas& canvas) {
    canvas.Pen.SetColor(Pen.Color());
    canvas.Pen.SetWidth(Pen.Width());
    canvas.Brush.SetColor(Brush.Color());
    canvas.Brush.SetStyle(Brush.Style());
    canvas.Rectangle(ClientRect());
    // Resets the canvas brush to solid after the shape is drawn with the chosen brush style.
    canvas.Brush.SetStyle(bsSolid);
}

const TProperties& TShape::Properties() const {
    using P = TPropertyMaker<TShape>;
    // The Brush. and Pen. prefixes route names such as Brush.Color to the properties of the
    // shape's own brush and pen.
    static const TProperties list(
        &TGraphicControl::Properties(),
        {
            P::Property("Shape", &TShape::SetShape),
            P::Nested(
                "Brush.", [](TShape& s) -> TBrush& { return s.Brush; }, TBrush::Properties()),
            P::Nested(
                "Pen.", [](TShape& s) -> TPen& { return s.Pen; }, TPen::Properties()),
        });
    return list;
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 105;
    FHeight = 105;
}

void TImage::SetIcon(std::string resource) {
    FIcon = std::move(resource);
    // AutoSize fixes the image at 32 by 32 and keeps its position; an empty resource leaves the
    // size unchanged.
    if (FAutoSize && !FIcon.empty()) {
        SetBounds(FLeft, FTop, 32, 32);
    }
    Invalidate();
}

void TImage::Paint(TCanvas& canvas) {
    if (!FIcon.empty()) {
        // The icon is drawn at the top-left corner of the image.
        canvas.DrawIcon(FIcon.c_str(), 0, 0);
    }
}

const TProperties& TImage::Properties() const {
    using P = TPropertyMaker<TImage>;
    static const TProperties list(
        &TGraphicControl::Properties(),
        {
            P::Custom("Picture.Icon",
                      [](TImage& i, TReader& r, const FormValue& v) { i.SetIcon(r.Ident(v)); }),
            P::Field("AutoSize", &TImage::FAutoSize),
            P::Field("Transparent", &TImage::FTransparent),
        });
    return list;
}

} // namespace vx
