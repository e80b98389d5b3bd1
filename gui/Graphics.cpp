// SPDX-License-Identifier: MIT
#include "gui/Graphics.h"

#include "gui/Bitmap.h"
#include "gui/FormReader.h"
#include "gui/Properties.h"
#include "platform/backend.h"

namespace vx {

namespace {

// The one place where gui alignment becomes the backend's text flags.
uint32_t TextFlagsFor(TTextFormat format) {
    // Word break and single line are alternatives, so exactly one of the two starts the flags.
    uint32_t flags = format.WordBreak ? backend::TextWordBreak : backend::TextSingleLine;
    if (format.NoPrefix) {
        flags |= backend::TextNoPrefix;
    }
    // Left and top add no bit. For example, taCenter with tlBottom, no word break and NoPrefix
    // gives TextSingleLine | TextNoPrefix | TextCenter | TextBottom.
    switch (format.Alignment) {
    case taLeftJustify:
        break;
    case taCenter:
        flags |= backend::TextCenter;
        break;
    case taRightJustify:
        flags |= backend::TextRight;
        break;
    }
    switch (format.Layout) {
    case tlTop:
        break;
    case tlCenter:
        flags |= backend::TextVCenter;
        break;
    case tlBottom:
        flags |= backend::TextBottom;
        break;
    }
    return flags;
}

} // namespace

// Packs the four booleans into one set; a bold, underlined font gives fsBold | fsUnderline.
TFontStyles TFont::Style() const {
    return (FDesc.Bold ? fsBold : 0) | (FDesc.Italic ? fsItalic : 0) |
           (FDesc.Underline ? fsUnderline : 0) | (FDesc.StrikeOut ? fsStrikeOut : 0);
}

// Every setter calls this only after a value really changed, so setting an equal value fires
// nothing.
void TFont::Changed() {
    if (OnChange) {
        OnChange();
    }
}

void TFont::SetName(const std::u16string& value) {
    if (FDesc.Name != value) {
        FDesc.Name = value;
        Changed();
    }
}

void TFont::SetHeight(int value) {
    if (FDesc.Height != value) {
        FDesc.Height = value;
        Changed();
    }
}

void TFont::SetColor(TColor value) {
    if (FDesc.Color != value) {
        FDesc.Color = value;
        Changed();
    }
}

void TFont::SetCharset(int value) {
    if (FDesc.Charset != value) {
        FDesc.Charset = value;
        Changed();
    }
}

// Compares the whole packed set first, so an unchanged style fires nothing; bits other than the
// four styles are dropped.
void TFont::SetStyle(TFontStyles value) {
    if (Style() != value) {
        FDesc.Bold = (value & fsBold) != 0;
        FDesc.Italic = (value & fsItalic) != 0;
        FDesc.Underline = (value & fsUnderline) != 0;
        FDesc.StrikeOut = (value & fsStrikeOut) != 0;
        Changed();
    }
}

// Copies the whole description at once, so a listener hears at most one change instead of one per
// field.
void TFont::Assign(const TFont& other) {
    if (!(FDesc == other.FDesc)) {
        FDesc = other.FDesc;
        Changed();
    }
}

// Built once on first call and shared afterwards; there is no base table, and "TFont" names the
// object in the error for an unknown name.
const TPropertyList<TFont>& TFont::Properties() {
    using P = TPropertyMaker<TFont, TFont>;
    static const TPropertyList<TFont> list(
        nullptr,
        {
            P::Property("Name", &TFont::SetName),
            P::Property("Height", &TFont::SetHeight),
            P::Property("Color", &TFont::SetColor, &TReader::Color),
            P::Property("Charset", &TFont::SetCharset, &TReader::Charset),
            P::Flags("Style", &TFont::SetStyle, FontStyleNames),
        },
        "TFont");
    return list;
}

// Like the font, the brush notifies only on a real change.
void TBrush::SetColor(TColor value) {
    if (FColor != value) {
        FColor = value;
        if (OnChange) {
            OnChange();
        }
    }
}

void TBrush::SetStyle(TBrushStyle value) {
    if (FStyle != value) {
        FStyle = value;
        if (OnChange) {
            OnChange();
        }
    }
}

// Style has no explicit reader, so ReadAs picks one by the setter's parameter type.
const TPropertyList<TBrush>& TBrush::Properties() {
    using P = TPropertyMaker<TBrush, TBrush>;
    static const TPropertyList<TBrush> list(
        nullptr,
        {
            P::Property("Color", &TBrush::SetColor, &TReader::Color),
            P::Property("Style", &TBrush::SetStyle),
        },
        "TBrush");
    return list;
}

// Like the brush, the pen notifies only on a real change.
void TPen::SetColor(TColor value) {
    if (FColor != value) {
        FColor = value;
        if (OnChange) {
            OnChange();
        }
    }
}

void TPen::SetWidth(int value) {
    if (FWidth != value) {
        FWidth = value;
        if (OnChange) {
            OnChange();
        }
    }
}

// Width is read as a plain integer, chosen by the setter's int parameter.
const TPropertyList<TPen>& TPen::Properties() {
    using P = TPropertyMaker<TPen, TPen>;
    static const TPropertyList<TPen> list(
        nullptr,
        {
            P::Property("Color", &TPen::SetColor, &TReader::Color),
            P::Property("Width", &TPen::SetWidth),
        },
        "TPen");
    return list;
}

// Moves a rectangle from control coordinates to the surface's; with origin (10,20), rectangle
// (0,0,5,5) becomes (10,20,15,25).
TRect TCanvas::Shift(TRect r) const {
    return {r.Left + FOrigin.X, r.Top + FOrigin.Y, r.Right + FOrigin.X, r.Bottom + FOrigin.Y};
}

// A clear brush draws nothing.
void TCanvas::FillRect(TRect rect) {
    if (Brush.Style() != bsClear) {
        backend::FillRect(Handle(), Shift(rect), Brush.Color());
    }
}

// The outline is always drawn with the pen; an empty optional tells the backend to leave the
// inside unfilled.
void TCanvas::Rectangle(TRect rect) {
    std::optional<TColor> fill;
    if (Brush.Style() != bsClear) {
        fill = Brush.Color();
    }
    backend::DrawRectangle(Handle(), Shift(rect), Pen.Color(), Pen.Width(), fill);
}

void TCanvas::TextRect(TRect rect, const std::u16string& text, TTextFormat format) {
    backend::DrawText(Handle(), text, Shift(rect), Font.Desc(), TextFlagsFor(format));
}

// Measures first so the rectangle exactly fits the text: at (5,5), text measuring 40 by 12 gets
// (5,5,45,17). It is one line, and '&' is drawn as it is.
void TCanvas::TextOut(int x, int y, const std::u16string& text) {
    const TPoint size = TextExtent(text);
    TextRect({x, y, x + size.X, y + size.Y}, text, {.NoPrefix = true});
}

// A size, so no origin is added.
TPoint TCanvas::TextExtent(const std::u16string& text) {
    return backend::MeasureText(Handle(), text, Font.Desc());
}

// A point rather than a rectangle, so the origin is added here directly.
void TCanvas::DrawIcon(const char* resource, int x, int y) {
    backend::DrawIconResource(Handle(), resource, {x + FOrigin.X, y + FOrigin.Y});
}

} // namespace vx

namespace vx {

// Draws at shifted coordinates but shrinks the caller's unshifted rectangle, which therefore stays
// in control coordinates. Width 2 turns (0,0,100,50) into (2,2,98,48).
void TCanvas::Frame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width) {
    backend::DrawFrame3D(Handle(), Shift(rect), topLeft, bottomRight, width);
    rect = {rect.Left + width, rect.Top + width, rect.Right - width, rect.Bottom - width};
}

void TCanvas::DrawFocusRect(TRect rect) {
    backend::DrawFocusRect(Handle(), Shift(rect));
}

void TCanvas::DrawTransparent(int x, int y, const TBitmap& bitmap) {
    // Returning here also avoids reading a pixel from a bitmap with no rows.
    if (bitmap.Empty()) {
        return;
    }
    // The colour key is read from the bitmap itself at column 0, row Height() - 1.
    const TColor key =
        backend::GetPixel(backend::BitmapDc(bitmap.Handle()), {0, bitmap.Height() - 1});
    backend::DrawBitmap(Handle(), bitmap.Handle(), {x + FOrigin.X, y + FOrigin.Y}, bitmap.Width(),
                        bitmap.Height(), key);
}

} // namespace vx
