// SPDX-License-Identifier: MIT
#include "gui/CustomEdit.h"

#include "gui/FormReader.h"
#include "gui/Properties.h"
#include "platform/backend.h"

#include <algorithm>

namespace vx {

// Starts at 121 by 21 pixels, with the window colour as background, and takes part in tab order.
TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 121;
    FHeight = 21;
    FColor = clWindow;
    FTabStop = true;
}

// Once the window exists, its text is the only copy that is kept current, so it is read from the
// window; FText is read only before that.
std::u16string TCustomEdit::Text() const {
    return FHandle != nullptr ? backend::GetText(FHandle) : FText;
}

void TCustomEdit::SetText(const std::u16string& value) {
    // Comparing with Text() lets both paths skip an equal value, whether or not a window exists.
    if (Text() == value) {
        return;
    }
    if (FHandle != nullptr) {
        backend::SetText(FHandle, value); // the window reports the change back
    } else {
        // Without a window no change is reported back, so the selection is reset and Change is
        // raised here.
        FText = value;
        FSelStart = FSelLength = 0;
        Change();
    }
}

int TCustomEdit::SelStart() const {
    if (FHandle == nullptr) {
        return FSelStart;
    }
    // The backend returns start and length together; only the start is kept.
    int start = 0;
    int length = 0;
    backend::GetSelection(FHandle, start, length);
    return start;
}

int TCustomEdit::SelLength() const {
    if (FHandle == nullptr) {
        return FSelLength;
    }
    int start = 0;
    int length = 0;
    backend::GetSelection(FHandle, start, length);
    return length;
}

void TCustomEdit::SetSelStart(int value) {
    // As with the system's edit, moving the start drops the selection.
    if (FHandle != nullptr) {
        // With a window the value goes to the backend unclamped.
        backend::SetSelection(FHandle, value, 0);
    } else {
        // Example: with text "abc", SetSelStart(7) stores 3 and a length of 0.
        FSelStart = std::clamp(value, 0, int(FText.size()));
        FSelLength = 0;
    }
}

void TCustomEdit::SetSelLength(int value) {
    // The length is measured from the current start, so the start is read first.
    const int start = SelStart();
    if (FHandle != nullptr) {
        backend::SetSelection(FHandle, start, value);
    } else {
        // Example: with text "hello" and start 2, SetSelLength(10) stores 3; a negative value
        // stores 0.
        FSelLength = std::clamp(value, 0, int(FText.size()) - start);
    }
}

void TCustomEdit::SelectAll() {
    // The start must be set first, because SetSelStart zeroes the length.
    SetSelStart(0);
    SetSelLength(int(Text().size()));
}

void TCustomEdit::SetReadOnly(bool value) {
    // Stored even with a window, so that CreateHandle can apply it to a window made later.
    FReadOnly = value;
    if (FHandle != nullptr) {
        backend::SetReadOnly(FHandle, value);
    }
}

void TCustomEdit::SetColor(TColor value) {
    if (FColor != value) {
        FColor = value;
        if (FHandle != nullptr) {
            // Background and text colour are set together, so the font's colour goes along.
            backend::SetColors(FHandle, FColor, FFont.Color());
        }
    }
}

void TCustomEdit::FontChanged() {
    if (FHandle != nullptr) {
        backend::SetFont(FHandle, FFont.Desc());
        // The font carries the text colour, so the colours are set again with the font.
        backend::SetColors(FHandle, FColor, FFont.Color());
    }
}

void TCustomEdit::CreateParams(backend::WindowParams& params) {
    TWinControl::CreateParams(params);
    params.Class = backend::WindowClass::Edit;
    params.Caption = FText;
    // The edge is chosen only here, when the window is made.
    params.SunkenEdge = FBorderStyle != bsNone;
}

void TCustomEdit::CreateHandle() {
    TWinControl::CreateHandle();
    // The base call makes the window first; then the stored state is copied into it, with the
    // selection last so that it applies to the text just set.
    backend::SetReadOnly(FHandle, FReadOnly);
    backend::SetFont(FHandle, FFont.Desc());
    backend::SetColors(FHandle, FColor, FFont.Color());
    backend::SetText(FHandle, FText);
    backend::SetSelection(FHandle, FSelStart, FSelLength);
}

void TCustomEdit::HandleChanged() {
    // Raised when the dispatcher reports that the text changed in the window.
    Change();
}

void TCustomEdit::Change() {
    // Suppressed while Loading() is true, so assigning Text from a form description fires no
    // OnChange.
    if (OnChange && !Loading()) {
        OnChange(this);
    }
}

const TProperties& TCustomEdit::Properties() const {
    using P = TPropertyMaker<TCustomEdit>;
    // Built once, on the first call, and shared by every edit; it chains to the list of
    // TWinControl.
    static const TProperties list(
        &TWinControl::Properties(),
        {
            P::Property("Text", &TCustomEdit::SetText),
            P::Property("ReadOnly", &TCustomEdit::SetReadOnly),
            P::Property("BorderStyle", &TCustomEdit::SetBorderStyle, BorderStyleNames),
            P::Property("AutoSelect", &TCustomEdit::SetAutoSelect),
            P::Field("OnChange", &TCustomEdit::OnChange),
        });
    return list;
}

} // namespace vx
